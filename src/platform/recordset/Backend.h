#pragma once

#include "platform/recordset/AdoError.h"
#include "platform/recordset/BackendKind.h"
#include "platform/recordset/ConnectionTarget.h"
#include "platform/util/Variant.h"

#include <QString>
#include <memory>
#include <stdexcept>
#include <vector>

/// What the layer knows of one result column.
struct ColumnInfo {
    QString name;
    int adoType = 0;
    long definedSize = 0;
    int precision = 0;
    int scale = 0;
    QString baseTable;  ///< table the column comes from, when the driver says
    QString baseColumn; ///< column name in that table
    bool autoIncrement = false;
};

/// Rows read into memory.
struct ResultTable {
    std::vector<ColumnInfo> columns;
    std::vector<std::vector<Variant>> rows;
    /// Where the engine names each stored row (SQLite's rowid), read for writing back: one per row, else empty.
    std::vector<Variant> rowIds;
    QString rowIdTable;  ///< the table those row ids belong to
    QString rowIdColumn; ///< how a statement on that table names them ("rowid", "_rowid_" or "oid")
};

/// What a statement or batch gave back.
struct ExecResult {
    bool hasRows = false; ///< some statement gave a result with columns (the first one is in `table`)
    ResultTable table;
    long rowsAffected = -1; ///< rows changed by the action statements; -1 when none reported a count
};

/// The columns of ADO's tables schema rowset (TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE, ...).
std::vector<ColumnInfo> tablesSchemaColumns();
/// The columns of ADO's columns schema rowset, in the order the backends fill them.
std::vector<ColumnInfo> columnsSchemaColumns();

/// A failure of the database, with every error the driver reported (already mapped).
class DbFailure : public std::runtime_error {
public:
    explicit DbFailure(std::vector<AdoError> errors);
    explicit DbFailure(AdoError error);
    std::vector<AdoError> errors;
};

/// The error for a statement whose "?" markers and given values differ in number.
AdoError markerCountError(int markers, size_t values, const QString& source);
/// The error for a text parameter (1-based `index`) that holds what unsafeCharacter() names.
AdoError unsafeParameterError(size_t index, const QString& what, const QString& source);

/// The rows of one statement, read one at a time as the engine gives them (Backend::openRows).
class RowSource {
public:
    virtual ~RowSource() = default;
    /// The result's columns (empty when the statement gave no rows).
    virtual const std::vector<ColumnInfo>& columns() const = 0;
    /// Reads the next row into `row` (resized to the columns); false at the end. Throws DbFailure.
    virtual bool fetch(std::vector<Variant>& row) = 0;
};

/// Rows already in memory, handed out one at a time.
class RowsInMemory : public RowSource {
public:
    RowsInMemory(std::vector<ColumnInfo> columns, std::vector<std::vector<Variant>> rows)
        : m_columns(std::move(columns)), m_rows(std::move(rows)) {}
    const std::vector<ColumnInfo>& columns() const override { return m_columns; }
    bool fetch(std::vector<Variant>& row) override;

private:
    std::vector<ColumnInfo> m_columns;
    std::vector<std::vector<Variant>> m_rows;
    size_t m_next = 0;
};

/// One database engine behind Connection. Methods throw DbFailure.
class Backend {
public:
    virtual ~Backend() = default;
    virtual BackendKind kind() const = 0;
    virtual void open(const ConnectionTarget& target, int loginTimeout, int commandTimeout) = 0;
    virtual void close() noexcept = 0;
    virtual bool isAlive() = 0;
    virtual void setCommandTimeout(int seconds) = 0;
    /// Runs a statement or batch; `params` bind "?" placeholders (one statement only when given).
    virtual ExecResult execute(const QString& sql, const std::vector<Variant>& params) = 0;
    /// Runs a query whose rows may be written back, as execute does; where the engine can name the stored row
    /// each result row came from (SQLite's rowid), the result carries those names (ResultTable::rowIds).
    virtual ExecResult executeForWriting(const QString& sql) { return execute(sql, {}); }
    /// Runs a stored procedure with its parameters bound in order (ODBC's call escape). Its first result
    /// with rows comes back, as from execute.
    virtual ExecResult callProcedure(const QString& name, const std::vector<Variant>& params);
    /// Runs a statement and gives its first result's rows one at a time, as the engine sends them. The rows
    /// are typed as execute types them, except a computed column whose type the engine does not declare: each
    /// of its values keeps the type it comes in. The source must be dropped before the backend closes. This
    /// default reads every row first.
    virtual std::unique_ptr<RowSource> openRows(const QString& sql);
    /// Whether other statements may run while a RowSource of this backend is still being read. SQL Server (and
    /// every ODBC engine, as far as the layer knows) answers one statement at a time on a connection.
    virtual bool readsBesideOtherStatements() const { return false; }
    /// Runs one statement once per parameter row; returns the rows affected.
    virtual long executeMany(const QString& sql, const std::vector<std::vector<Variant>>& rows) = 0;
    virtual void beginTrans() = 0;
    virtual void commitTrans() = 0;
    virtual void rollbackTrans() = 0;
    virtual ResultTable tables(const QString& catalog, const QString& schema, const QString& table,
                               const QString& type) = 0;
    virtual ResultTable columns(const QString& catalog, const QString& schema, const QString& table,
                                const QString& column) = 0;
    /// Primary key columns of a table (empty when unknown).
    virtual std::vector<QString> primaryKey(const QString& table) = 0;
    /// The column sets of a table's unique indexes that hold for every row (none partial), each in index
    /// order; empty when there are none or the engine does not say.
    virtual std::vector<std::vector<QString>> uniqueKeys(const QString& /*table*/) { return {}; }
    virtual QString currentDatabase() = 0;
    virtual void useDatabase(const QString& name) = 0;
    virtual void setIsolationLevel(long level) = 0;
    /// Quotes an identifier for generated statements.
    virtual QString quoteName(const QString& name) const = 0;
};
