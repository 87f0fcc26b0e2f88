#include "platform/util/Twips.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Twips, ConvertsToTheNearestPixelWithHalvesAwayFromZero) {
    const struct {
        double twips;
        int pixels;
    } cases[] = {
        {0, 0},       {7, 0},       {8, 1},      {-7, 0},    {-8, -1},    {15, 1},   {22, 1},
        {23, 2},      {7.4, 0},     {7.5, 1},    {-7.5, -1}, {22.49, 1},  {22.5, 2}, {7.499999, 0},
        {10245, 683}, {14745, 983}, {5292, 353}, {630, 42},  {-22.5, -2}, {0.4, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(twipsToPixels(c.twips), c.pixels) << c.twips;
        if (c.twips == std::trunc(c.twips)) { // a whole number of twips gives the same pixel either way
            EXPECT_EQ(twipsToPixels(static_cast<int>(c.twips)), c.pixels) << c.twips;
        }
    }
    // Measures kept in fractions of a twip (the bars and the picture window keep floats) land on the
    // pixel that dividing by 15 and rounding once gives.
    for (int i = -30000; i <= 30000; ++i) {
        const float twips = static_cast<float>(i) / 4;
        ASSERT_EQ(twipsToPixels(twips), std::lround(twips / 15.0f)) << twips;
    }
    EXPECT_EQ(pixelsToTwips(42), 630);
    EXPECT_EQ(twipsRect(120, 480, 6375, 255), QRect(8, 32, 425, 17));
}
