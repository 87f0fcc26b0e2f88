#pragma once

#include <QObject>

class QComboBox;
class QScrollBar;
class QTreeWidget;
class QWidget;

/// The one horizontal scroller of the list lookup dialog. The search boxes stand in a strip over the
/// list's rows, each over its column; the scroll bar below (HScroll1), the list's columns and the boxes
/// move together, whether the user drags the bar, turns the wheel over the bar, the boxes or the list, or
/// presses Left, Right or Home in the list. The list's own horizontal bar stays hidden: it is the same
/// position.
class ColumnScroller : public QObject {
    Q_OBJECT
public:
    /// The boxes stand in a strip inside `picFields`, over the list; `boxHeight` in pixels.
    ColumnScroller(QWidget* picFields, QTreeWidget* list, QScrollBar* scroller, int boxHeight);

    /// Puts a search box into the strip, over column `column`.
    void adopt(QComboBox* box, int column);
    /// Lays the strip over the list's rows and every box over its column; the bar takes the list's range.
    void place();
    /// Back to the first column.
    void toFirstColumn();
    /// How far the columns are moved, and back there once the list was loaded again (as far as it goes).
    int position() const;
    void moveTo(int position);
    /// Brings column `column` into view when it is not, as far as it fits.
    void showColumn(int column);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeBoxes();
    /// The bar takes the list's own range and page.
    void followRange();

    QWidget* m_strip;
    QTreeWidget* m_list;
    /// The list's rows, known by address: the list is partly destroyed when their last events come.
    QWidget* m_rows;
    QScrollBar* m_scroller;
    int m_boxHeight;
};
