// Month layouts of the calendar: where day 1 stands, how many days, which are weekend days.
#include "suitecontrols/codesearch/MonthLayout.h"
#include "TestSupport.h"

namespace {
/// Index of the cell showing `day`, -1 when none does.
int cellOf(const std::array<DayCell, MonthLayout::Cells>& cells, int day) {
    // Returns the index of the first cell whose caption is the day written as a number, so day 7
    // matches caption "7". Using -1 as an index would go out of range, so the tests below only ask
    // for days the month has.
    for (int k = 0; k < MonthLayout::Cells; ++k)
        if (cells[k].caption == QString::number(day))
            return k;
    return -1;
}
// Counts enabled cells whatever their captions show. The tests use this count as the number of
// days a layout shows.
int shownDays(const std::array<DayCell, MonthLayout::Cells>& cells) {
    int n = 0;
    for (const DayCell& c : cells)
        n += c.enabled ? 1 : 0;
    return n;
}
} // namespace

// March 2026 fills cells 0 to 30. Days 1, 7 and 8 are expected red and days 2 to 6 blue. Every
// cell from 31 up to the end of the grid must be a disabled black "." filler.
TEST(MonthLayoutTest, MarchTwentyTwentySixStartsOnSunday) {
    const auto cells = MonthLayout::layout(3, 2026);
    EXPECT_EQ(cellOf(cells, 1), 0);
    EXPECT_EQ(cellOf(cells, 31), 30);
    for (int day : {1, 7, 8})
        EXPECT_EQ(cells[cellOf(cells, day)].color, daycolor::Red) << day;
    for (int day = 2; day <= 6; ++day)
        EXPECT_EQ(cells[cellOf(cells, day)].color, daycolor::Blue) << day;
    for (int k = 31; k < MonthLayout::Cells; ++k) {
        EXPECT_EQ(cells[k].caption, QStringLiteral(".")) << k;
        EXPECT_FALSE(cells[k].enabled) << k;
        EXPECT_EQ(cells[k].color, daycolor::Black) << k;
    }
}

// The cases cover leap years: 2024 and 2000 give 29 days and 2100 gives 28. The layout must enable
// exactly as many cells as daysInMonth reports.
TEST(MonthLayoutTest, DaysInMonth) {
    struct Case {
        int month, year, days;
    } cases[] = {{2, 2024, 29}, {2, 2026, 28}, {2, 2100, 28}, {2, 2000, 29}, {12, 2026, 31}, {4, 2026, 30}};
    for (const Case& c : cases) {
        EXPECT_EQ(MonthLayout::daysInMonth(c.month, c.year), c.days) << c.month << "/" << c.year;
        EXPECT_EQ(shownDays(MonthLayout::layout(c.month, c.year)), c.days) << c.month << "/" << c.year;
    }
}

TEST(MonthLayoutTest, AMonthStartingOnSaturdayUsesButtonsSixToThirtySix) {
    const auto cells = MonthLayout::layout(8, 2026);
    // Day 1 in cell 6 puts day 31 in cell 6 + 30 = 36, so cells 5 and 37 on either side stay
    // blank.
    EXPECT_EQ(cellOf(cells, 1), 6);
    EXPECT_EQ(cellOf(cells, 31), 36);
    EXPECT_EQ(cells[5].caption, QStringLiteral("."));
    EXPECT_EQ(cells[37].caption, QStringLiteral("."));
}

TEST(MonthLayoutTest, NoDateGivesEmptyCells) {
    // Month 0, month 13 and year 0 all count as no date. No cell is enabled and cell 0 shows the
    // filler.
    for (const auto& [month, year] : {std::pair{0, 2026}, std::pair{13, 2026}, std::pair{3, 0}}) {
        const auto cells = MonthLayout::layout(month, year);
        EXPECT_EQ(shownDays(cells), 0) << month << "/" << year;
        EXPECT_EQ(cells[0].caption, QStringLiteral("."));
    }
}

TEST(MonthLayoutTest, MonthNamesBothWays) {
    EXPECT_EQ(MonthLayout::monthName(1), QStringLiteral("Enero"));
    EXPECT_EQ(MonthLayout::monthName(9), QStringLiteral("Septiembre"));
    EXPECT_EQ(MonthLayout::monthName(13), QString());
    // monthNumber ignores letter case, so "diciembre" gives 12, but a spelling not in its list
    // gives 0. yearNumber trims blanks and gives 0 when the text is not a number.
    EXPECT_EQ(MonthLayout::monthNumber(QStringLiteral("diciembre")), 12);
    EXPECT_EQ(MonthLayout::monthNumber(QStringLiteral("Setiembre")), 0);
    EXPECT_EQ(MonthLayout::yearNumber(QStringLiteral(" 2026 ")), 2026);
    EXPECT_EQ(MonthLayout::yearNumber(QStringLiteral("20x6")), 0);
}
