/*
 * Converts between the values SQLite stores and the ADO types of the SQL Server column
 * declarations the program uses. declType turns a declared column type into an ADO type, size,
 * precision and scale. rawValue reads a column as it is stored in the current row, and typed
 * recasts that value to the declared ADO type, reading dates with parseStoredDate. bindValue works
 * the other way, writing each Variant to a statement marker. Dates are bound as "yyyy-MM-dd
 * HH:mm:ss[.zzz]" text, the form parseStoredDate's fast path reads back.
 */
#include "SqliteTypes.h"

#include "platform/recordset/AdoConstants.h"
#include "platform/recordset/TextChecks.h"
#include "platform/recordset/sqlite/SqliteBackend.h"
#include "platform/util/TextDecoding.h"

#include <QRegularExpression>
#include <optional>
#include <sqlite3.h>

namespace {
// The length comes from sqlite3_column_bytes rather than a terminating zero, so the stored text is
// taken whole.
QString text16(sqlite3_stmt* s, int col) {
    return textcodec::decodeStored(reinterpret_cast<const char*>(sqlite3_column_text(s, col)),
                                   sqlite3_column_bytes(s, col));
}
} // namespace

namespace {

/// The plain forms a file stores dates in ("yyyy-mm-dd", "yyyy-mm-dd hh:mm", "yyyy-mm-dd hh:mm:ss[.fff]"), in ASCII
/// digits, read without the pattern: every date of every row read goes through here. Empty when the text has
/// another form.
std::optional<QDateTime> parsePlainDate(const QString& text) {
    // Only lengths 10, 16, or 19 and up can be a plain form; a 17- or 18-character text is refused
    // at once.
    const qsizetype n = text.size();
    if (n != 10 && n != 16 && n < 19)
        return std::nullopt;
    const QChar* c = text.constData();
    // Accumulates `count` ASCII digits from `at` as a decimal, e.g. "0930" gives 930, and fails on
    // any other character.
    const auto digits = [&](qsizetype at, int count, int& out) {
        out = 0;
        for (int i = 0; i < count; ++i) {
            const char16_t d = c[at + i].unicode();
            if (d < u'0' || d > u'9')
                return false;
            out = out * 10 + (d - u'0');
        }
        return true;
    };
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    if (!digits(0, 4, y) || c[4] != u'-' || !digits(5, 2, mo) || c[7] != u'-' || !digits(8, 2, d))
        return std::nullopt;
    if (n > 10) {
        // A space or a "T" may separate the date from the time.
        if ((c[10] != u' ' && c[10] != u'T') || !digits(11, 2, h) || c[13] != u':' || !digits(14, 2, mi))
            return std::nullopt;
        if (n > 16) {
            if (c[16] != u':' || !digits(17, 2, s))
                return std::nullopt;
            if (n > 19) {
                // With n above 19, character 19 must be '.', and 1 to 9 digits must follow; n = 20
                // gives a fraction of 0 and is refused.
                const qsizetype fraction = n - 20;
                if (c[19] != u'.' || fraction < 1 || fraction > 9)
                    return std::nullopt;
                int all = 0;
                // Every fraction digit is checked, even though only the first three are kept.
                if (!digits(20, static_cast<int>(fraction), all))
                    return std::nullopt;
                // Keeps at most three digits as milliseconds and scales shorter fractions up: ".5"
                // gives 5, then 500; ".12345" gives 123.
                digits(20, static_cast<int>(qMin<qsizetype>(fraction, 3)), ms);
                for (qsizetype i = fraction; i < 3; ++i)
                    ms *= 10;
            }
        }
    }
    const QDate date(y, mo, d);
    const QTime time(h, mi, s, ms);
    // An impossible date such as 2023-02-30 yields an invalid QDateTime, not nullopt, so the
    // caller takes it as the answer and does not retry with the pattern.
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time);
}

} // namespace

