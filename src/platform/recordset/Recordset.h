#pragma once

#include "platform/recordset/AdoConstants.h"
#include "platform/recordset/Field.h"
#include "platform/recordset/Fields.h"
#include "platform/util/Variant.h"

#include <QString>
#include <memory>
#include <vector>

class Connection;
struct ConnectionCore;

/// A set of rows read into memory (ADO's client-side cursor): every row of the result is fetched when
/// it opens, so RecordCount and AbsolutePosition are exact and the cursor moves both ways whatever cursor
/// type is asked for. Opened with lock type 3 or 4 it can add, change and delete rows, which it writes to
/// the recordset's base table as INSERT/UPDATE/DELETE statements with bound parameters.
///
/// Failures raise RuntimeError with the ADO number; failures of the database also fill the errors
/// collection of the recordset's connection.
class Recordset {
public:
    Recordset();
    ~Recordset();
    Recordset(Recordset&&) noexcept;
    Recordset& operator=(Recordset&&) noexcept;
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    /// Runs `source` (a statement, or a table name with options ado::CmdTable or when it is a bare name)
    /// on the connection and reads every row. Raises 3705 when already open, 3709 when the connection
    /// is closed. A statement that gives no rows runs and leaves the recordset closed.
    void open(const QString& source, Connection& connection, int cursorType = ado::OpenForwardOnly,
              int lockType = ado::LockReadOnly, long options = ado::CmdUnspecified);
    /// Closes the recordset; raises 3219 while an edit is pending (cancelUpdate first). Raises 3704 when closed.
    void close();
    int state() const;

    bool bof() const;
    bool eof() const;
    void moveFirst();
    void moveNext();
    void movePrevious();
    void moveLast();
    /// Moves by `rows` from the current row.
    void move(long rows);

    /// Exact number of rows (deleted rows not counted); -1 when closed is not reported: raises 3704.
    long recordCount() const;
    /// 1-based position of the current row; -2 (adPosBOF) at BOF, -3 (adPosEOF) at EOF, -1 when empty.
    long absolutePosition() const;
    void setAbsolutePosition(long position);

    Fields fields() const;
    Field field(int index) const { return fields().item(index); }
    Field field(const QString& name) const { return fields().item(name); }
    Field operator[](int index) const { return field(index); }
    Field operator[](const QString& name) const { return field(name); }
    /// Shorthand for field(name).value().
    Variant value(const QString& name) const { return field(name).value(); }

    /// ADO GetRows: up to `rows` rows (all when -1) from the current one, as [field][row]; the cursor
    /// ends after the last row read (EOF when all were read).
    std::vector<std::vector<Variant>> getRows(long rows = -1);

    /// Starts a new row (a pending edit). Raises 3251 on a read-only recordset.
    void addNew();
    /// Ends the pending edit: with lock type 3 it is written at once; with 4 it waits for updateBatch.
    void update();
    /// Drops the pending edit (a new row disappears, changed values return).
    void cancelUpdate();
    /// Deletes the current row (written at once with lock type 3, at updateBatch with 4).
    void remove();
    /// Ends a pending edit and writes every change not yet written; inserts of the same columns go to the
    /// server as one statement with arrays of parameters.
    void updateBatch();
    /// Drops every change not yet written.
    void cancelBatch();
    int editMode() const;

    int cursorType() const;
    int lockType() const;
    int cursorLocation() const;
    void setCursorLocation(int location);
    /// The text the recordset was opened with.
    QString source() const;
    /// Table that added, changed and deleted rows are written to ("" when none could be found).
    QString baseTable() const;
    void setBaseTable(const QString& table);

    /// Internal: a recordset over rows already read (used by Connection::execute and openSchema).
    static Recordset fromData(std::shared_ptr<RecordsetData> data);

private:
    void requireOpen() const;
    void writePending(bool all);
    std::shared_ptr<RecordsetData> m_data;
};
