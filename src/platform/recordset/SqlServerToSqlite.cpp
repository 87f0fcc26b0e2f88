#include "SqlServerToSqlite.h"

QString SqlServerToSqlite::translate(const QString& tsql) { return tsql; }
