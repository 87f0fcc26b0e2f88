#pragma once

struct sqlite3;

/// Name of the collation that, like SQL Server's default, ignores letter case and trailing blanks.
constexpr const char* SqlServerCollation = "SQLSERVER_CI";

/// Registers on a SQLite connection what the program's T-SQL needs and SQLite lacks: the collation, and
/// SQL Server's LEN, GETDATE, SUBSTRING, CHARINDEX, LEFT and RIGHT (as sqlserver_left/right), SPACE,
/// REPLICATE, YEAR, MONTH and DAY with SQL Server's results.
void registerSqlServerFunctions(sqlite3* db);
