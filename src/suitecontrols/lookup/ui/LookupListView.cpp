/*
 * Keeps rows coming into view from moving the list sideways, and makes plain Home reset the column
 * too.
 */
#include "LookupListView.h"

#include <QKeyEvent>
#include <QScrollBar>

void LookupListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    QScrollBar* sideways = horizontalScrollBar();
    const int kept = sideways->value();
    QTreeWidget::scrollTo(index, hint);
    sideways->setValue(kept);
}

void LookupListView::keyPressEvent(QKeyEvent* event) {
    // The base class moves to the first row through scrollTo, which keeps the sideways position.
    QTreeWidget::keyPressEvent(event);
    if (event->key() == Qt::Key_Home && event->modifiers() == Qt::NoModifier)
        horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
}
