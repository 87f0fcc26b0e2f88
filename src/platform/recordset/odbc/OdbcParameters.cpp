/*
 * Turns rows of Variant values into column-wise ODBC parameter arrays, so that one execution sends
 * many rows, and vets those rows beforehand. checkRows compares the statement's marker count with
 * the first row's width, requires every row to have that width, and refuses strings that
 * unsafeCharacter flags. bindChunk picks one C and SQL type per marker from the kinds of value
 * present in the chunk. It then writes each value into a fixed-width slot of that marker's
 * ParamColumn buffer, with an indicator beside it, and binds all markers for count rows at once.
 * The driver reads these buffers when the statement executes, so they must stay untouched until
 * then.
 */
#include "OdbcParameters.h"

#include "platform/recordset/Backend.h"
#include "platform/recordset/TextChecks.h"
#include "platform/recordset/odbc/OdbcDiagnostics.h"

#include <QDateTime>
#include <cstring>

namespace odbc {

void bindChunk(OdbcHandles& h, BackendKind kind, SQLHSTMT s, const std::vector<std::vector<Variant>>& rows,
               size_t start, size_t count, std::vector<ParamColumn>& cols) {
    // Every row is taken to have as many values as the first, which checkRows enforces; rows must
    // not be empty.
    const size_t nparams = rows.front().size();
    cols.assign(nparams, ParamColumn());
    for (size_t p = 0; p < nparams; ++p) {
        ParamColumn& pc = cols[p];
        bool anyText = false, anyDouble = false, anyCurrency = false, anyInt = false, anyBool = false, anyDate = false,
             anyBytes = false;
        // Starts at 1 so that no binary or text slot is zero bytes wide. For strings it counts
        // UTF-16 units, and for byte arrays it counts bytes.
        SQLLEN longest = 1;
        for (size_t r = start; r < start + count; ++r) {
            const Variant& v = rows[r][p];
            switch (v.type()) {
            case Variant::Type::Empty:
            case Variant::Type::Null:
                break;
            case Variant::Type::Boolean:
                anyBool = true;
                break;
            case Variant::Type::Integer:
                anyInt = true;
                break;
            case Variant::Type::Double:
                anyDouble = true;
                break;
            case Variant::Type::Currency:
                anyCurrency = true;
                break;
            case Variant::Type::Date:
                anyDate = true;
                break;
            case Variant::Type::Bytes:
                anyBytes = true;
                longest = qMax<SQLLEN>(longest, v.toBytes().size());
                break;
            case Variant::Type::String:
                anyText = true;
                longest = qMax<SQLLEN>(longest, v.stringValue().size());
                break;
            }
        }
        // Counts the distinct kinds in this column of the chunk, leaving out nulls and empties, so
        // a column holding 5 and NULL binds as BIGINT.
        const int kinds = anyText + anyDouble + anyCurrency + anyInt + anyBool + anyDate + anyBytes;
        // Only missing values: a one-byte slot is enough, since every indicator will be
        // SQL_NULL_DATA.
        if (kinds == 0) {
            pc.cType = SQL_C_CHAR;
            pc.sqlType = SQL_VARCHAR;
            pc.width = 1;
        } else if (anyBytes && kinds == 1) {
            pc.cType = SQL_C_BINARY;
            pc.sqlType = longest > 8000 ? SQL_LONGVARBINARY : SQL_VARBINARY;
            pc.columnSize = longest;
            pc.width = longest;
        } else if (anyBool && kinds == 1) {
            pc.cType = SQL_C_BIT;
            pc.sqlType = SQL_BIT;
            pc.width = 1;
        } else if (anyInt && kinds == 1) {
            pc.cType = SQL_C_SBIGINT;
            pc.sqlType = SQL_BIGINT;
            pc.columnSize = 19;
            pc.width = sizeof(SQLBIGINT);
        } else if (anyDate && kinds == 1) {
            pc.cType = SQL_C_TYPE_TIMESTAMP;
            pc.sqlType = SQL_TYPE_TIMESTAMP;
            // Twenty-three characters with 3 fractional digits describe yyyy-mm-dd hh:mm:ss.fff,
            // which matches the millisecond fraction written below.
            pc.columnSize = 23;
            pc.digits = 3;
            pc.width = sizeof(SQL_TIMESTAMP_STRUCT);
        } else if (!anyText && !anyDate && !anyBytes && !anyCurrency) {
            pc.cType = SQL_C_DOUBLE;
            pc.sqlType = SQL_DOUBLE;
            pc.columnSize = 15;
            pc.width = sizeof(double);
        } else if (!anyText && !anyDate && !anyBytes && !anyDouble) {
            pc.cType = SQL_C_CHAR; // currency (and whole numbers): exact decimal text
            pc.sqlType = SQL_DECIMAL;
            pc.columnSize = 19;
            pc.digits = 4;
            pc.width = 32;
        } else {
            pc.cType = SQL_C_WCHAR;
            // A mix of kinds travels as text; the longest value decides the buffer.
            SQLLEN chars = longest;
            // Non-string values are measured in their text form, so the widest text of any kind
            // sets the slot.
            for (size_t r = start; r < start + count; ++r) {
                const Variant& v = rows[r][p];
                if (!v.isMissing() && v.type() != Variant::Type::String)
                    chars = qMax<SQLLEN>(chars, v.toString().size());
            }
            pc.sqlType = chars > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
            pc.columnSize = chars;
            // One extra unit is left for the terminator; with a two-byte SQLWCHAR, 10 characters
            // give 22-byte slots.
            pc.width = (chars + 1) * static_cast<SQLLEN>(sizeof(SQLWCHAR));
        }
        // Zero-filled, so the unused tail of a slot reads as zeros; slot r of this column starts
        // at width * r.
        pc.data.assign(static_cast<size_t>(pc.width) * count, 0);
        pc.ind.assign(count, 0);
        for (size_t r = 0; r < count; ++r) {
            const Variant& v = rows[start + r][p];
            char* slot = pc.data.data() + static_cast<size_t>(pc.width) * r;
            // A NULL row keeps its zeroed slot, and only the indicator marks it.
            if (v.isMissing()) {
                pc.ind[r] = SQL_NULL_DATA;
                continue;
            }
            switch (pc.cType) {
            case SQL_C_BINARY: {
                QByteArray b = v.toBytes();
                memcpy(slot, b.constData(), b.size());
                pc.ind[r] = b.size();
                break;
            }
            // Fixed-size C types keep indicator 0, because ODBC takes their length from the type
            // and reads the indicator only to detect NULL.
            case SQL_C_BIT:
                *reinterpret_cast<unsigned char*>(slot) = v.boolValue() ? 1 : 0;
                break;
            case SQL_C_SBIGINT: {
                SQLBIGINT x = v.intValue();
                memcpy(slot, &x, sizeof x);
                break;
            }
            case SQL_C_TYPE_TIMESTAMP: {
                const QDateTime& d = v.dateValue();
                SQL_TIMESTAMP_STRUCT ts{};
                ts.year = static_cast<SQLSMALLINT>(d.date().year());
                ts.month = static_cast<SQLUSMALLINT>(d.date().month());
                ts.day = static_cast<SQLUSMALLINT>(d.date().day());
                ts.hour = static_cast<SQLUSMALLINT>(d.time().hour());
                ts.minute = static_cast<SQLUSMALLINT>(d.time().minute());
                ts.second = static_cast<SQLUSMALLINT>(d.time().second());
                // ODBC counts the fraction in nanoseconds, so 250 ms becomes 250000000.
                ts.fraction = static_cast<SQLUINTEGER>(d.time().msec()) * 1000000u;
                memcpy(slot, &ts, sizeof ts);
                break;
            }
            case SQL_C_DOUBLE: {
                double x = v.toDouble();
                memcpy(slot, &x, sizeof x);
                break;
            }
            case SQL_C_CHAR: {
                QByteArray t =
                    (v.type() == Variant::Type::Currency ? v.currencyValue().toString() : v.toString()).toLatin1();
                // The text is cut to width - 1 bytes (31 for decimal text), so a zero always
                // follows it.
                memcpy(slot, t.constData(), qMin<qsizetype>(t.size(), pc.width - 1));
                pc.ind[r] = qMin<qsizetype>(t.size(), pc.width - 1);
                break;
            }
            default: {
                QString t = v.type() == Variant::Type::String ? v.stringValue() : v.toString();
                // UTF-16 units are copied as they are into a slot sized from the longest text; the
                // indicator is a byte count, not a character count.
                memcpy(slot, t.utf16(), t.size() * sizeof(SQLWCHAR));
                pc.ind[r] = t.size() * static_cast<SQLLEN>(sizeof(SQLWCHAR));
                break;
            }
            }
        }
    }
    // With column-wise binding, the driver finds row r of marker p at data + width * r and its
    // indicator at ind[r], for count rows in one execution.
    SQLSetStmtAttr(s, SQL_ATTR_PARAM_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_PARAM_BIND_BY_COLUMN), 0);
    SQLSetStmtAttr(s, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(count)), 0);
    for (size_t p = 0; p < nparams; ++p) {
        ParamColumn& pc = cols[p];
        SQLRETURN rc = SQLBindParameter(s, static_cast<SQLUSMALLINT>(p + 1), SQL_PARAM_INPUT, pc.cType, pc.sqlType,
                                        pc.columnSize, pc.digits, pc.data.data(), pc.width, pc.ind.data());
        // The first marker that cannot be bound raises the statement's diagnostics, and the
        // remaining markers are not bound.
        if (!ok(rc))
            failWith(h.diagnostics(kind, SQL_HANDLE_STMT, s, false),
                     QStringLiteral("A value could not be bound to the statement."), kind);
    }
}

