/*
 * Checks ProgressThrottle::due: the first step is shown, later ones wait out the interval, and a
 * forced last step is shown and starts a new interval.
 */
#include "platform/util/ProgressThrottle.h"
#include "TestSupport.h"

#include <thread>

using namespace std::chrono_literals;

TEST(ProgressThrottle, ShowsTheFirstAndLastStepsAndThenOneAnIntervalLater) {
    ProgressThrottle hourly(1h);
    EXPECT_TRUE(hourly.due());
    EXPECT_FALSE(hourly.due());
    EXPECT_FALSE(hourly.due());
    EXPECT_TRUE(hourly.due(true));
    EXPECT_FALSE(hourly.due()) << "the last step shown starts a new interval";

    ProgressThrottle quick(5ms);
    EXPECT_TRUE(quick.due());
    std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(quick.due());
}
