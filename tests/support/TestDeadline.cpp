/*
 * A watchdog thread waits on the condition for up to the limit. The destructor sets m_left under
 * the lock, wakes the thread and joins it; if the limit passes first, the thread prints and ends
 * the process.
 */
#include "TestDeadline.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

TestDeadline::TestDeadline(std::chrono::milliseconds limit, std::string what) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + '.' + info->name() : std::string("(no test)");
    if (!what.empty())
        name += " (" + what + ')';
    m_watchdog = std::thread([this, limit, name = std::move(name)] {
        std::unique_lock lock(m_mutex);
        // The predicate catches a notify sent before the wait began, and spurious wakeups.
        if (m_done.wait_for(lock, limit, [this] { return m_left; }))
            return;
        std::fprintf(stderr, "\n%s: FAILED, still running after its deadline of %lld ms\n", name.c_str(),
                     static_cast<long long>(limit.count()));
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE); // the hanging code cannot be stopped any other way
    });
}

TestDeadline::~TestDeadline() {
    {
        std::lock_guard lock(m_mutex);
        m_left = true;
    }
    m_done.notify_one();
    // The join has to come before the members are destroyed, since the thread uses them through
    // this.
    m_watchdog.join();
}
