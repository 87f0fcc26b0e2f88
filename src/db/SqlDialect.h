#pragma once

/// The SQL dialect a literal or statement is written for. Quoting differs: MySQL/MariaDB also
/// treat the backslash as an escape character inside a literal.
enum class SqlDialect {
    Default,   ///< the dialect of the database object's own connection
    SqlServer, ///< SQL Server (and the SQLite files that stand in for it)
    Oracle,
    MySql, ///< MySQL / MariaDB (the web shop)
};
