/*
 * Reads the results of an executed ODBC statement into Variants. describeColumns builds one
 * ResultColumn per column (name, SQL type, sign, auto-increment, base table and column, ADO type
 * and size). readRow uses each column's ADO type to choose the C type it asks SQLGetData for.
 * readResult describes the columns and then fetches every row into a ResultTable. Long text and
 * binary values arrive in 8 KB pieces through readPieces. Every function returns false on a driver
 * error, leaving the diagnostics on the statement handle.
 */
#include "OdbcResults.h"

#include "platform/recordset/AdoConstants.h"
#include "platform/recordset/odbc/OdbcHandles.h"
#include "platform/recordset/odbc/OdbcTypes.h"
#include "platform/util/TextDecoding.h"

namespace odbc {
namespace {

/// Reads a value that may come in several pieces. `terminator` is the size of the end mark the driver writes
/// after text (0 for binary). Returns false on a driver error.
bool readPieces(SQLHSTMT stmt, SQLUSMALLINT col, SQLSMALLINT cType, SQLLEN terminator, QByteArray& out, bool& isNull) {
    // The room value leaves space for the terminator the driver writes after each text piece, so a
    // UTF-16 piece carries at most 8190 bytes of data.
    char buf[8192];
    const SQLLEN room = static_cast<SQLLEN>(sizeof(buf)) - terminator;
    out.clear();
    isNull = false;
    for (;;) {
        SQLLEN ind = 0;
        SQLRETURN rc = SQLGetData(stmt, col, cType, buf, sizeof(buf), &ind);
        if (rc == SQL_NO_DATA)
            break;
        if (!ok(rc))
            return false;
        if (ind == SQL_NULL_DATA) {
            isNull = true;
            return true;
        }
        // ind gives the bytes still left, and a piece holds at most room of them; 20000 binary
        // bytes arrive as 8192, 8192 and 3616.
        out.append(buf, (ind == SQL_NO_TOTAL || ind > room) ? room : ind);
        // SQL_SUCCESS_WITH_INFO means the value was cut and more remains; SQL_SUCCESS ends it, and
        // SQL_NO_DATA ends a call made after the last piece.
        if (rc == SQL_SUCCESS)
            break;
    }
    return true;
}

bool readText(SQLHSTMT stmt, SQLUSMALLINT col, Variant& out, bool utf8) {
    // Drivers that speak UTF-8 hand it over as it is: no conversion per value inside the driver.
    QByteArray bytes;
    bool isNull = false;
    // UTF-8 text uses a one-byte terminator, and UTF-16 text one of sizeof(SQLWCHAR).
    if (!readPieces(stmt, col, utf8 ? SQL_C_CHAR : SQL_C_WCHAR, utf8 ? 1 : sizeof(SQLWCHAR), bytes, isNull))
        return false;
    if (isNull)
        out = Variant::null();
    else if (utf8)
        out = Variant(textcodec::decodeStored(bytes.constData(), bytes.size()));
    else
        out = Variant(QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2));
    return true;
}

bool readBinary(SQLHSTMT stmt, SQLUSMALLINT col, Variant& out) {
    QByteArray bytes;
    bool isNull = false;
    if (!readPieces(stmt, col, SQL_C_BINARY, 0, bytes, isNull))
        return false;
    out = isNull ? Variant::null() : Variant(bytes);
    return true;
}

} // namespace

bool describeColumns(SQLHSTMT stmt, SQLSMALLINT ncols, std::vector<ResultColumn>& cols) {
    cols.assign(static_cast<size_t>(ncols), ResultColumn());
    // ODBC numbers columns from 1, while cols is indexed from 0.
    for (SQLUSMALLINT c = 1; c <= ncols; ++c) {
        ResultColumn& cr = cols[c - 1];
        SQLWCHAR name[512];
        SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        if (!ok(SQLDescribeColW(stmt, c, name, 512, &nameLen, &type, &size, &digits, &nullable)))
            return false;
        // nameLen is in characters, capped at 511 to fit the 512-character buffer.
        cr.info.name = fromW(name, qMin<qsizetype>(nameLen, 511));
        cr.sqlType = type;
        SQLLEN num = 0;
        // A failed attribute call is not reported: num stays 0 and the flag stays false.
        SQLColAttributeW(stmt, c, SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &num);
        cr.isUnsigned = num == SQL_TRUE;
        num = 0;
        SQLColAttributeW(stmt, c, SQL_DESC_AUTO_UNIQUE_VALUE, nullptr, 0, nullptr, &num);
        cr.info.autoIncrement = num == SQL_TRUE;
        SQLWCHAR attr[512];
        SQLSMALLINT attrLen = 0;
        QString typeName;
        // SQLColAttributeW takes and returns lengths in bytes, hence the halving and the cap at
        // 511 characters.
        if (ok(SQLColAttributeW(stmt, c, SQL_DESC_TYPE_NAME, attr, sizeof(attr), &attrLen, nullptr)))
            typeName = fromW(attr, qMin<qsizetype>(attrLen / 2, 511));
        attrLen = 0;
        if (ok(SQLColAttributeW(stmt, c, SQL_DESC_BASE_TABLE_NAME, attr, sizeof(attr), &attrLen, nullptr)))
            cr.info.baseTable = fromW(attr, qMin<qsizetype>(attrLen / 2, 511));
        attrLen = 0;
        if (ok(SQLColAttributeW(stmt, c, SQL_DESC_BASE_COLUMN_NAME, attr, sizeof(attr), &attrLen, nullptr)))
            cr.info.baseColumn = fromW(attr, qMin<qsizetype>(attrLen / 2, 511));
        cr.info.adoType = adoTypeOf(type, typeName, cr.isUnsigned);
        cr.info.definedSize = fixedSize(cr.info.adoType, size);
        // Only exact numerics keep precision and scale, and readRow uses that scale to decide on
        // Currency.
        if (cr.info.adoType == ado::adNumeric || cr.info.adoType == ado::adCurrency) {
            cr.info.precision = static_cast<int>(size);
            cr.info.scale = digits;
        }
    }
    return true;
}

