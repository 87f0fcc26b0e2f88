#pragma once

#include <QTreeWidget>

/// The list of the list lookup dialog. Rows are chosen whole, so bringing a row into view (the arrows,
/// a search that finds it) moves the list up or down, never sideways: the column the user searches in
/// stays where it is. Left and Right move it sideways, and Home goes back to the first row and the first
/// column.
class LookupListView : public QTreeWidget {
    Q_OBJECT
public:
    using QTreeWidget::QTreeWidget;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    /// Brings a row into view the same way (the list's own scrollToItem would move it sideways too).
    void scrollToRow(const QTreeWidgetItem* item) { scrollTo(indexFromItem(item)); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
