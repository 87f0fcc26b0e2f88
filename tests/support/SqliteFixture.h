#pragma once

#include <QString>
#include <QStringList>

/// SQLite database files for tests: each test makes its own fresh file in its own folder, so no test sees
/// another's changes. Text columns that should compare like SQL Server's declare
/// COLLATE SQLSERVER_CI (SqliteBackend::TextCollation).
class SqliteFixture {
public:
    /// Creates folder/<name>.sqlite from SQL statements (a script; ";" ends each). Returns the file path;
    /// raises std::runtime_error with SQLite's message when a statement fails.
    static QString create(const QString& folder, const QString& name, const QString& script);
    /// Same, with the script read from a file (e.g. tests/data/erp.sql).
    static QString createFromFile(const QString& folder, const QString& name, const QString& scriptPath);
    /// Copies a prepared database file to folder/<name>.sqlite (a fresh copy per test).
    static QString copy(const QString& templatePath, const QString& folder, const QString& name);
    /// The connection text the program builds for a server "sqlite:<folder>" and database `name`.
    static QString connectionText(const QString& folder, const QString& name);
};
