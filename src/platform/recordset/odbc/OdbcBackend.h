#pragma once

#include "platform/recordset/Backend.h"

#include <memory>

struct OdbcHandles;

/// ODBC (unixODBC) engine: SQL Server through FreeTDS, MariaDB through "MySQL ODBC 3.51 Driver", Oracle
/// through the driver named by the setting.
class OdbcBackend : public Backend {
public:
    explicit OdbcBackend(BackendKind kind);
    ~OdbcBackend() override;

    BackendKind kind() const override { return m_kind; }
    void open(const ConnectionTarget& target, int loginTimeout, int commandTimeout) override;
    void close() noexcept override;
    bool isAlive() override;
    void setCommandTimeout(int seconds) override;
    ExecResult execute(const QString& sql, const std::vector<Variant>& params) override;
    /// The rows are fetched from the driver as they are asked for; the connection takes no other statement
    /// meanwhile (readsBesideOtherStatements is false).
    std::unique_ptr<RowSource> openRows(const QString& sql) override;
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

private:
    /// Makes a MySQL session read a backslash in a literal as an escape, as the program's quoting writes it.
    void readBackslashAsEscape();

    BackendKind m_kind;
    std::unique_ptr<OdbcHandles> m_h;
    int m_commandTimeout = 30;
};
