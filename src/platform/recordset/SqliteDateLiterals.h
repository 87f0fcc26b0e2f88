#pragma once

#include "SqliteColumn.h"

#include <QString>
#include <QStringView>

/// Dates the program writes for SQL Server ('yyyymmdd', 'yyyymmdd hh:mm[:ss[.fff]]') in the form SQLite files store
/// them ('yyyy-mm-dd hh:mm:ss[.fff]'), where a date column takes or meets them. See
/// TsqlToSqliteAndMySql::datesForDateColumns, which callers use.
class SqliteDateLiterals {
public:
    static QString datesForDateColumns(const QString& sqlite, const SqliteColumns& columnsOf);
    static bool mayHoldDates(QStringView sql);
};
