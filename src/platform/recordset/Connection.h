#pragma once

#include "platform/recordset/AdoConstants.h"
#include "platform/recordset/BackendKind.h"
#include "platform/recordset/Errors.h"
#include "platform/util/Variant.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class Recordset;
struct ConnectionCore;

/// A database connection with ADO's behaviour, over unixODBC (SQL Server through FreeTDS, MariaDB
/// through "MySQL ODBC 3.51 Driver", Oracle through a driver named by a setting) or over a SQLite file.
/// Not copyable: hold it as a member or through std::shared_ptr.
///
/// Every failing operation fills errors() (open and execute clear it first) and raises RuntimeError
/// whose number is the mapped ADO number of the first error and whose description is the driver's text.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    /// Opens the connection. An empty `connectionText` uses connectionString(). `user`/`password`, when
    /// not empty, replace those of the text. Raises 3705 when already open.
    void open(const QString& connectionText = QString(), const QString& user = QString(),
              const QString& password = QString(), long options = -1);
    /// Opens as open() does, but waits for the server on a thread of its own: meanwhile this thread calls
    /// `keepWaiting` every few milliseconds (to let events run, for instance) and gives the open up as soon as
    /// it answers false. Returns true once open; raises as open() does when the open fails; returns false,
    /// the connection closed and its errors empty, when it was given up. A given-up open ends on its own
    /// thread within its time-outs, closes whatever it opened there and never touches this connection.
    bool openWhile(const std::function<bool()>& keepWaiting, const QString& connectionText = QString(),
                   const QString& user = QString(), const QString& password = QString());
    /// Opens given up by openWhile that are still waiting for their server.
    static int givenUpOpens();
    /// Closes; a pending transaction is rolled back. Raises 3704 when already closed.
    void close();
    /// ado::StateClosed (0) or ado::StateOpen (1). Stays open after a dropped link, as ADO does; use
    /// isAlive() to test the link.
    int state() const;
    /// Asks the driver whether the link is still usable (false when closed).
    bool isAlive() const;

    int connectionTimeout() const; ///< login time-out in seconds (default 15)
    void setConnectionTimeout(int seconds);
    int commandTimeout() const; ///< statement time-out in seconds (default 30; 0 = none)
    void setCommandTimeout(int seconds);
    int cursorLocation() const; ///< ado::UseServer (default) or ado::UseClient; every cursor is client-side here
    void setCursorLocation(int location);
    /// The current database; setting it on an open connection switches database (USE).
    QString defaultDatabase() const;
    void setDefaultDatabase(const QString& database);
    long isolationLevel() const; ///< ado::XactReadCommitted by default
    void setIsolationLevel(long level);
    /// The connection text exactly as given to open() or setConnectionString().
    QString connectionString() const;
    void setConnectionString(const QString& text);
    /// Which engine the open connection (or the connection text) speaks to.
    BackendKind backendKind() const;

    /// Runs a statement or a batch of statements and returns the rows of the first statement that gives
    /// rows, read into memory; the recordset is closed when no statement gave rows. Every result of a
    /// batch is drained, so errors of later statements are collected too. `recordsAffected` receives the
    /// rows changed by the action statements (-1 when none reported).
    Recordset execute(const QString& text, long* recordsAffected = nullptr, long options = -1);
    /// Internal: execute() for a recordset that writes its rows back. On SQLite each row also carries its
    /// rowid, so a change goes to the very row it came from.
    Recordset executeForWriting(const QString& text);
    /// Runs the stored procedure `name` with `parameters` bound in order (ADO's stored-procedure command)
    /// and returns its first result with rows, as execute does; closed when it gives none. On a SQLite
    /// file only the procedures registered with SqliteBackend::registerProcedure exist.
    Recordset callProcedure(const QString& name, const std::vector<Variant>& parameters);
    /// Runs one statement with "?" placeholders bound to `parameters`, once per element of `rows`.
    /// Returns the rows affected. Used for bulk work (e.g. many inserts inside one transaction).
    long executeBound(const QString& text, const std::vector<std::vector<Variant>>& rows);

    /// Starts a transaction; returns its nesting level (always 1: nested transactions are refused).
    long beginTrans();
    void commitTrans();
    void rollbackTrans();
    bool inTransaction() const;

    Errors& errors();
    const Errors& errors() const;

    /// ADO OpenSchema: ado::SchemaTables (TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE) or
    /// ado::SchemaColumns (TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, ORDINAL_POSITION,
    /// COLUMN_DEFAULT, IS_NULLABLE, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, NUMERIC_SCALE).
    /// Restrictions in ADO order (catalog, schema, table, column / table type); Empty or Null = any.
    Recordset openSchema(int schema, const std::vector<Variant>& restrictions = {});

    /// Internal: the shared state recordsets keep so they can write back after the Connection moves.
    std::shared_ptr<ConnectionCore> core() const { return m_core; }

private:
    Recordset run(const QString& text, long* recordsAffected, long options, bool forWriting);
    void endTrans(bool commit);
    std::shared_ptr<ConnectionCore> m_core;
};
