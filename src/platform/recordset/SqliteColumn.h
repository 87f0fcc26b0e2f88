#pragma once

#include <QString>
#include <functional>
#include <vector>

/// What the SQLite adapter knows of one column of a table.
struct SqliteColumn {
    QString name;
    bool holdsDates = false; ///< declared as a date or date-and-time
};

/// The columns of a table or view, in their order; empty when the database has no such table.
using SqliteColumns = std::function<std::vector<SqliteColumn>(const QString& table)>;
