#pragma once

#include <QString>
#include <array>
#include <cstdint>

/// Colours of the day buttons, as stored colour values (red in the low byte).
namespace daycolor {
constexpr uint32_t Black = 0;       ///< a cell outside the month
constexpr uint32_t Blue = 0xFF0000; ///< Monday to Friday
constexpr uint32_t Red = 0x0000FF;  ///< Saturday and Sunday
} // namespace daycolor

/// One of the 42 day cells of a month: six rows of seven, Sunday first.
struct DayCell {
    QString caption = QStringLiteral("."); ///< the day number, or "." outside the month
    bool enabled = false;
    uint32_t color = daycolor::Black;
};

/// The arithmetic of the month calendar.
class MonthLayout {
public:
    static constexpr int Cells = 42;

    /// The cells of a month: day 1 in the cell of its weekday (0 Sunday ... 6 Saturday). A month or
    /// year that makes no date gives 42 empty cells.
    static std::array<DayCell, Cells> layout(int month, int year);
    /// Days in the month (Gregorian); 0 when month and year make no date.
    static int daysInMonth(int month, int year);
    /// "Enero" ... "Diciembre"; "" for any other number.
    static QString monthName(int month);
    /// 1 ... 12 for a month name (letter case ignored); 0 for any other text.
    static int monthNumber(const QString& name);
    /// A year written as a whole number from 1 to 9999; 0 otherwise.
    static int yearNumber(const QString& text);
};
