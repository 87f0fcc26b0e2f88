/*
 * Maps the column types an ODBC driver reports to ADO's type codes and defined sizes, and turns
 * ODBC timestamps into QDateTime. adoTypeOf picks the ADO type from the SQL type, the driver's
 * type name and signedness. fixedSize then gives that ADO type's size, falling back to the
 * driver's column size for types of variable length.
 */
#include "OdbcTypes.h"

#include "platform/recordset/AdoConstants.h"

namespace odbc {

// ODBC's fraction counts nanoseconds, so dividing by 1000000 keeps whole milliseconds: a fraction
// of 123456789 becomes 123 ms.
QDateTime fromTimestamp(const SQL_TIMESTAMP_STRUCT& t) {
    QDate d(t.year, t.month, t.day);
    QTime tm(t.hour, t.minute, t.second, static_cast<int>(t.fraction / 1000000));
    return QDateTime(d, tm);
}

int adoTypeOf(SQLSMALLINT sqlType, const QString& typeName, bool isUnsigned) {
    switch (sqlType) {
    case SQL_CHAR:
        return ado::adChar;
    case SQL_VARCHAR:
        return ado::adVarChar;
    case SQL_LONGVARCHAR:
        return ado::adLongVarChar;
    case SQL_WCHAR:
        return ado::adWChar;
    case SQL_WVARCHAR:
        return ado::adVarWChar;
    case SQL_WLONGVARCHAR:
        return ado::adLongVarWChar;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        // Only the driver's type name tells money from a plain DECIMAL or NUMERIC, so the test is
        // a case-insensitive "money" anywhere in it.
        if (typeName.contains(u"money", Qt::CaseInsensitive))
            return ado::adCurrency;
        return ado::adNumeric;
    case SQL_INTEGER:
        return isUnsigned ? ado::adUnsignedInt : ado::adInteger;
    case SQL_SMALLINT:
        return isUnsigned ? ado::adUnsignedSmallInt : ado::adSmallInt;
    // TINYINT maps to the unsigned ADO type whatever isUnsigned says.
    case SQL_TINYINT:
        return ado::adUnsignedTinyInt;
    case SQL_BIGINT:
        return isUnsigned ? ado::adUnsignedBigInt : ado::adBigInt;
    case SQL_REAL:
        return ado::adSingle;
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return ado::adDouble;
    case SQL_BIT:
        return ado::adBoolean;
    case SQL_TYPE_DATE:
    case SQL_DATE:
        return ado::adDBDate;
    case SQL_TYPE_TIME:
    case SQL_TIME:
        return ado::adDBTime;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        return ado::adDBTimeStamp;
    case SQL_BINARY:
        return ado::adBinary;
    case SQL_VARBINARY:
        return ado::adVarBinary;
    case SQL_LONGVARBINARY:
        return ado::adLongVarBinary;
    case SQL_GUID:
        return ado::adGUID;
    // Any SQL type not listed, including driver-specific codes, reads as variable-length wide
    // text.
    default:
        return ado::adVarWChar;
    }
}

long fixedSize(int adoType, SQLULEN columnSize) {
    switch (adoType) {
    case ado::adInteger:
    case ado::adUnsignedInt:
    case ado::adSingle:
        return 4;
    case ado::adSmallInt:
    case ado::adUnsignedSmallInt:
    case ado::adBoolean:
        return 2;
    case ado::adUnsignedTinyInt:
        return 1;
    case ado::adBigInt:
    case ado::adUnsignedBigInt:
    case ado::adDouble:
    case ado::adCurrency:
        return 8;
    case ado::adNumeric:
        return 19;
    case ado::adDBTimeStamp:
        return 16;
    case ado::adDBDate:
    case ado::adDBTime:
        return 6;
    case ado::adGUID:
        return 16;
    default:
        // For variable-length types the driver's size is kept unless it is 0 or exceeds INT32_MAX,
        // and both of those become INT32_MAX. For example, 50 stays 50, and 0 becomes 2147483647.
        return columnSize > 2147483647ULL || columnSize == 0 ? 2147483647L : static_cast<long>(columnSize);
    }
}

} // namespace odbc
