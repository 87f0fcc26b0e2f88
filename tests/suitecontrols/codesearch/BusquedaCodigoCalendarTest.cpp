// The month calendar of the code search control ("FECHA").
#include "CodeSearchFixture.h"
#include "UserInput.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFrame>
#include <QSignalSpy>
#include <QTest>

namespace {
// Finds calendar parts by object name. The day cells OptDia_0 to OptDia_41 form a grid that starts
// on a Sunday. The clock is fixed at 20 March 2026, so "today" is known.
class CalendarTest : public CodeSearchTest {
protected:
    QAbstractButton* day(int index) const {
        return control->findChild<QAbstractButton*>(QStringLiteral("OptDia_%1").arg(index));
    }
    QComboBox* months() const { return control->findChild<QComboBox*>(QStringLiteral("CmbMes")); }
    QComboBox* years() const { return control->findChild<QComboBox*>(QStringLiteral("CmbAño")); }
    QFrame* calendar() const { return control->findChild<QFrame*>(QStringLiteral("Calendar")); }
    // The day's colour is read from the ButtonText role of its palette.
    QColor colour(int index) const { return day(index)->palette().color(QPalette::ButtonText); }
    TestClockGuard m_clock{QDateTime(QDate(2026, 3, 20), QTime(9, 0))};
};
} // namespace

// BusquedaDisponible runs twice, yet the lists keep 12 months and 120 years, so they are not
// filled again. The years run from 1930 to 2049 (2049 − 119 = 1930).
TEST_F(CalendarTest, OpensOnTodayAndKeepsItsListsFilledOnce) {
    EXPECT_TRUE(control->BusquedaDisponible(QStringLiteral("FECHA")));
    EXPECT_FALSE(calendar()->isHidden());
    EXPECT_TRUE(list()->isHidden());
    EXPECT_TRUE(control->BusquedaDisponible(QStringLiteral("FECHA")));
    EXPECT_EQ(months()->count(), 12);
    EXPECT_EQ(years()->count(), 120);
    EXPECT_EQ(years()->itemText(119), QStringLiteral("2049"));
    EXPECT_EQ(months()->currentText(), QStringLiteral("Marzo"));
    EXPECT_EQ(years()->currentText(), QStringLiteral("2026"));
    // March 2026 starts on a Sunday; today, the 20th, is selected without writing the box.
    EXPECT_EQ(day(0)->text(), QStringLiteral("1"));
    EXPECT_TRUE(day(19)->isChecked());
    EXPECT_EQ(box()->text(), QString());
    // Sunday cells are red and weekday cells blue.
    EXPECT_EQ(colour(0), QColor(Qt::red));
    EXPECT_EQ(colour(1), QColor(Qt::blue));
    // March has 31 days in cells 0 to 30, so cell 31 is the first empty cell, shown as "." and
    // disabled.
    EXPECT_EQ(day(31)->text(), QStringLiteral("."));
    EXPECT_FALSE(day(31)->isEnabled());
}

// A preset Buscar goes into the box, and the calendar moves to that month. With August starting in
// cell 6, day 5 sits in cell 6 + 5 − 1 = 10.
TEST_F(CalendarTest, ACompleteDateMovesTheCalendarThere) {
    control->Buscar = QStringLiteral("05/08/2026");
    EXPECT_TRUE(control->BusquedaDisponible(QStringLiteral("FECHA")));
    EXPECT_EQ(box()->text(), QStringLiteral("05/08/2026"));
    EXPECT_EQ(months()->currentText(), QStringLiteral("Agosto"));
    EXPECT_EQ(years()->currentText(), QStringLiteral("2026"));
    // August 2026 starts on a Saturday.
    EXPECT_EQ(day(6)->text(), QStringLiteral("1"));
    EXPECT_TRUE(day(10)->isChecked());

    // Nine characters are no complete date: the calendar stays where it was.
    box()->setText(QStringLiteral("5/3/2026"));
    EXPECT_EQ(months()->currentText(), QStringLiteral("Agosto"));
    EXPECT_EQ(day(6)->text(), QStringLiteral("1"));
    // March starts in cell 0, so day 5 is cell 4.
    box()->setText(QStringLiteral("05/03/2026"));
    EXPECT_EQ(months()->currentText(), QStringLiteral("Marzo"));
    EXPECT_TRUE(day(4)->isChecked());
}

// A click writes dd/mm/yyyy into the box without reporting. In April, which starts in cell 3, cell
// 12 is day 12 − 3 + 1 = 10. A double-click reports the date and hides the calendar.
TEST_F(CalendarTest, ClickingADayWritesItAndADoubleClickReportsIt) {
    QSignalSpy chosen(control.get(), &BusquedaCodigo::CodigoSeleccionado);
    ASSERT_TRUE(control->BusquedaDisponible(QStringLiteral("FECHA")));
    click(day(8));
    EXPECT_EQ(box()->text(), QStringLiteral("09/03/2026"));
    EXPECT_TRUE(day(8)->isChecked());
    EXPECT_EQ(chosen.count(), 0);

    // Another month changes the days, not the box.
    userinput::choose(months(), 3);
    EXPECT_EQ(day(3)->text(), QStringLiteral("1")); // April 2026 starts on a Wednesday
    EXPECT_EQ(box()->text(), QStringLiteral("09/03/2026"));

    userinput::doubleClick(day(12));
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(control->codigo, QStringLiteral("10/04/2026"));
    EXPECT_TRUE(calendar()->isHidden());
}

