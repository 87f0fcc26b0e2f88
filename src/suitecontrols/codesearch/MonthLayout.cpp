/*
 * Computes the 42-cell grid of the month calendar and converts month names and year texts to
 * numbers. layout relies on daysInMonth to reject month and year pairs that make no date.
 */
#include "MonthLayout.h"

#include "platform/util/TextRules.h"

#include <QDate>

namespace {
const char* const Names[] = {"Enero", "Febrero", "Marzo",      "Abril",   "Mayo",      "Junio",
                             "Julio", "Agosto",  "Septiembre", "Octubre", "Noviembre", "Diciembre"};
}

int MonthLayout::daysInMonth(int month, int year) {
    const QDate first(year, month, 1);
    // Year 0 and negative years give 0 here even where QDate accepts them.
    if (year < 1 || !first.isValid())
        return 0;
    // December is answered directly because month + 1 would ask for month 13.
    if (month == 12)
        return 31;
    return static_cast<int>(first.daysTo(QDate(year, month + 1, 1)));
}

std::array<DayCell, MonthLayout::Cells> MonthLayout::layout(int month, int year) {
    std::array<DayCell, Cells> cells;
    const int days = daysInMonth(month, year);
    if (days == 0)
        return cells;
    // QDate numbers Monday 1 to Sunday 7, so % 7 maps Sunday to 0. A 31-day month starting on
    // Saturday ends in cell 6 + 30 = 36, inside the 42 cells.
    const int offset = QDate(year, month, 1).dayOfWeek() % 7; // Sunday 0 ... Saturday 6
    for (int k = offset, day = 1; day <= days; ++k, ++day) {
        DayCell& c = cells[k];
        c.caption = QString::number(day);
        c.enabled = true;
        const int column = k % 7;
        // Columns 0 and 6 are Sunday and Saturday.
        c.color = column == 0 || column == 6 ? daycolor::Red : daycolor::Blue;
    }
    return cells;
}

QString MonthLayout::monthName(int month) {
    return month >= 1 && month <= 12 ? QString::fromLatin1(Names[month - 1]) : QString();
}

int MonthLayout::monthNumber(const QString& name) {
    for (int m = 1; m <= 12; ++m)
        if (vb::equals(name, QLatin1String(Names[m - 1])))
            return m;
    return 0;
}

int MonthLayout::yearNumber(const QString& text) {
    const QString t = vb::trim(text);
    // At most four digits, so 1 to 9999; "0000" gives 0.
    if (t.isEmpty() || t.size() > 4)
        return 0;
    for (QChar c : t)
        if (c < u'0' || c > u'9')
            return 0;
    return t.toInt();
}