QDateTime parseStoredDate(const QString& text) {
    // The rows of one read often carry the same few dates (a batch's load date, an open end): a local date and
    // time is costly to make, the last few made are kept.
    struct Made {
        QString text;
        QDateTime date;
    };
    // There are four slots per thread, replaced round-robin, so no locking is needed.
    thread_local Made made[4];
    thread_local int next = 0;
    // An empty text is never looked up, since unused slots hold empty text and would otherwise
    // answer it.
    for (const Made& m : made)
        if (m.text == text && !text.isEmpty())
            return m.date;
    if (const std::optional<QDateTime> plain = parsePlainDate(text)) {
        made[next] = Made{text, *plain};
        next = (next + 1) % 4;
        return *plain;
    }
    // The pattern path trims the text first, so surrounding spaces the plain parser refuses still
    // read. Its results are not kept in the slots.
    static const QRegularExpression re(
        QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})(?:[ T](\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{1,9}))?)?)?$)"));
    auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return QDateTime();
    QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    int ms = 0;
    if (!m.captured(7).isEmpty())
        ms = m.captured(7).left(3).leftJustified(3, u'0').toInt();
    QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time);
}

DeclType declType(const char* decl) {
    DeclType t;
    // A null declaration, as for an expression column, gives adoType 0 with zero size.
    if (!decl)
        return t;
    QString d = QString::fromUtf8(decl).trimmed().toUpper();
    // Captures the one or two numeric arguments: "DECIMAL(10, 2)" gives a1 = 10 and a2 = 2.
    static const QRegularExpression args(QStringLiteral(R"(\(\s*(\d+)\s*(?:,\s*(\d+)\s*)?\))"));
    auto m = args.match(d);
    int a1 = m.hasMatch() ? m.captured(1).toInt() : 0;
    int a2 = m.hasMatch() && !m.captured(2).isEmpty() ? m.captured(2).toInt() : 0;
    bool max = d.contains(u"(MAX)");
    // The base name is the text before '('. Without '(' the whole text is used, and a declaration
    // that starts with '(' falls back to it as well.
    QString base = d.left(d.indexOf(u'(')).trimmed();
    if (base.isEmpty())
        base = d;
    // For a text type, (MAX) picks the long type and size 2147483647. A VAR or NVAR prefix picks
    // the variable type, and anything else picks the fixed one. The size is the first argument or
    // the default, e.g. "NVARCHAR(40)" gives adVarWChar of size 40 and "CHAR" gives adChar of size
    // 1.
    auto text = [&](int fixed, int var, int longType, long defaultSize) {
        t.adoType = max ? longType : (base.startsWith(u"VAR") || base.startsWith(u"NVAR") ? var : fixed);
        t.size = max ? 2147483647L : (a1 ? a1 : defaultSize);
    };
    // Order matters: exact names come before the `contains` tests, so BIGINT is not caught by
    // "INT", and DATE and TIME are not caught by the DATETIME branch.
    if (base == u"BIT" || base == u"BOOLEAN" || base == u"BOOL") {
        t.adoType = ado::adBoolean;
        t.size = 2;
    } else if (base == u"TINYINT") {
        t.adoType = ado::adUnsignedTinyInt;
        t.size = 1;
    } else if (base == u"SMALLINT") {
        t.adoType = ado::adSmallInt;
        t.size = 2;
    } else if (base == u"BIGINT") {
        t.adoType = ado::adBigInt;
        t.size = 8;
    } else if (base.contains(u"INT")) {
        t.adoType = ado::adInteger;
        t.size = 4;
    } else if (base == u"MONEY" || base == u"SMALLMONEY") {
        t.adoType = ado::adCurrency;
        t.size = 8;
        t.precision = 19;
        t.scale = 4;
    } else if (base == u"DECIMAL" || base == u"NUMERIC") {
        t.adoType = ado::adNumeric;
        t.size = 19;
        // Precision defaults to 18, and scale is the second argument or 0.
        t.precision = a1 ? a1 : 18;
        t.scale = a2;
    } else if (base == u"REAL") {
        t.adoType = ado::adSingle;
        t.size = 4;
    } else if (base.contains(u"FLOA") || base.contains(u"DOUB")) {
        t.adoType = ado::adDouble;
        t.size = 8;
    } else if (base == u"DATE") {
        t.adoType = ado::adDBDate;
        t.size = 6;
    } else if (base == u"TIME") {
        t.adoType = ado::adDBTime;
        t.size = 6;
    } else if (base.contains(u"DATE") || base.contains(u"TIME")) {
        t.adoType = ado::adDBTimeStamp;
        t.size = 16;
    } else if (base == u"NTEXT") {
        t.adoType = ado::adLongVarWChar;
        t.size = 1073741823;
    } else if (base == u"TEXT" || base == u"CLOB") {
        t.adoType = ado::adLongVarChar;
        t.size = 2147483647;
    } else if (base.startsWith(u"NCHAR") || base.startsWith(u"NVARCHAR") || base.startsWith(u"NATIONAL")) {
        text(ado::adWChar, ado::adVarWChar, ado::adLongVarWChar, 1);
    } else if (base.contains(u"CHAR")) {
        text(ado::adChar, ado::adVarChar, ado::adLongVarChar, 1);
    } else if (base == u"BINARY") {
        t.adoType = ado::adBinary;
        t.size = a1 ? a1 : 1;
    } else if (base == u"VARBINARY") {
        t.adoType = max ? ado::adLongVarBinary : ado::adVarBinary;
        t.size = max ? 2147483647L : (a1 ? a1 : 1);
    } else if (base == u"BLOB" || base == u"IMAGE") {
        t.adoType = ado::adLongVarBinary;
        t.size = 2147483647;
    } else if (base == u"UNIQUEIDENTIFIER") {
        t.adoType = ado::adGUID;
        t.size = 16;
    }
    // An unrecognised declaration keeps adoType 0.
    return t;
}

