#pragma once

#include <QString>
#include <QStringList>

/// SQLite database files for tests: each test makes its own fresh file in its own folder, so no test sees
/// another's changes. Scripts are written in T-SQL and pass through the backend's dialect rewriting, so
/// their text columns compare like SQL Server's (letter case and trailing blanks ignored).
class SqliteFixture {
public:
    /// Creates folder/<name>.sqlite from SQL statements (a script; ";" ends each). Returns the file path;
    /// raises std::runtime_error with SQLite's message when a statement fails.
    static QString create(const QString& folder, const QString& name, const QString& script);
    /// Same, with the script read from a file (e.g. EM_TAVELIN_TEST_DATA "/erp.sql").
    static QString createFromFile(const QString& folder, const QString& name, const QString& scriptPath);
    /// Copies a prepared database file to folder/<name>.sqlite (a fresh copy per test).
    static QString copy(const QString& templatePath, const QString& folder, const QString& name);
    /// The connection text the program builds for a server "sqlite:<folder>" and database `name`.
    static QString connectionText(const QString& folder, const QString& name);
};
