#pragma once

#include "platform/util/Variant.h"

#include <QString>
#include <memory>

class Connection;
struct RowStreamState;

/// Reads the rows of one query forward, each as the database sends it, and keeps none of them: ADO's
/// forward-only, read-only cursor, for results too large to hold in memory. Values are typed as a Recordset
/// types them, except that a computed column whose type the engine does not declare (on a SQLite file) gives
/// each value in the type it comes in.
///
/// The connection stays usable while the stream is open. On an engine that answers one statement at a time
/// (every ODBC one: SQL Server keeps one pending result per connection), any other use of the connection first
/// reads the stream's remaining rows into memory, and the stream goes on from there.
///
/// Errors raise RuntimeError with the ADO number and fill the connection's errors(), as Connection::execute
/// does. Closing the connection ends the stream. Not copyable.
class RowStream {
public:
    RowStream();
    ~RowStream();
    RowStream(const RowStream&) = delete;
    RowStream& operator=(const RowStream&) = delete;

    /// Runs `text` on the connection; the stream then stands before its first row. A statement that gives no
    /// rows leaves the stream without columns, at its end. Raises 3705 when already open, 3704 when the
    /// connection is closed.
    void open(const QString& text, Connection& connection);
    /// Drops the rows not read. Never raises.
    void close() noexcept;
    bool isOpen() const;

    int columnCount() const;
    QString columnName(int column) const;
    /// The index of the column named `name` (letter case ignored); raises 3265 when there is none.
    int column(const QString& name) const;

    /// Moves to the next row; false at the end, where the stream closes. Raises when the database fails to
    /// give the row (3704 when the connection was closed meanwhile).
    bool next();
    /// A value of the current row (after next() gave true).
    const Variant& value(int column) const;
    /// Rows read so far: the 1-based position of the current row.
    long position() const;

private:
    std::shared_ptr<RowStreamState> m_state;
};