bool isTextType(int t) {
    // adGUID counts as text, so typed turns a number stored in a GUID column into a string.
    return t == ado::adChar || t == ado::adVarChar || t == ado::adLongVarChar || t == ado::adWChar ||
           t == ado::adVarWChar || t == ado::adLongVarWChar || t == ado::adGUID;
}

Variant rawValue(sqlite3_stmt* s, int c) {
    // The result follows the storage class of this row's value, not the column's declaration.
    switch (sqlite3_column_type(s, c)) {
    case SQLITE_INTEGER:
        return Variant(static_cast<long long>(sqlite3_column_int64(s, c)));
    case SQLITE_FLOAT:
        return Variant(sqlite3_column_double(s, c));
    case SQLITE_TEXT:
        return Variant(text16(s, c));
    case SQLITE_BLOB: {
        const char* p = static_cast<const char*>(sqlite3_column_blob(s, c));
        return Variant(QByteArray(p, sqlite3_column_bytes(s, c)));
    }
    default:
        return Variant::null();
    }
}

// Null passes through unchanged, and a value whose storage class a case does not expect comes back
// as read.
Variant typed(const Variant& raw, int adoType, int scale) {
    if (raw.isNull())
        return raw;
    const Variant::Type k = raw.type();
    switch (adoType) {
    case ado::adBoolean:
        // Any nonzero integer or double reads as true, matching the 1/0 that bindValue writes.
        if (k == Variant::Type::Integer)
            return Variant(raw.intValue() != 0);
        if (k == Variant::Type::Double)
            return Variant(raw.doubleValue() != 0);
        return raw;
    case ado::adCurrency:
    case ado::adNumeric:
    case ado::adDecimal: {
        // Currency holds only four decimal places, so a numeric or decimal column with a scale
        // above 4 stays a double. For example, integer 7 in DECIMAL(18,6) becomes 7.0.
        if (scale > 4 && adoType != ado::adCurrency)
            return k == Variant::Type::Integer ? Variant(static_cast<double>(raw.intValue())) : raw;
        if (k == Variant::Type::Integer)
            return Variant(Currency::fromScaled(raw.intValue() * Currency::Scale));
        if (k == Variant::Type::Double) {
            // If Currency::fromDouble throws, the stored double is kept as it is.
            try {
                return Variant(Currency::fromDouble(raw.doubleValue()));
            } catch (...) {
                return raw;
            }
        }
        Currency c;
        if (k == Variant::Type::String && Currency::parse(raw.stringValue().trimmed(), c))
            return Variant(c);
        return raw;
    }
    case ado::adSingle:
    case ado::adDouble:
        if (k == Variant::Type::Integer)
            return Variant(static_cast<double>(raw.intValue()));
        return raw;
    case ado::adDBDate:
    case ado::adDBTime:
    case ado::adDBTimeStamp: {
        // Text is parsed as a stored date and numbers as date serials. A value that yields no
        // valid date stays raw.
        QDateTime d;
        if (k == Variant::Type::String)
            d = parseStoredDate(raw.stringValue());
        else if (k == Variant::Type::Double || k == Variant::Type::Integer)
            d = serialToDate(raw.toDouble());
        return d.isValid() ? Variant(d) : raw;
    }
    default:
        if (isTextType(adoType) && (k == Variant::Type::Integer || k == Variant::Type::Double))
            return Variant(raw.toString());
        return raw;
    }
}