// Size is taken before the calendar opens, and after switching back to a code table the control
// must return to that size. Ctrl+A selects the old date, so typing "Tor" replaces it. Only the
// first 40 pixels of each entry must fall inside the visible part.
TEST_F(CalendarTest, AfterADateTheControlListsCodesAgain) {
    const QSize forCodes = control->size();
    ASSERT_TRUE(control->BusquedaDisponible(QStringLiteral("FECHA")));
    userinput::doubleClick(day(8));
    ASSERT_EQ(control->codigo, QStringLiteral("09/03/2026"));

    ASSERT_TRUE(control->BusquedaDisponible(QStringLiteral("V_MA_ARTICULOS")));
    EXPECT_EQ(control->size(), forCodes);
    click(box());
    key(box(), Qt::Key_A, Qt::ControlModifier);
    userinput::typeKeys(box(), QStringLiteral("Tor"));
    ASSERT_EQ(list()->count(), 2);
    // The entries show under the box, inside the control (their line of blanks and code runs on past it).
    const QRect shown = QRect(list()->mapTo(control.get(), QPoint(0, 0)), list()->size()).intersected(control->rect());
    for (int row = 0; row < list()->count(); ++row) {
        const QRect entry =
            list()->visualItemRect(list()->item(row)).translated(list()->mapTo(control.get(), QPoint(0, 0)));
        EXPECT_TRUE(shown.contains(QRect(entry.topLeft(), QSize(40, entry.height())))) << row;
    }
}

TEST_F(CalendarTest, EnterAfterAClickedDayReportsIt) {
    QSignalSpy chosen(control.get(), &BusquedaCodigo::CodigoSeleccionado);
    ASSERT_TRUE(control->BusquedaDisponible(QStringLiteral("FECHA")));
    click(day(8));
    // The clicked day went into the box, which has the focus again: Enter there takes it.
    key(box(), Qt::Key_Return);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(control->codigo, QStringLiteral("09/03/2026"));
}

// A day click with a year that is no number writes nothing to the box.
TEST_F(CalendarTest, ADayOfNoValidMonthAndYearWritesNothing) {
    ASSERT_TRUE(control->BusquedaDisponible(QStringLiteral("FECHA")));
    // The year typed over with letters.
    userinput::click(years());
    key(years(), Qt::Key_A, Qt::ControlModifier);
    userinput::typeKeys(years(), QStringLiteral("abcd"));
    click(day(8));
    EXPECT_EQ(box()->text(), QString());
    // A year that is no number lays out no month.
    control->ArmarAlmanaque(Variant(3), Variant(QStringLiteral("abcd")));
    // 42 cells are six weeks of seven days, and every one must be blank.
    for (int k = 0; k < 42; ++k)
        EXPECT_EQ(day(k)->text(), QStringLiteral(".")) << k;
}

// Seleccionar with assign toggles day 0 between red and blue. IndCaption gives cell 30 for "31" in
// March, and 0 for "32", which no cell shows. 2024 is a leap year, so February has 29 days. Nromes
// accepts the upper-case month name.
TEST_F(CalendarTest, SelectingWithAssignSwapsRedAndBlue) {
    ASSERT_TRUE(control->BusquedaDisponible(QStringLiteral("FECHA")));
    control->Seleccionar(Variant(0), true);
    EXPECT_EQ(colour(0), QColor(Qt::blue));
    EXPECT_TRUE(day(0)->isChecked());
    control->Seleccionar(Variant(0), true);
    EXPECT_EQ(colour(0), QColor(Qt::red));
    EXPECT_EQ(box()->text(), QString()); // selecting from code writes nothing
    EXPECT_EQ(control->IndCaption(Variant(QStringLiteral("31"))), 30);
    EXPECT_EQ(control->IndCaption(Variant(QStringLiteral("32"))), 0);
    EXPECT_EQ(BusquedaCodigo::CantidadDeDiasDelmes(Variant(2), Variant(2024)), 29);
    EXPECT_EQ(BusquedaCodigo::Nromes(QStringLiteral("OCTUBRE")), 10);
}

// The mask shows "  /  /    ". The cursor lands at 2, past the filled day character. The 'x' is
// rejected, so "5x120" fills day 25, month 12 and the first year digit. Three backspaces remove 7,
// 2 and 0 before the full year is typed.
TEST_F(CalendarTest, TypingADateThroughTheMask) {
    QSignalSpy chosen(control.get(), &BusquedaCodigo::CodigoSeleccionado);
    ASSERT_TRUE(control->BusquedaDisponible(QStringLiteral("FECHA")));
    type(QStringLiteral("2"));
    EXPECT_EQ(box()->text(), QStringLiteral("2 /  /    "));
    EXPECT_EQ(box()->cursorPosition(), 2);
    type(QStringLiteral("5x120"));
    EXPECT_EQ(box()->text(), QStringLiteral("25/12/0   "));
    type(QStringLiteral("27"));
    EXPECT_EQ(box()->text(), QStringLiteral("25/12/027 "));
    key(box(), Qt::Key_Backspace);
    key(box(), Qt::Key_Backspace);
    key(box(), Qt::Key_Backspace);
    type(QStringLiteral("2027"));
    EXPECT_EQ(box()->text(), QStringLiteral("25/12/2027"));
    // The complete date moved the calendar.
    EXPECT_EQ(months()->currentText(), QStringLiteral("Diciembre"));
    EXPECT_EQ(years()->currentText(), QStringLiteral("2027"));
    key(box(), Qt::Key_Return);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(control->codigo, QStringLiteral("25/12/2027"));
}

// The save must succeed, which shows the picture was written to the screenshot path.
TEST_F(CalendarTest, PictureOfTheCalendar) {
    control->Buscar = QStringLiteral("09/03/2026");
    ASSERT_TRUE(control->BusquedaDisponible(QStringLiteral("FECHA")));
    EXPECT_TRUE(control->grab().save(screenshotPath(QStringLiteral("BusquedaCodigo_calendar.png"))));
}
