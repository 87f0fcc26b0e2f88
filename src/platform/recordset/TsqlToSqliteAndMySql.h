#pragma once

#include "SqliteColumn.h"

#include <QString>
#include <QStringView>

/// Rewrites the T-SQL the program writes for its two other targets. For SQLite (toSqlite): with(nolock) dropped, TOP n
/// [PERCENT] turned into LIMIT, ISNULL( into IFNULL(, DATALENGTH( into LENGTH(, getDate() into the local time,
/// BEGIN/COMMIT/ROLLBACK TRANSACTION into SQLite's words, "dbo." dropped, [bracketed] names into
/// "quoted" ones, statements on separate lines into ";"-separated ones, "+" between texts into "||", and text
/// columns of CREATE/ALTER TABLE given the backend's SQL Server-like collation, and "IF [NOT] EXISTS (query)
/// INSERT ... VALUES (row)" into an INSERT ... SELECT row WHERE [NOT] EXISTS (query). Text inside quotes and comments
/// is left as it is. The work grows in proportion to the length of the text.
class TsqlToSqliteAndMySql {
public:
    static QString toSqlite(const QString& tsql);
    /// The two T-SQL forms of the program's ERP reads that MySQL/MariaDB cannot parse and that never
    /// occur in a valid MySQL statement: the with(nolock) hint is dropped and TOP n becomes LIMIT n.
    /// Everything else is left as it is.
    static QString toMySql(const QString& tsql);

    /// Dates the program writes for SQL Server ('yyyymmdd', 'yyyymmdd hh:mm[:ss[.fff]]') become the stored form
    /// 'yyyy-mm-dd hh:mm:ss[.fff]' where the literal is stored into a date column (INSERT ... VALUES or SELECT,
    /// UPDATE ... SET) or compared with one (=, <, >, <=, >=, <>, !=, BETWEEN, IN); `columnsOf` says which
    /// columns hold dates. Any other literal, one meant for a text column above all, stays as it is written.
    /// Takes SQLite text (after toSqlite()), one or more statements.
    static QString datesForDateColumns(const QString& sqlite, const SqliteColumns& columnsOf);
    /// False when the text surely holds no such date literal (a quick test before datesForDateColumns).
    static bool mayHoldDates(QStringView sql);
};
