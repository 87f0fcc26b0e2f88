#pragma once

#include "platform/recordset/Backend.h"

#include <memory>

struct sqlite3;

/// SQLite file engine. Statements arrive in T-SQL and pass through TsqlToSqliteAndMySql first; the
/// connection registers the SQL Server functions and the text collation the program's data expects.
class SqliteBackend : public Backend {
public:
    SqliteBackend();
    ~SqliteBackend() override;

    BackendKind kind() const override { return BackendKind::Sqlite; }
    void open(const ConnectionTarget& target, int loginTimeout, int commandTimeout) override;
    void close() noexcept override;
    bool isAlive() override;
    void setCommandTimeout(int seconds) override;
    ExecResult execute(const QString& sql, const std::vector<Variant>& params) override;
    /// A plain query of one table's columns also reads each row's rowid, under a name the table leaves free.
    ExecResult executeForWriting(const QString& sql) override;
    /// A SQLite file has no stored procedures: a procedure registered with registerProcedure runs its
    /// stand-in statement; any other name fails as an unknown procedure does on SQL Server.
    ExecResult callProcedure(const QString& name, const std::vector<Variant>& params) override;
    /// A single query is stepped as its rows are asked for; SQLite runs other statements meanwhile.
    std::unique_ptr<RowSource> openRows(const QString& sql) override;
    bool readsBesideOtherStatements() const override { return true; }
    long executeMany(const QString& sql, const std::vector<std::vector<Variant>>& rows) override;
    void beginTrans() override;
    void commitTrans() override;
    void rollbackTrans() override;
    ResultTable tables(const QString& catalog, const QString& schema, const QString& table,
                       const QString& type) override;
    ResultTable columns(const QString& catalog, const QString& schema, const QString& table,
                        const QString& column) override;
    std::vector<QString> primaryKey(const QString& table) override;
    std::vector<std::vector<QString>> uniqueKeys(const QString& table) override;
    QString currentDatabase() override;
    void useDatabase(const QString& name) override;
    void setIsolationLevel(long level) override;
    QString quoteName(const QString& name) const override;

    /// Registers a stand-in for the stored procedure `name` (letter case ignored) for every SQLite
    /// connection: a T-SQL statement over the file's own tables whose "?" markers take the procedure's
    /// parameters in order. Registering a name again replaces its statement.
    static void registerProcedure(const QString& name, const QString& statement);

    /// Registers the collation and the SQL Server functions on a raw handle (test fixtures that build files do).
    static void registerExtensions(sqlite3* db);
    /// Runs a T-SQL script on a raw handle as execute() runs a batch (test fixtures build files with it).
    /// Throws DbFailure.
    static void executeScript(sqlite3* db, const QString& tsql);

    /// SQLite's result code and message as the ADO number and the SQL Server native number of the same meaning.
    /// SQLite's own codes never become native numbers: they would read as the server's (SQLite's 11, a damaged
    /// file, is the server's dropped link). The faults of the file itself (damaged, read-only, full, a failed
    /// read or write, access refused) carry numbers of their own that no reconnection handles, and name `file`.
    static AdoError mapError(int code, const QString& message, const QString& file = QString());

    /// An error of this backend, as the layer reports it.
    static AdoError error(int32_t number, const QString& text, const QString& state, int32_t native);
    /// Raises DbFailure for SQLite's result code `rc` on `db` (its message and the file it names).
    [[noreturn]] static void raise(sqlite3* db, int rc);

    class ColumnCache;

private:
    /// Runs SQLite text (already rewritten from T-SQL), as execute() describes.
    ExecResult run(const QByteArray& text, const std::vector<Variant>& params);
    struct Closer {
        void operator()(sqlite3* db) const noexcept;
    };
    std::unique_ptr<sqlite3, Closer> m_db;
    QString m_path;
    QString m_name;
    int m_commandTimeout = 30;
    std::unique_ptr<ColumnCache> m_columns;
};