bool readRow(SQLHSTMT stmt, const std::vector<ResultColumn>& cols, std::vector<Variant>& row, bool utf8) {
    const auto ncols = static_cast<SQLUSMALLINT>(cols.size());
    row.assign(cols.size(), Variant());
    // Columns are read in ascending order with one SQLGetData each, as ODBC requires of drivers
    // that do not allow reads in any order.
    for (SQLUSMALLINT c = 1; c <= ncols; ++c) {
        const ResultColumn& cr = cols[c - 1];
        Variant& v = row[c - 1];
        SQLLEN ind = 0;
        bool good = true;
        switch (cr.info.adoType) {
        // All signed integers, and unsigned ones narrower than 64 bits, are read as 64-bit signed
        // values.
        case ado::adInteger:
        case ado::adSmallInt:
        case ado::adUnsignedTinyInt:
        case ado::adUnsignedSmallInt:
        case ado::adUnsignedInt:
        case ado::adBigInt: {
            SQLBIGINT x = 0;
            good = ok(SQLGetData(stmt, c, SQL_C_SBIGINT, &x, 0, &ind));
            v = ind == SQL_NULL_DATA ? Variant::null() : Variant(static_cast<long long>(x));
            break;
        }
        case ado::adUnsignedBigInt: {
            SQLUBIGINT x = 0;
            good = ok(SQLGetData(stmt, c, SQL_C_UBIGINT, &x, 0, &ind));
            // A value above INT64_MAX, such as 18446744073709551615, becomes a double; smaller
            // values stay whole.
            v = ind == SQL_NULL_DATA                     ? Variant::null()
                : x > static_cast<SQLUBIGINT>(INT64_MAX) ? Variant(static_cast<double>(x))
                                                         : Variant(static_cast<long long>(x));
            break;
        }
        case ado::adBoolean: {
            unsigned char x = 0;
            good = ok(SQLGetData(stmt, c, SQL_C_BIT, &x, 0, &ind));
            v = ind == SQL_NULL_DATA ? Variant::null() : Variant(x != 0);
            break;
        }
        case ado::adSingle:
        case ado::adDouble: {
            double x = 0;
            good = ok(SQLGetData(stmt, c, SQL_C_DOUBLE, &x, 0, &ind));
            v = ind == SQL_NULL_DATA ? Variant::null() : Variant(x);
            break;
        }
        case ado::adNumeric:
        case ado::adCurrency: {
            char buf[80];
            // Read as text so that no digits are lost to a double.
            good = ok(SQLGetData(stmt, c, SQL_C_CHAR, buf, sizeof(buf), &ind));
            if (ind == SQL_NULL_DATA) {
                v = Variant::null();
            } else if (good) {
                QString t = QString::fromLatin1(buf).trimmed();
                Currency cur;
                // A scale of at most 4 fits Currency: "12.50" from DECIMAL(10,2) becomes Currency,
                // while DECIMAL(20,6) values become doubles.
                if (cr.info.scale <= 4 && Currency::parse(t, cur))
                    v = Variant(cur);
                else
                    v = Variant(t.toDouble());
            }
            break;
        }
        case ado::adDBDate:
        case ado::adDBTimeStamp: {
            SQL_TIMESTAMP_STRUCT ts{};
            good = ok(SQLGetData(stmt, c, SQL_C_TYPE_TIMESTAMP, &ts, sizeof(ts), &ind));
            v = ind == SQL_NULL_DATA ? Variant::null() : Variant(fromTimestamp(ts));
            break;
        }
        case ado::adDBTime: {
            SQL_TIME_STRUCT t{};
            good = ok(SQLGetData(stmt, c, SQL_C_TYPE_TIME, &t, sizeof(t), &ind));
            v = ind == SQL_NULL_DATA ? Variant::null()
                                     : Variant(QDateTime(QDate(1899, 12, 30), QTime(t.hour, t.minute, t.second)));
            break;
        }
        case ado::adBinary:
        case ado::adVarBinary:
        case ado::adLongVarBinary:
            good = readBinary(stmt, c, v);
            break;
        // Every other type, unknown ones included, is read as text.
        default:
            good = readText(stmt, c, v, utf8);
            break;
        }
        // Stops at the first failed column, leaving the later columns of the row as empty
        // Variants.
        if (!good)
            return false;
    }
    return true;
}

// Column descriptions are appended to table.columns; on failure the table keeps whatever was read
// so far.
bool readResult(SQLHSTMT stmt, SQLSMALLINT ncols, ResultTable& table, bool utf8) {
    std::vector<ResultColumn> cols;
    if (!describeColumns(stmt, ncols, cols))
        return false;
    for (const ResultColumn& cr : cols)
        table.columns.push_back(cr.info);
    for (;;) {
        // Fetches until SQL_NO_DATA, holding every row in memory.
        SQLRETURN rc = SQLFetch(stmt);
        if (rc == SQL_NO_DATA)
            break;
        if (!ok(rc))
            return false;
        std::vector<Variant> row;
        if (!readRow(stmt, cols, row, utf8))
            return false;
        table.rows.push_back(std::move(row));
    }
    return true;
}

} // namespace odbc