// Marker `i` is 1-based, as SQLite numbers parameters.
void bindValue(sqlite3* db, sqlite3_stmt* s, int i, const Variant& v) {
    int rc = SQLITE_OK;
    switch (v.type()) {
    // Empty and Null both bind SQL NULL.
    case Variant::Type::Empty:
    case Variant::Type::Null:
        rc = sqlite3_bind_null(s, i);
        break;
    case Variant::Type::Boolean:
        rc = sqlite3_bind_int(s, i, v.boolValue() ? 1 : 0);
        break;
    case Variant::Type::Integer:
        rc = sqlite3_bind_int64(s, i, v.intValue());
        break;
    case Variant::Type::Double:
        rc = sqlite3_bind_double(s, i, v.doubleValue());
        break;
    case Variant::Type::Currency: {
        Currency c = v.currencyValue();
        // A whole amount binds as an integer, so 12.0000 is stored as 12 and 12.5 as a double.
        // typed reads either one back as currency.
        if (c.scaled() % Currency::Scale == 0)
            rc = sqlite3_bind_int64(s, i, c.scaled() / Currency::Scale);
        else
            rc = sqlite3_bind_double(s, i, c.toDouble());
        break;
    }
    case Variant::Type::Date: {
        const QDateTime& d = v.dateValue();
        // Milliseconds are written only when nonzero, which keeps the text in a form
        // parsePlainDate reads.
        QString f = d.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz") : QStringLiteral("yyyy-MM-dd HH:mm:ss");
        QByteArray b = d.toString(f).toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because `b` is destroyed when this case
        // ends.
        rc = sqlite3_bind_text(s, i, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        break;
    }
    case Variant::Type::String: {
        const QString& t = v.stringValue();
        // The text is checked before it is bound. A refused text raises DbFailure naming marker
        // `i`.
        if (const QString bad = unsafeCharacter(t); !bad.isEmpty())
            throw DbFailure(unsafeParameterError(static_cast<size_t>(i), bad, QStringLiteral("SQLite")));
        QByteArray b = t.toUtf8();
        rc = sqlite3_bind_text(s, i, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        break;
    }
    case Variant::Type::Bytes: {
        QByteArray b = v.toBytes();
        rc = sqlite3_bind_blob(s, i, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        break;
    }
    }
    // Any failed bind raises DbFailure carrying the connection's message for `rc`.
    if (rc != SQLITE_OK)
        SqliteBackend::raise(db, rc);
}
