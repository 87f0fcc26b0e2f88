#pragma once

#include <QString>

/// Rewrites the T-SQL the program writes into SQLite's dialect: with(nolock) dropped, TOP n [PERCENT]
/// turned into LIMIT, ISNULL( into IFNULL(, DATALENGTH( into LENGTH(, getDate() into the local time,
/// BEGIN/COMMIT/ROLLBACK TRANSACTION into SQLite's words, "dbo." dropped, [bracketed] names into
/// "quoted" ones, 'yyyymmdd hh:mm:ss' date literals into 'yyyy-mm-dd hh:mm:ss', statements on separate lines
/// into ";"-separated ones, "+" between texts into "||", and text columns of CREATE/ALTER TABLE given the backend's SQL
/// Server-like collation. Text inside quotes and comments is left as it is.
class SqlServerToSqlite {
public:
    static QString translate(const QString& tsql);
    /// The two T-SQL forms of the program's ERP reads that MySQL/MariaDB cannot parse and that never
    /// occur in a valid MySQL statement: the with(nolock) hint is dropped and TOP n becomes LIMIT n.
    /// Everything else is left as it is.
    static QString translateForMySql(const QString& tsql);
};
