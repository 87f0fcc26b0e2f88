#include "ListWindowLayout.h"

#include "Lib_FrmCons3.h"
#include "LookupListView.h"
#include "platform/util/Twips.h"
#include "suitecontrols/lookup/ListGeometry.h"

#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>

namespace {

// What the window's frame and title bar add to its client area: the window's own measures include them.
constexpr int FrameWidthExtra = 120;
constexpr int FrameHeightExtra = 520;
// Room the window manager takes in the title bar beside the title: the window's icon and its buttons.
constexpr int TitleBarButtonsPixels = 96;
// The gap a person expects between two buttons.
constexpr int ButtonGap = 60;

void place(QWidget* w, double left, double top, double width, double height) {
    w->setGeometry(twipsToPixels(left), twipsToPixels(top), std::max(0, twipsToPixels(width)),
                   std::max(0, twipsToPixels(height)));
}

} // namespace

void ListWindowLayout::design() {
    for (QPushButton* b : {m_form.CmdAceptar, m_form.cmdCancelar, m_form.CmdNueva})
        b->resize(twipsToPixels(ButtonWidth), twipsToPixels(ButtonHeight));
    for (QPushButton* b : {m_form.CmdTodos, m_form.CmdNuevo})
        b->resize(twipsToPixels(SmallButtonWidth), twipsToPixels(SmallButtonHeight));
    m_form.resize(twipsToPixels(9000 - FrameWidthExtra), twipsToPixels(6000 - FrameHeightExtra));
    arrange();
}

double ListWindowLayout::screenWidth() const {
    const QScreen* s = m_form.screen() ? m_form.screen() : QGuiApplication::primaryScreen();
    return s ? pixelsToTwips(s->availableGeometry().width()) : 0;
}

void ListWindowLayout::fitColumns() {
    const QHeaderView* header = m_form.ListView1->header();
    std::vector<double> widths;
    for (int i = 0; i < m_form.ListView1->columnCount(); ++i)
        widths.push_back(pixelsToTwips(header->sectionSize(i)));
    setWindowWidth(ListGeometry::windowWidth(widths, screenWidth()));
}

double ListWindowLayout::buttonsWidth() const {
    // Aceptar 100 from the left edge, Nueva Busqueda 150 from the right one and Cancelar in the middle;
    // without Nueva Busqueda, Cancelar takes its place, and in a window too narrow for two whole buttons
    // both are halved. The caption row's two small buttons share the list, 140 narrower than the window.
    const double bottom = m_form.CmdNueva->isHidden()
                              ? std::max(100 + 2.0 * ButtonWidth + ButtonGap + 150, 2.0 * ButtonWidth + 400)
                              : 2 * (150.0 + ButtonWidth + ButtonGap) + ButtonWidth;
    const double captionRow = 2.0 * SmallButtonWidth + ButtonGap + 140;
    return std::max(bottom, captionRow);
}

double ListWindowLayout::pickerTextsWidth() const {
    const QTreeWidget* list = m_form.ListView1;
    const QStyle* style = list->style();
    const QFontMetrics rows(list->font());
    int widest = 0;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        widest = std::max(widest, rows.horizontalAdvance(list->topLevelItem(i)->text(0)));
    if (m_form.CheckBoxes)
        widest += style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, list) +
                  style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, list);
    widest += 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    const QHeaderView* header = list->header();
    const int caption = QFontMetrics(header->font()).horizontalAdvance(list->headerItem()->text(0)) +
                        style->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) +
                        4 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int listWidth =
        std::max(widest, caption) + list->verticalScrollBar()->sizeHint().width() + 2 * list->frameWidth();
    // The list is the window less 140 twips; the title needs the title bar's buttons beside it.
    QFont titleFont = m_form.font();
    titleFont.setBold(true);
    const int title = QFontMetrics(titleFont).horizontalAdvance(m_form.windowTitle()) + TitleBarButtonsPixels;
    return std::max(pixelsToTwips(listWidth) + 140.0, pixelsToTwips(title) + double(FrameWidthExtra));
}

void ListWindowLayout::setWindowWidth(double width) {
    double wanted = std::max(width, buttonsWidth());
    if (m_form.singleColumn())
        wanted = std::max(wanted, pickerTextsWidth());
    const double screen = screenWidth();
    if (screen > 0)
        wanted = std::min(wanted, screen);
    m_form.resize(twipsToPixels(wanted - FrameWidthExtra), m_form.height());
    arrange();
}

void ListWindowLayout::arrange() {
    ListGeometry::Sizes z;
    z.windowWidth = pixelsToTwips(m_form.width()) + FrameWidthExtra;
    z.windowHeight = pixelsToTwips(m_form.height()) + FrameHeightExtra;
    z.frameHeight = FrameHeight;
    z.scrollHeight = ScrollHeight;
    // From the design widths: a width the last pass halved would be halved again by every later one.
    z.aceptarWidth = ButtonWidth;
    z.cancelarWidth = ButtonWidth;
    z.nuevoWidth = SmallButtonWidth;
    z.nuevaHidden = m_form.CmdNueva->isHidden();
    const ListGeometry::Layout l = ListGeometry::resize(z);

    place(m_form.picFields, 0, 0, l.picFieldsWidth, l.picFieldsHeight);
    place(m_form.ListView1, 0, ListTop, l.listWidth, l.listHeight);
    place(m_form.Frame1, l.frameLeft, l.frameTop, l.frameWidth, FrameHeight);
    place(m_form.HScroll1, 0, l.scrollTop, l.scrollWidth, ScrollHeight);
    const double buttonTop = (FrameHeight - ButtonHeight) / 2.0;
    place(m_form.CmdAceptar, l.aceptarLeft, buttonTop, l.aceptarWidth, ButtonHeight);
    place(m_form.cmdCancelar, l.cancelarLeft, buttonTop, l.cancelarWidth, ButtonHeight);
    place(m_form.CmdNueva, l.nuevaLeft, buttonTop, ButtonWidth, ButtonHeight);
    // The caption and the row of small buttons stand under the list, the new-record button at its right;
    // in a window too narrow for both, the two buttons share the row.
    const double rowTop = ListTop + l.listHeight + 60;
    place(m_form.Label1, 0, rowTop, l.label1Width, SmallButtonHeight);
    double nuevoLeft = l.label1Width;
    double todosLeft = nuevoLeft - SmallButtonWidth - ButtonGap;
    double smallWidth = SmallButtonWidth;
    if (todosLeft < 0) {
        smallWidth = std::max(0.0, (l.listWidth - ButtonGap) / 2);
        todosLeft = 0;
        nuevoLeft = smallWidth + ButtonGap;
    }
    place(m_form.CmdNuevo, nuevoLeft, rowTop, smallWidth, SmallButtonHeight);
    place(m_form.CmdTodos, todosLeft, rowTop, smallWidth, SmallButtonHeight);
    m_form.Frame1->raise();
    m_form.HScroll1->raise();
    m_form.CmdTodos->raise();
    m_form.CmdNuevo->raise();
}
