#include "ColumnScroller.h"

#include "platform/util/Twips.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTreeWidget>
#include <QWheelEvent>
#include <cstdlib>

namespace {
// A box stands over its column, this much narrower.
constexpr int BoxMarginTwips = 50;
} // namespace

ColumnScroller::ColumnScroller(QWidget* picFields, QTreeWidget* list, QScrollBar* scroller, int boxHeight)
    : QObject(list), m_strip(new QWidget(picFields)), m_list(list), m_rows(list->viewport()), m_scroller(scroller),
      m_boxHeight(boxHeight) {
    m_strip->setObjectName(QStringLiteral("picFieldsBoxes"));
    m_strip->installEventFilter(this);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_rows->installEventFilter(this);

    QScrollBar* own = m_list->horizontalScrollBar();
    connect(own, &QScrollBar::rangeChanged, this, [this] { followRange(); });
    connect(own, &QScrollBar::valueChanged, this, [this](int value) {
        m_scroller->setValue(value);
        placeBoxes();
    });
    connect(m_scroller, &QScrollBar::valueChanged, own, &QScrollBar::setValue);
    connect(m_list->header(), &QHeaderView::sectionResized, this, [this] { placeBoxes(); });
    connect(m_list->header(), &QHeaderView::geometriesChanged, this, [this] { place(); });
}

void ColumnScroller::adopt(QComboBox* box, int column) {
    box->setParent(m_strip);
    box->setProperty("column", column);
    // Turning the wheel over the boxes moves them; it does not put the focus into one.
    box->setFocusPolicy(Qt::StrongFocus);
    box->installEventFilter(this);
    box->lineEdit()->installEventFilter(this);
    placeBoxes();
}

void ColumnScroller::place() {
    const QWidget* rows = m_list->viewport();
    m_strip->setGeometry(m_list->x() + rows->x(), 0, rows->width(), m_boxHeight);
    followRange();
    // The bar's arrows and the wheel move a couple of letters at a time; the list's own step (Left and
    // Right) is a good part of a column.
    m_scroller->setSingleStep(2 * QFontMetrics(m_list->font()).averageCharWidth());
    m_scroller->setValue(m_list->horizontalScrollBar()->value());
    placeBoxes();
}

void ColumnScroller::followRange() {
    const QScrollBar* own = m_list->horizontalScrollBar();
    m_scroller->setRange(own->minimum(), own->maximum());
    m_scroller->setPageStep(own->pageStep());
}

void ColumnScroller::placeBoxes() {
    const QHeaderView* header = m_list->header();
    for (QComboBox* box : m_strip->findChildren<QComboBox*>(Qt::FindDirectChildrenOnly)) {
        const int column = box->property("column").toInt();
        if (column >= header->count())
            continue;
        const int width = std::max(0, header->sectionSize(column) - twipsToPixels(BoxMarginTwips));
        box->setGeometry(header->sectionViewportPosition(column), 0, width, m_boxHeight);
    }
}

void ColumnScroller::toFirstColumn() {
    m_list->horizontalScrollBar()->setValue(m_list->horizontalScrollBar()->minimum());
}

int ColumnScroller::position() const {
    return m_list->horizontalScrollBar()->value();
}

void ColumnScroller::moveTo(int position) {
    // The list sets its range when it next lays itself out; the columns of a new load need it now.
    m_list->doItemsLayout();
    m_list->horizontalScrollBar()->setValue(position);
}

void ColumnScroller::showColumn(int column) {
    const QHeaderView* header = m_list->header();
    if (column < 0 || column >= header->count())
        return;
    QScrollBar* own = m_list->horizontalScrollBar();
    const int left = header->sectionPosition(column);
    const int right = left + header->sectionSize(column);
    const int shown = m_list->viewport()->width();
    if (left < own->value())
        own->setValue(left);
    else if (right > own->value() + shown)
        own->setValue(std::min(left, right - shown));
}

bool ColumnScroller::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_rows) {
        if (event->type() == QEvent::Resize)
            place();
        // Over the rows the wheel scrolls them; turned sideways it moves the columns as the bar does.
        if (event->type() == QEvent::Wheel) {
            const QPoint turn = static_cast<QWheelEvent*>(event)->angleDelta();
            if (std::abs(turn.x()) > std::abs(turn.y())) {
                QCoreApplication::sendEvent(m_scroller, event);
                return true;
            }
        }
        return false;
    }
    if (event->type() == QEvent::Wheel) {
        // The boxes stand in one row: the wheel over them moves the row as it moves the bar.
        QCoreApplication::sendEvent(m_scroller, event);
        return true;
    }
    if (event->type() == QEvent::FocusIn) {
        // A box reached with the keyboard comes into view with its column.
        QObject* owner = qobject_cast<QLineEdit*>(watched) ? watched->parent() : watched;
        if (const auto* box = qobject_cast<QComboBox*>(owner))
            showColumn(box->property("column").toInt());
    }
    return false;
}
