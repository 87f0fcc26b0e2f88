// The month calendar of the code search control.
#include "BusquedaCodigo.h"

#include "platform/util/Clock.h"
#include "platform/util/TextRules.h"
#include "platform/util/Twips.h"
#include "suitecontrols/codesearch/MonthLayout.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

constexpr int FirstYear = 1930;
constexpr int LastYear = 2049;

// Unpacks a colour kept as one number: red in the low byte, green in the next, blue in the third;
// a value of 255 gives pure red.
QColor fromStored(uint32_t value) {
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

/// A date typed or kept in the box, when it is one and takes exactly ten characters.
QDate fullDate(const QString& text) {
    // Trimmed first, so surrounding blanks do not count; a shorter form, such as one with a
    // one-digit day, gives an invalid QDate even when it parses.
    const QString t = vb::trim(text);
    if (t.size() != 10)
        return {};
    const QDateTime d = parseDateText(t);
    return d.isValid() ? d.date() : QDate();
}

QString twoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

// Must run before the other calendar methods, which all index m_optDia; the frame stays hidden
// until CargarCalendario shows it.
void BusquedaCodigo::buildCalendar() {
    m_calendar = new QFrame(this);
    m_calendar->setObjectName(QStringLiteral("Calendar"));
    m_calendar->setGeometry(0, twipsToPixels(240), twipsToPixels(2775), twipsToPixels(3255));
    m_calendar->setAutoFillBackground(true);
    QPalette white = m_calendar->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_calendar->setPalette(white);
    m_calendar->hide();

    m_cmbMes = new QComboBox(m_calendar);
    m_cmbMes->setObjectName(QStringLiteral("CmbMes"));
    // Editable with NoInsert, so code can show any text while typed text never joins the list;
    // activated fires only on a user's choice, so the setEditText calls elsewhere rebuild nothing.
    m_cmbMes->setEditable(true);
    m_cmbMes->setInsertPolicy(QComboBox::NoInsert);
    m_cmbMes->setGeometry(twipsToPixels(120), twipsToPixels(240), twipsToPixels(1335), twipsToPixels(315));
    m_cmbMes->setEditText(QStringLiteral(" "));
    connect(m_cmbMes, &QComboBox::activated, this, [this] { CmbMes_Click(); });

    m_cmbAño = new QComboBox(m_calendar);
    m_cmbAño->setObjectName(QStringLiteral("CmbAño"));
    m_cmbAño->setEditable(true);
    m_cmbAño->setInsertPolicy(QComboBox::NoInsert);
    m_cmbAño->setGeometry(twipsToPixels(1680), twipsToPixels(240), twipsToPixels(975), twipsToPixels(315));
    m_cmbAño->setEditText(QStringLiteral(" "));
    connect(m_cmbAño, &QComboBox::activated, this, [this] { CmbAño_Click(); });

    static const char* const headings[] = {"L", "Ma", "Mi", "J", "V", "S", "D"};
    static const int lefts[] = {600, 960, 1320, 1680, 2040, 2400, 240};
    for (int i = 0; i < 7; ++i) {
        auto* l = new QLabel(QLatin1String(headings[i]), m_calendar);
        l->setObjectName(QStringLiteral("LblDesc_%1").arg(i));
        l->setGeometry(twipsToPixels(lefts[i]), twipsToPixels(720), twipsToPixels(360), twipsToPixels(255));
        l->setAlignment(Qt::AlignCenter);
        m_lblDesc[i] = l;
    }

    m_days = new QButtonGroup(this);
    m_days->setExclusive(true);
    QFont dayFont(QStringLiteral("Arial"));
    dayFont.setPointSizeF(8.25);
    dayFont.setBold(true);
    for (int k = 0; k < MonthLayout::Cells; ++k) {
        auto* b = new QPushButton(QStringLiteral("."), m_calendar);
        b->setObjectName(QStringLiteral("OptDia_%1").arg(k));
        b->setCheckable(true);
        b->setFlat(true);
        b->setAutoFillBackground(true);
        b->setFont(dayFont);
        // Cell k sits in column k % 7 and row k / 7 of 360-twip squares: cell 9 gets left 120 +
        // 720 = 840 and top 960 + 360 = 1320.
        b->setGeometry(twipsToPixels(120 + 360 * (k % 7)), twipsToPixels(960 + 360 * (k / 7)), twipsToPixels(360),
                       twipsToPixels(360));
        QPalette p = b->palette();
        p.setColor(QPalette::Button, Qt::white);
        p.setColor(QPalette::Window, Qt::white);
        b->setPalette(p);
        // Disabled with a "." caption until ArmarAlmanaque fills in a month.
        b->setEnabled(false);
        b->installEventFilter(this);
        m_days->addButton(b, k);
        connect(b, &QPushButton::clicked, this, [this, k] { OptDia_Click(k); });
        m_optDia[k] = b;
        setDayColor(k, daycolor::Black);
    }
}

// The colour is kept as the "ForeColor" property, which dayColor reads back, and as ButtonText in
// every colour group, so a disabled cell shows the same colour as an enabled one.
void BusquedaCodigo::setDayColor(int Index, uint32_t color) {
    QAbstractButton* b = m_optDia[Index];
    b->setProperty("ForeColor", static_cast<qlonglong>(color));
    QPalette p = b->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(g, QPalette::ButtonText, fromStored(color));
    b->setPalette(p);
}

uint32_t BusquedaCodigo::dayColor(int Index) const {
    return static_cast<uint32_t>(m_optDia[Index]->property("ForeColor").toLongLong());
}

// The frame is raised and then the box above it, so the box stays on top. The first opening fills
// the combos and shows today's month; a full date already in the box then replaces it.
void BusquedaCodigo::CargarCalendario() {
    m_calendar->show();
    m_calendar->raise();
    m_txtBusqueda->raise();
    m_lstBusqueda->hide();
    if (dateMode())
        layOut(); // opened again after a date was taken: the control grows back around it
    m_txtBusqueda->setMaxLength(10);
    setBoxText(Buscar, false);
    const int length = static_cast<int>(m_txtBusqueda->text().size());
    // The cursor goes to m_selStartInicial capped at the text length: 4 characters and
    // m_selStartInicial 6 give 4.
    m_txtBusqueda->setCursorPosition(length >= m_selStartInicial ? m_selStartInicial : length);
    // Fewer than two month items means CargarMesAño has not run yet.
    if (m_cmbMes->count() < 2) {
        CargarMesAño();
        const QDate today = Clock::instance().now().date();
        ArmarAlmanaque(today.month(), today.year());
        Seleccionar(IndCaption(today.day()), false);
        m_cmbMes->setEditText(NombreMes(static_cast<int16_t>(today.month())));
        m_cmbAño->setEditText(QString::number(today.year()));
    }
    const QDate date = fullDate(Buscar);
    if (date.isValid()) {
        ArmarAlmanaque(date.month(), date.year());
        setBoxText(date.toString(QStringLiteral("dd/MM/yyyy")), false);
        Seleccionar(IndCaption(date.day()), false);
        m_cmbMes->setEditText(NombreMes(static_cast<int16_t>(date.month())));
        m_cmbAño->setEditText(QString::number(date.year()));
    }
    m_txtBusqueda->setFocus();
}

// Both lists are cleared first, so a repeated call adds no duplicates.
void BusquedaCodigo::CargarMesAño() {
    const QDate today = Clock::instance().now().date();
    m_cmbMes->clear();
    for (int m = 1; m <= 12; ++m)
        m_cmbMes->addItem(MonthLayout::monthName(m));
    m_cmbMes->setEditText(MonthLayout::monthName(today.month()));
    m_cmbAño->clear();
    for (int y = FirstYear; y <= LastYear; ++y)
        m_cmbAño->addItem(QString::number(y));
    m_cmbAño->setEditText(QString::number(today.year()));
}

// Mes is a number or a month name: one that does not convert to an integer is looked up by name.
void BusquedaCodigo::ArmarAlmanaque(const Variant& Mes, const Variant& año) {
    int month = 0;
    try {
        month = Mes.toInt32();
    } catch (const std::exception&) {
        month = MonthLayout::monthNumber(Mes.toString());
    }
    const auto cells = MonthLayout::layout(month, MonthLayout::yearNumber(año.toString()));
    // The guard is off so OptDia_Click ignores anything raised meanwhile; exclusivity is off
    // because an exclusive group will not let its checked button be unchecked. Afterwards no cell
    // is checked.
    m_selectionGuard = false;
    m_days->setExclusive(false);
    for (int k = 0; k < MonthLayout::Cells; ++k) {
        QAbstractButton* b = m_optDia[k];
        b->setText(cells[k].caption);
        b->setEnabled(cells[k].enabled);
        setDayColor(k, cells[k].color);
        b->setChecked(false);
    }
    m_days->setExclusive(true);
    m_selectionGuard = true;
}

// Ignores a non-integer or out-of-range index. Placeholder "." cells go back to black; with
// Asignar the chosen cell swaps between red and blue, and other colours stay.
void BusquedaCodigo::Seleccionar(const Variant& DIA, bool Asignar) {
    int index = -1;
    try {
        index = DIA.toInt32();
    } catch (const std::exception&) {
        return;
    }
    if (index < 0 || index >= MonthLayout::Cells)
        return;
    for (int k = 0; k < MonthLayout::Cells; ++k)
        if (m_optDia[k]->text() == u".")
            setDayColor(k, daycolor::Black);
    if (Asignar) {
        const uint32_t c = dayColor(index);
        if (c == daycolor::Red)
            setDayColor(index, daycolor::Blue);
        else if (c == daycolor::Blue)
            setDayColor(index, daycolor::Red);
    }
    m_selectionGuard = false;
    m_optDia[index]->setChecked(true);
    m_selectionGuard = true;
}

// First matching cell, or 0 when none matches, so a missing day selects cell 0.
int16_t BusquedaCodigo::IndCaption(const Variant& Caption) const {
    const QString caption = Caption.toString();
    for (int k = 0; k < MonthLayout::Cells; ++k)
        if (vb::equals(m_optDia[k]->text(), caption))
            return static_cast<int16_t>(k);
    return 0;
}

QString BusquedaCodigo::NombreMes(int16_t Nromes) {
    return MonthLayout::monthName(Nromes);
}

int16_t BusquedaCodigo::Nromes(const QString& NombreMes) {
    return static_cast<int16_t>(MonthLayout::monthNumber(NombreMes));
}

// 0 when Mes does not convert to an integer; month names are not looked up here.
int16_t BusquedaCodigo::CantidadDeDiasDelmes(const Variant& Mes, const Variant& año) {
    try {
        return static_cast<int16_t>(MonthLayout::daysInMonth(Mes.toInt32(), MonthLayout::yearNumber(año.toString())));
    } catch (const std::exception&) {
        return 0;
    }
}

// Writes dd/MM/ plus the year text as typed: day 5 of month 3 gives "05/03/" and the year. A "."
// caption reads as day 0, so it, an unknown month name or a year read as 0 fails, leaving the box
// untouched.
bool BusquedaCodigo::writeDay(int Index) {
    const int day = vb::trim(m_optDia[Index]->text()).toInt();
    const int month = MonthLayout::monthNumber(m_cmbMes->currentText());
    const QString year = vb::trim(m_cmbAño->currentText());
    // Only a real date reaches the box.
    if (!QDate(MonthLayout::yearNumber(year), month, day).isValid() || MonthLayout::yearNumber(year) == 0)
        return false;
    setBoxText(twoDigits(day) + u'/' + twoDigits(month) + u'/' + year);
    return true;
}

// After a valid date the cell is checked again through Seleccionar, which also resets the
// placeholder cells.
void BusquedaCodigo::OptDia_Click(int Index) {
    if (!m_selectionGuard)
        return;
    if (!writeDay(Index))
        return;
    Seleccionar(IndCaption(m_optDia[Index]->text()), false);
}

// Takes the code even when writeDay rejects the cell, from whatever the box already holds.
void BusquedaCodigo::OptDia_DblClick(int Index) {
    writeDay(Index);
    ObtieneCodigo(false);
}

void BusquedaCodigo::OptDia_KeyPress(int Index, int16_t& KeyAscii) {
    if (KeyAscii == KeyEnter)
        ObtieneCodigo(false);
}

// Rebuilds the grid for the named month and the year text; no cell stays checked.
void BusquedaCodigo::CmbMes_Click() {
    ArmarAlmanaque(Nromes(m_cmbMes->currentText()), m_cmbAño->currentText());
}

void BusquedaCodigo::CmbAño_Click() {
    CmbMes_Click();
}