void checkRows(OdbcHandles& h, BackendKind kind, SQLHSTMT s, const std::vector<std::vector<Variant>>& rows) {
    SQLSMALLINT markers = 0;
    // A statement with two markers and rows of three values is refused before any value is bound.
    SQLNumParams(s, &markers);
    const size_t nparams = rows.front().size();
    if (markers != static_cast<SQLSMALLINT>(nparams))
        throw DbFailure(markerCountError(markers, nparams, sourceFor(kind)));
    // Each row must match the first row's width, so bindChunk can index every row by that size.
    for (const auto& r : rows) {
        if (r.size() != nparams) {
            AdoError e;
            e.number = adoerr::InvalidArgument;
            e.sqlState = QStringLiteral("07002");
            e.description = QStringLiteral("Every row of values must give %1 values.").arg(nparams);
            e.source = sourceFor(kind);
            throw DbFailure(e);
        }
        // Only String values are scanned, and the reported position is 1-based, the same numbering
        // as the markers.
        for (size_t p = 0; p < r.size(); ++p)
            if (r[p].type() == Variant::Type::String)
                if (const QString bad = unsafeCharacter(r[p].stringValue()); !bad.isEmpty())
                    throw DbFailure(unsafeParameterError(p + 1, bad, sourceFor(kind)));
    }
}

} // namespace odbc
