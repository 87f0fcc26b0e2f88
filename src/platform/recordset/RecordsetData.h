#pragma once

#include "platform/recordset/Backend.h"

#include <QHash>
#include <QString>
#include <memory>
#include <vector>

struct ConnectionCore;

/// One row of a recordset and what has happened to it since it was read.
struct RowState {
    std::vector<Variant> values;
    std::vector<Variant> original; ///< values as read (empty for a new row)
    Variant rowId;                 ///< the engine's name of the stored row (SQLite's rowid), when read with it
    bool isNew = false;
    bool deleted = false;
    bool modified = false;
    bool written = true; ///< nothing pending for the database
};

/// Everything a Recordset holds; shared with its Field handles.
struct RecordsetData {
    bool open = false;
    std::vector<ColumnInfo> columns;
    std::vector<RowState> rows;
    long position = 0; ///< index into rows; -1 = BOF, rows.size() = EOF
    int cursorType = 0;
    int lockType = 1;
    int cursorLocation = 3;
    QString source;
    QString baseTable;
    QString rowIdTable;  ///< the table the rows' rowId values belong to (empty when the rows carry none)
    QString rowIdColumn; ///< how a statement on that table names them
    std::shared_ptr<ConnectionCore> connection;
    long deletedRows = 0; ///< rows flagged deleted (kept so the cursor can stand on them until it moves)
    int editMode = 0;
    std::vector<Variant> editBackup; ///< values of the current row before the pending edit

    bool atRow() const { return position >= 0 && position < static_cast<long>(rows.size()) && !rows[position].deleted; }
    /// Index of the column of that name (letter case and trailing blanks ignored), -1 when none. A name spelt
    /// otherwise than its column is searched once and its answer kept: a reader that asks so for every row of a
    /// large result does not search again.
    int indexOf(const QString& name) const;
    mutable QHash<QString, int> indexByName;
    RowState& current();
    const RowState& current() const;
};
