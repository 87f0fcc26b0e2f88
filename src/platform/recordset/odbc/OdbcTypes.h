#pragma once

#include <QDateTime>
#include <sql.h>
#include <sqlext.h>

// How ODBC's column types read as ADO's.
namespace odbc {
QDateTime fromTimestamp(const SQL_TIMESTAMP_STRUCT& t);
/// The ADO type of an ODBC column type (a DECIMAL whose type name says money is adCurrency).
int adoTypeOf(SQLSMALLINT sqlType, const QString& typeName, bool isUnsigned);
/// ADO's defined size of a column: the fixed size of its type, else the driver's column size.
long fixedSize(int adoType, SQLULEN columnSize);
} // namespace odbc
