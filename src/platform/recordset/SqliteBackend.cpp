/*
 * Runs the program's T-SQL against one SQLite file. Each command text goes through
 * SqlServerToSqlite::translate, and prepareNext then prepares its statements one at a time. Where
 * a statement may hold dates, prepareNext rewrites it against column lists that ColumnCache reads
 * from the schema. execute steps the statements under a Deadline progress handler, binds
 * parameters to the first statement only, and turns the first result set into ColumnInfo and rows
 * converted by typed. registerExtensions gives each connection a case-insensitive collation and
 * SQL Server-like functions, and mapError turns SQLite result codes into AdoError numbers and
 * SQLSTATEs.
 */
#include "SqliteBackend.h"

#include "platform/recordset/AdoConstants.h"
#include "platform/recordset/SqlServerToSqlite.h"
#include "platform/util/Clock.h"
#include "platform/util/ProgramFolder.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <map>
#include <mutex>
#include <sqlite3.h>

namespace {
// The source name put on each AdoError this file builds.
const QString Source = QStringLiteral("SQLite");

// Stmt finalizes its statement when it leaves scope, also when fail or bindValue throws in
// between.
struct StmtFinalizer {
    void operator()(sqlite3_stmt* s) const noexcept { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

AdoError makeError(int32_t number, const QString& text, const QString& state, int32_t native) {
    AdoError e;
    e.number = number;
    e.description = text;
    e.sqlState = state;
    e.nativeError = native;
    e.source = Source;
    return e;
}

/// The faults of the file itself: reopening it mends none of them.
bool fileFault(int32_t number) {
    return number == adoerr::FileDamaged || number == adoerr::FileReadOnly || number == adoerr::DiskFull ||
           number == adoerr::FileReadFault || number == adoerr::FileWriteFault || number == adoerr::PermissionDenied;
}

// Message and extended code come from the connection when there is one, else from the bare result
// code. The main file's name is passed on for file errors' texts. It always throws.
[[noreturn]] void fail(sqlite3* db, int rc) {
    QString text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    int code = db ? sqlite3_extended_errcode(db) : rc;
    const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
    throw DbFailure(SqliteBackend::mapError(code, text, file ? QString::fromUtf8(file) : QString()));
}

// Text whose bytes are all below 0x80 is read as Latin-1 without decoding. Any byte at or above
// 0x80 hands the whole value to paths::decodeText.
QString text16(sqlite3_stmt* s, int col) {
    const char* p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
    int n = sqlite3_column_bytes(s, col);
    for (int i = 0; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) >= 0x80)
            return paths::decodeText(QByteArray(p, n));
    return QString::fromLatin1(p, n);
}

// ---- collation and functions -------------------------------------------------------------------

int rtrimmedLength(const char* p, int n) {
    // Only ' ' is trimmed, so tabs and other blanks stay significant.
    while (n > 0 && p[n - 1] == ' ')
        --n;
    return n;
}

/// Letter case and trailing blanks ignored, like SQL Server's default collation.
int collateCi(void*, int n1, const void* v1, int n2, const void* v2) {
    // SQLite passes lengths, not NUL-terminated texts, so every read stays within n1 and n2 bytes.
    const char* a = static_cast<const char*>(v1);
    const char* b = static_cast<const char*>(v2);
    n1 = rtrimmedLength(a, n1);
    n2 = rtrimmedLength(b, n2);
    int n = n1 < n2 ? n1 : n2;
    for (int i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        // At the first non-ASCII byte, the rest of both texts is compared as UTF-8 using Qt's case
        // folding. Before that only A to Z are lowered, so 'Abc  ' and 'aBC' compare equal.
        if (x >= 0x80 || y >= 0x80) {
            QString qa = QString::fromUtf8(a + i, n1 - i), qb = QString::fromUtf8(b + i, n2 - i);
            int c = qa.compare(qb, Qt::CaseInsensitive);
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y + 32);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // With equal prefixes, the shorter text sorts first.
    return n1 == n2 ? 0 : (n1 < n2 ? -1 : 1);
}

// sqlite3_value_text is called before sqlite3_value_bytes, so the count is that of the UTF-8 text.
// A number argument is read as its text form.
QString argText(sqlite3_value* v) {
    const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return QString::fromUtf8(p, sqlite3_value_bytes(v));
}

void resultText(sqlite3_context* ctx, const QString& s) {
    QByteArray b = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since b is freed on return.
    sqlite3_result_text(ctx, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
}

bool anyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    return false;
}

// LEN counts UTF-16 characters without trailing blanks, so LEN('ab  ') is 2. Any null argument
// gives null.
void fnLen(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    QString s = argText(argv[0]);
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == u' ')
        --n;
    sqlite3_result_int64(ctx, n);
}

// getdate is registered without SQLITE_DETERMINISTIC, so each call reads Clock again. The text has
// the stored date form with milliseconds.
void fnGetDate(sqlite3_context* ctx, int, sqlite3_value**) {
    resultText(ctx, Clock::instance().now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
}

void fnSubstring(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    QString s = argText(argv[0]);
    qint64 start = sqlite3_value_int64(argv[1]);
    qint64 len = sqlite3_value_int64(argv[2]);
    if (len < 0)
        return sqlite3_result_error(ctx, "Invalid length parameter passed to the substring function.", -1);
    // SQL Server counts characters before position 1 against the length.
    qint64 end = start + len;
    // SUBSTRING('abcdef', -1, 4) gives end = 3 and start = 1, so the result is 'ab'. A range
    // ending at or before position 1 gives ''.
    if (start < 1)
        start = 1;
    if (end <= start)
        return resultText(ctx, QString());
    resultText(ctx, s.mid(start - 1, end - start));
}

void fnCharIndex(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    QString needle = argText(argv[0]), hay = argText(argv[1]);
    // The search ignores case and starts at the optional third argument, and a start below 1
    // counts as 1. The result is 1-based, and 0 when the needle is missing or empty.
    qint64 start = argc > 2 ? sqlite3_value_int64(argv[2]) : 1;
    if (start < 1)
        start = 1;
    if (needle.isEmpty())
        return sqlite3_result_int64(ctx, 0);
    qsizetype at = hay.indexOf(needle, start - 1, Qt::CaseInsensitive);
    sqlite3_result_int64(ctx, at < 0 ? 0 : at + 1);
}

/// LEFT and RIGHT: `n` characters from one end.
void fnSide(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool left) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    // A negative length is an error. A length beyond the text gives the whole text.
    qint64 n = sqlite3_value_int64(argv[1]);
    if (n < 0)
        return sqlite3_result_error(ctx, "Invalid length parameter passed to the left or right function.", -1);
    QString text = argText(argv[0]);
    resultText(ctx, left ? text.left(n) : text.right(n));
}
void fnLeft(sqlite3_context* c, int n, sqlite3_value** v) {
    fnSide(c, n, v, true);
}
void fnRight(sqlite3_context* c, int n, sqlite3_value** v) {
    fnSide(c, n, v, false);
}

void fnSpace(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    qint64 n = sqlite3_value_int64(argv[0]);
    // SPACE gives at most 8000 blanks, and zero or a negative count gives ''.
    resultText(ctx, n > 0 ? QString(static_cast<qsizetype>(qMin<qint64>(n, 8000)), u' ') : QString());
}

void fnReplicate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    qint64 n = sqlite3_value_int64(argv[1]);
    QString s = argText(argv[0]);
    if (n <= 0 || s.isEmpty())
        return resultText(ctx, QString());
    // The text is repeated just past 8000 characters and then cut. 'ab' with n = 10000 repeats
    // 4001 times, making 8002 characters, of which 8000 are kept.
    resultText(ctx, s.repeated(static_cast<qsizetype>(qMin<qint64>(n, 8000 / s.size() + 1))).left(8000));
}

// Declared ahead because fnDatePart uses it before the date parsing below.
QDateTime dateOf(sqlite3_value* v);

void fnDatePart(sqlite3_context* ctx, int argc, sqlite3_value** argv, int which) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    QDateTime d = dateOf(argv[0]);
    if (!d.isValid())
        return sqlite3_result_error(ctx, "Conversion failed when converting date and/or time from character string.",
                                    -1);
    // which selects the year for 0, the month for 1 and the day for 2.
    sqlite3_result_int(ctx, which == 0 ? d.date().year() : which == 1 ? d.date().month() : d.date().day());
}

void fnYear(sqlite3_context* c, int n, sqlite3_value** v) {
    fnDatePart(c, n, v, 0);
}
void fnMonth(sqlite3_context* c, int n, sqlite3_value** v) {
    fnDatePart(c, n, v, 1);
}
void fnDay(sqlite3_context* c, int n, sqlite3_value** v) {
    fnDatePart(c, n, v, 2);
}

// Accepts 'yyyy-MM-dd', optionally followed by ' ' or 'T' and hh:mm, hh:mm:ss or hh:mm:ss with a
// fraction. Fraction digits past three are cut and fewer are padded, so '.5' is 500 ms. Any other
// form, or an impossible date or time, gives an invalid QDateTime.
QDateTime parseStoredDate(const QString& text) {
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

// Text is read as a stored date and numbers go through serialToDate. Null and blobs give an
// invalid QDateTime.
QDateTime dateOf(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_TEXT:
        return parseStoredDate(argText(v));
    case SQLITE_FLOAT:
    case SQLITE_INTEGER:
        return serialToDate(sqlite3_value_double(v));
    default:
        return QDateTime();
    }
}

// ---- column types ------------------------------------------------------------------------------

struct DeclType {
    // adoType stays 0 when the declared type is missing or matches none of declType's names.
    // Callers take 0 to mean an expression or a type read from the values.
    int adoType = 0;
    long size = 0;
    int precision = 0;
    int scale = 0;
};

// The tests run in order, so exact names come before contains tests: BIGINT before other INT
// names, DATE and TIME before the DATETIME family, NCHAR before CHAR. 'nvarchar(50)' gives
// adVarWChar with size 50. 'varchar(max)' gives adLongVarChar with size 2147483647, and
// 'decimal(10,2)' gives precision 10 and scale 2.
DeclType declType(const char* decl) {
    DeclType t;
    if (!decl)
        return t;
    QString d = QString::fromUtf8(decl).trimmed().toUpper();
    static const QRegularExpression args(QStringLiteral(R"(\(\s*(\d+)\s*(?:,\s*(\d+)\s*)?\))"));
    auto m = args.match(d);
    int a1 = m.hasMatch() ? m.captured(1).toInt() : 0;
    int a2 = m.hasMatch() && !m.captured(2).isEmpty() ? m.captured(2).toInt() : 0;
    bool max = d.contains(u"(MAX)");
    // left(-1) gives the whole text when there is no '('. Only a type starting with '(' leaves
    // base empty.
    QString base = d.left(d.indexOf(u'(')).trimmed();
    if (base.isEmpty())
        base = d;
    auto text = [&](int fixed, int var, int longType, long defaultSize) {
        // A VAR or NVAR prefix picks the variable type, and (MAX) picks the long one. A missing
        // length gives defaultSize.
        t.adoType = max ? longType : (base.startsWith(u"VAR") || base.startsWith(u"NVAR") ? var : fixed);
        t.size = max ? 2147483647L : (a1 ? a1 : defaultSize);
    };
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
    return t;
}

// GUIDs count as text here, so catalog rows report their size and typed turns numbers in such
// columns into strings.
bool isTextType(int t) {
    return t == ado::adChar || t == ado::adVarChar || t == ado::adLongVarChar || t == ado::adWChar ||
           t == ado::adVarWChar || t == ado::adLongVarWChar || t == ado::adGUID;
}

// The storage class of the current row decides the Variant. Integers are read as 64-bit, text goes
// through text16, and blobs are copied.
Variant rawValue(sqlite3_stmt* s, int c) {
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

/// The stored value read as the column's declared type says.
Variant typed(const Variant& raw, int adoType, int scale) {
    // Each case converts only the storage classes it can read. A value it cannot convert comes
    // back as stored.
    if (raw.isNull())
        return raw;
    const Variant::Type k = raw.type();
    switch (adoType) {
    case ado::adBoolean:
        if (k == Variant::Type::Integer)
            return Variant(raw.intValue() != 0);
        if (k == Variant::Type::Double)
            return Variant(raw.doubleValue() != 0);
        return raw;
    case ado::adCurrency:
    case ado::adNumeric:
    case ado::adDecimal: {
        // NUMERIC or DECIMAL with a scale above 4 stays a double, with integers converted, rather
        // than becoming Currency. MONEY always tries Currency.
        if (scale > 4 && adoType != ado::adCurrency)
            return k == Variant::Type::Integer ? Variant(static_cast<double>(raw.intValue())) : raw;
        if (k == Variant::Type::Integer)
            return Variant(Currency::fromScaled(raw.intValue() * Currency::Scale));
        if (k == Variant::Type::Double) {
            // If Currency::fromDouble throws, the double is kept as read.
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
        QDateTime d;
        if (k == Variant::Type::String)
            d = parseStoredDate(raw.stringValue());
        else if (k == Variant::Type::Double || k == Variant::Type::Integer)
            d = serialToDate(raw.toDouble());
        // Text or a number that does not read as a date stays as stored.
        return d.isValid() ? Variant(d) : raw;
    }
    default:
        if (isTextType(adoType) && (k == Variant::Type::Integer || k == Variant::Type::Double))
            return Variant(raw.toString());
        return raw;
    }
}

/// Binds one value; a text that cannot travel safely is refused with a clear error.
void bindValue(sqlite3* db, sqlite3_stmt* s, int i, const Variant& v) {
    int rc = SQLITE_OK;
    switch (v.type()) {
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
        // A scaled value divisible by Currency::Scale has no fraction, so it binds as an integer.
        // Others bind as a double.
        if (c.scaled() % Currency::Scale == 0)
            rc = sqlite3_bind_int64(s, i, c.scaled() / Currency::Scale);
        else
            rc = sqlite3_bind_double(s, i, c.toDouble());
        break;
    }
    case Variant::Type::Date: {
        const QDateTime& d = v.dateValue();
        // Milliseconds are written only when non-zero. Both forms are read back by
        // parseStoredDate.
        QString f = d.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz") : QStringLiteral("yyyy-MM-dd HH:mm:ss");
        QByteArray b = d.toString(f).toUtf8();
        rc = sqlite3_bind_text(s, i, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        break;
    }
    case Variant::Type::String: {
        const QString& t = v.stringValue();
        for (qsizetype k = 0; k < t.size(); ++k) {
            QChar c = t[k];
            // A NUL, or a UTF-16 surrogate without its partner, stops the bind. The error has
            // SQLSTATE 22018 and names the 1-based parameter and position.
            bool bad = c.isNull() || (c.isHighSurrogate() && (k + 1 >= t.size() || !t[k + 1].isLowSurrogate())) ||
                       (c.isLowSurrogate() && (k == 0 || !t[k - 1].isHighSurrogate()));
            if (bad)
                throw DbFailure(makeError(
                    adoerr::MultipleStep,
                    QStringLiteral("The text value of parameter %1 holds %2 at position %3.")
                        .arg(i)
                        .arg(c.isNull() ? QStringLiteral("a NUL character") : QStringLiteral("an invalid character"))
                        .arg(k + 1),
                    QStringLiteral("22018"), 0));
        }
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
    // A bind error goes through fail, so mapError maps it. For example, SQLITE_RANGE becomes
    // CantConvert.
    if (rc != SQLITE_OK)
        fail(db, rc);
}

/// Interrupts a statement that runs past the command time-out.
struct Deadline {
    QElapsedTimer timer;
    qint64 limitMs = 0;
    // SQLite aborts the running statement with SQLITE_INTERRUPT when this returns non-zero, and
    // mapError reports that as a time-out. A limitMs of 0 never interrupts.
    static int check(void* p) {
        auto* d = static_cast<Deadline*>(p);
        return d->limitMs > 0 && d->timer.hasExpired(d->limitMs) ? 1 : 0;
    }
};

/// Reads one integer (a PRAGMA's answer).
long long scalar(sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    // Returns -1 when the text cannot be prepared or gives no row.
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK)
        return -1;
    Stmt stmt(raw);
    return sqlite3_step(stmt.get()) == SQLITE_ROW ? sqlite3_column_int64(stmt.get(), 0) : -1;
}

} // namespace

/// The columns of the file's tables, as the date rewriting asks for them; read again once the schema changes.
class SqliteBackend::ColumnCache {
public:
    // schema_version of main and temp changes with each schema change, and any change empties the
    // cache. The returned function captures this and db, so it must not be used after the cache or
    // the connection is gone.
    SqliteColumns lookup(sqlite3* db) {
        const long long main = scalar(db, "PRAGMA main.schema_version");
        const long long temp = scalar(db, "PRAGMA temp.schema_version");
        if (main != m_main || temp != m_temp) {
            m_tables.clear();
            m_main = main;
            m_temp = temp;
        }
        return [this, db](const QString& table) { return columns(db, table); };
    }

private:
    std::vector<SqliteColumn> columns(sqlite3* db, const QString& table) {
        // Keys are lower-cased, so t and T share an entry. An unknown table gets an empty list,
        // which is cached like any other.
        const QString key = table.toLower();
        auto it = m_tables.find(key);
        if (it != m_tables.end())
            return it->second;
        std::vector<SqliteColumn> out;
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT name, type FROM pragma_table_info(?1)", -1, &raw, nullptr) == SQLITE_OK) {
            Stmt stmt(raw);
            const QByteArray name = table.toUtf8();
            sqlite3_bind_text(stmt.get(), 1, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
            while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
                SqliteColumn c;
                c.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0)));
                const int type = declType(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 1))).adoType;
                // Only DATE and the timestamp family count as date columns, not TIME.
                c.holdsDates = type == ado::adDBDate || type == ado::adDBTimeStamp;
                out.push_back(std::move(c));
            }
        }
        m_tables.emplace(key, out);
        return out;
    }

    long long m_main = -2;
    long long m_temp = -2;
    std::map<QString, std::vector<SqliteColumn>> m_tables;
};

namespace {
/// Prepares the next statement of SQLite text from `tail` on, skipping blanks and comments, and moves `tail`
/// past it. A date the program wrote for SQL Server takes the stored form where the statement puts it into
/// or compares it with a date column: asked of the schema as it is now, after the statements before it ran.
/// Null at the end of the text; `end` must point at a terminating NUL.
Stmt prepareNext(sqlite3* db, const char*& tail, const char* end, SqliteBackend::ColumnCache& columns) {
    while (tail < end) {
        sqlite3_stmt* raw = nullptr;
        const char* from = tail;
        // The length counts the text's terminating NUL: without it SQLite copies the whole rest of the batch
        // for every statement.
        int rc = sqlite3_prepare_v2(db, from, static_cast<int>(end - from) + 1, &raw, &tail);
        Stmt stmt(raw);
        if (rc != SQLITE_OK)
            fail(db, rc);
        // A null statement with SQLITE_OK means the text from `from` held only blanks or comments.
        // tail has already moved past them.
        if (!stmt)
            continue; // blanks or a comment
        const QString text = QString::fromUtf8(from, static_cast<qsizetype>(tail - from));
        // mayHoldDates decides whether the schema lookup and rewrite are needed at all.
        if (!SqlServerToSqlite::mayHoldDates(text))
            return stmt;
        const QString dated = SqlServerToSqlite::datesForDateColumns(text, columns.lookup(db));
        // When the rewrite changes nothing, the first statement is kept. Otherwise the statement
        // is prepared again from the rewritten text, and the first is finalized when stmt leaves
        // scope. tail still points into the caller's text.
        if (dated == text)
            return stmt;
        const QByteArray bytes = dated.toUtf8();
        // The rewritten copy holds this one statement, so no tail is asked for.
        rc = sqlite3_prepare_v2(db, bytes.constData(), static_cast<int>(bytes.size()) + 1, &raw, nullptr);
        Stmt redone(raw);
        if (rc != SQLITE_OK)
            fail(db, rc);
        return redone;
    }
    return nullptr;
}
} // namespace

// Constraint codes are first compared as exact extended codes, so each kind gets its own native
// number. Then the primary code, the low 8 bits, picks the class. SQLITE_IOERR_SHORT_READ has
// primary SQLITE_IOERR and is reported as a read fault.
AdoError SqliteBackend::mapError(int code, const QString& message, const QString& file) {
    const int primary = code & 0xff;
    switch (code) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE:
        return makeError(adoerr::Integrity, message, QStringLiteral("23000"), adoerr::NativeDuplicateKey);
    case SQLITE_CONSTRAINT_FOREIGNKEY:
    case SQLITE_CONSTRAINT_CHECK:
        return makeError(adoerr::Integrity, message, QStringLiteral("23000"), adoerr::NativeReference);
    case SQLITE_CONSTRAINT_NOTNULL:
        return makeError(adoerr::Integrity, message, QStringLiteral("23000"), adoerr::NativeNullNotAllowed);
    default:
        break;
    }
    const QString named =
        file.isEmpty() ? QStringLiteral("The database file") : QStringLiteral("The database file \"%1\"").arg(file);
    switch (primary) {
    case SQLITE_CONSTRAINT:
        return makeError(adoerr::Integrity, message, QStringLiteral("23000"), 0);
    case SQLITE_TOOBIG:
        return makeError(adoerr::DataOverflow, message, QStringLiteral("22001"), adoerr::NativeTruncation);
    case SQLITE_INTERRUPT:
        // An interrupt is reported as the command time-out, and SQLite's own message is replaced.
        return makeError(adoerr::Timeout, QStringLiteral("Query timeout expired"), QStringLiteral("HYT00"), 0);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return makeError(adoerr::Timeout, message, QStringLiteral("HYT00"), adoerr::NativeLockTimeout);
    case SQLITE_MISMATCH:
        return makeError(adoerr::CantConvert, message, QStringLiteral("22018"), adoerr::NativeConversion);
    case SQLITE_RANGE:
        return makeError(adoerr::CantConvert, message, QStringLiteral("22018"), 0);
    // Plain SQLITE_ERROR cases are told apart only by the start or contents of SQLite's message
    // text.
    case SQLITE_ERROR:
        if (message.startsWith(u"no such table") || message.startsWith(u"no such view"))
            return makeError(adoerr::NoSuchObject, message, QStringLiteral("42S02"), adoerr::NativeNoSuchObject);
        if (message.startsWith(u"no such column"))
            return makeError(adoerr::CommandText, message, QStringLiteral("42S22"), adoerr::NativeNoSuchColumn);
        if (message.contains(u"syntax error") || message.startsWith(u"incomplete input") ||
            message.startsWith(u"unrecognized token"))
            return makeError(adoerr::CommandText, message, QStringLiteral("42000"), adoerr::NativeSyntax);
        return makeError(adoerr::CommandText, message, QStringLiteral("42000"), 0);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return makeError(adoerr::FileDamaged, QStringLiteral("%1 is damaged: %2").arg(named, message),
                         QStringLiteral("HY000"), adoerr::NativeDamaged);
    case SQLITE_READONLY:
        return makeError(adoerr::FileReadOnly, QStringLiteral("%1 cannot be written: %2").arg(named, message),
                         QStringLiteral("HY000"), adoerr::NativeReadOnlyDb);
    case SQLITE_FULL:
        return makeError(adoerr::DiskFull, QStringLiteral("%1 has no room left: %2").arg(named, message),
                         QStringLiteral("HY000"), adoerr::NativeNoSpace);
    case SQLITE_IOERR: {
        const bool reading = code == SQLITE_IOERR_READ || code == SQLITE_IOERR_SHORT_READ;
        return makeError(reading ? adoerr::FileReadFault : adoerr::FileWriteFault,
                         QStringLiteral("%1 could not be %2: %3")
                             .arg(named, reading ? QStringLiteral("read") : QStringLiteral("written"), message),
                         QStringLiteral("HY000"), adoerr::NativeIoError);
    }
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return makeError(adoerr::PermissionDenied, QStringLiteral("%1 may not be used so: %2").arg(named, message),
                         QStringLiteral("42000"), adoerr::NativePermission);
    case SQLITE_NOMEM:
        return makeError(adoerr::Unspecified, message, QStringLiteral("HY001"), adoerr::NativeNoMemory);
    case SQLITE_CANTOPEN:
        return makeError(adoerr::Unspecified, message, QStringLiteral("08001"), adoerr::NativeCannotOpenDb);
    default:
        return makeError(adoerr::Unspecified, message, QStringLiteral("HY000"), 0);
    }
}

// sqlite3_close_v2 puts off the real close until all the connection's statements are finalized.
void SqliteBackend::Closer::operator()(sqlite3* db) const noexcept {
    sqlite3_close_v2(db);
}

namespace {
// Statements registered under procedure names for every backend in the process. The mutex guards
// the hash against registration and lookup from different threads.
struct ProcedureStandIns {
    std::mutex lock;
    QHash<QString, QString> statements; ///< by upper-case name
};
ProcedureStandIns& standIns() {
    static ProcedureStandIns s;
    return s;
}
} // namespace

void SqliteBackend::registerProcedure(const QString& name, const QString& statement) {
    ProcedureStandIns& s = standIns();
    std::lock_guard<std::mutex> hold(s.lock);
    // Names are trimmed and upper-cased, so lookups ignore case and surrounding blanks.
    // Registering a name again replaces its statement.
    s.statements.insert(name.trimmed().toUpper(), statement);
}

ExecResult SqliteBackend::callProcedure(const QString& name, const std::vector<Variant>& params) {
    QString statement;
    {
        ProcedureStandIns& s = standIns();
        std::lock_guard<std::mutex> hold(s.lock);
        statement = s.statements.value(name.trimmed().toUpper());
    }
    // An unknown name, or one registered with an empty statement, fails as a missing procedure
    // with native number 2812.
    if (statement.isEmpty())
        throw DbFailure(makeError(adoerr::CommandText,
                                  QStringLiteral("Could not find stored procedure '%1'.").arg(name),
                                  QStringLiteral("42000"), 2812));
    // The statement goes through execute, so it is translated and its markers take params in
    // order.
    return execute(statement, params);
}

SqliteBackend::SqliteBackend() : m_columns(std::make_unique<ColumnCache>()) {}
SqliteBackend::~SqliteBackend() = default;

// getdate is left without SQLITE_DETERMINISTIC because its value changes between calls. charindex
// is registered for both two and three arguments with the same function.
void SqliteBackend::registerExtensions(sqlite3* db) {
    sqlite3_create_collation_v2(db, TextCollation, SQLITE_UTF8, nullptr, collateCi, nullptr);
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(db, "len", 1, flags, nullptr, fnLen, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "getdate", 0, SQLITE_UTF8, nullptr, fnGetDate, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "substring", 3, flags, nullptr, fnSubstring, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "charindex", 2, flags, nullptr, fnCharIndex, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "charindex", 3, flags, nullptr, fnCharIndex, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "sqlserver_left", 2, flags, nullptr, fnLeft, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "sqlserver_right", 2, flags, nullptr, fnRight, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "space", 1, flags, nullptr, fnSpace, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "replicate", 2, flags, nullptr, fnReplicate, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "year", 1, flags, nullptr, fnYear, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "month", 1, flags, nullptr, fnMonth, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "day", 1, flags, nullptr, fnDay, nullptr, nullptr, nullptr);
}

// A local ColumnCache is used, and rows are stepped through but not kept. The first failing
// statement throws, and the statements before it keep their effects.
void SqliteBackend::executeScript(sqlite3* db, const QString& tsql) {
    ColumnCache columns;
    const QByteArray text = SqlServerToSqlite::translate(tsql).toUtf8();
    const char* tail = text.constData();
    while (Stmt stmt = prepareNext(db, tail, text.constData() + text.size(), columns)) {
        int rc;
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE)
            fail(db, rc);
    }
}

void SqliteBackend::open(const ConnectionTarget& target, int loginTimeout, int commandTimeout) {
    const QString path = target.sqlitePath;
    QFileInfo info(path);
    // Checked before SQLite opens the file, so a missing path gets its own message naming the
    // database by base name.
    if (!info.exists() || !info.isFile())
        throw DbFailure(makeError(adoerr::Unspecified,
                                  QStringLiteral("Cannot open database \"%1\": the file \"%2\" does not exist.")
                                      .arg(info.completeBaseName(), path),
                                  QStringLiteral("08001"), adoerr::NativeCannotOpenDb));
    sqlite3* raw = nullptr;
    // Never create: a missing or mistyped database is an error, not a new empty file.
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    // m_db takes the handle even on failure, since sqlite3_open_v2 can return one that still has
    // to be closed.
    m_db.reset(raw);
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
        AdoError e = mapError(rc, message, path);
        // File faults keep mapError's text. Other open failures are reworded as failures to open,
        // with the cannot-open native number.
        if (!fileFault(e.number)) {
            e.description = QStringLiteral("Cannot open database file \"%1\": %2").arg(path, message);
            e.nativeError = adoerr::NativeCannotOpenDb;
        }
        m_db.reset();
        throw DbFailure(e);
    }
    sqlite3_extended_result_codes(m_db.get(), 1);
    registerExtensions(m_db.get());
    // With no command time-out, the login time-out sets both the busy wait and Deadline.
    setCommandTimeout(commandTimeout > 0 ? commandTimeout : loginTimeout);
    m_path = path;
    m_name = info.completeBaseName();
    try {
        // SQLite reads the file lazily, so this first query is what reveals a damaged or
        // non-database file. Foreign keys are switched on per connection.
        execute(QStringLiteral("SELECT count(*) FROM sqlite_master"), {});
        execute(QStringLiteral("PRAGMA foreign_keys = ON"), {});
    } catch (DbFailure& f) {
        // A damaged or unreadable file says so; anything else is a failure to open, as a server's would be.
        for (AdoError& e : f.errors) {
            if (fileFault(e.number))
                continue;
            e.number = adoerr::Unspecified;
            e.description = QStringLiteral("Cannot open database file \"%1\": %2").arg(path, e.description);
        }
        m_db.reset();
        throw;
    }
}

void SqliteBackend::close() noexcept {
    m_db.reset();
}

bool SqliteBackend::isAlive() {
    // The connection counts as alive only while it is open and its file still exists on disk.
    return m_db != nullptr && QFileInfo::exists(m_path);
}

void SqliteBackend::setCommandTimeout(int seconds) {
    m_commandTimeout = seconds;
    if (m_db)
        sqlite3_busy_timeout(m_db.get(), seconds > 0 ? seconds * 1000 : 5000);
}

// Statements run in order. Parameters bind to the first statement only, and its marker count must
// equal the number of values. Only the first statement with result columns fills result.table.
// rowsAffected sums the changes of INSERT, UPDATE, DELETE and REPLACE statements.
ExecResult SqliteBackend::execute(const QString& sql, const std::vector<Variant>& params) {
    sqlite3* db = m_db.get();
    ExecResult result;
    const QByteArray text = SqlServerToSqlite::translate(sql).toUtf8();
    const char* tail = text.constData();
    const char* end = tail + text.size();
    Deadline deadline;
    deadline.limitMs = m_commandTimeout > 0 ? m_commandTimeout * 1000LL : 0;
    deadline.timer.start();
    // SQLite calls Deadline::check every 10000 virtual machine steps. ProgressOff removes the
    // handler on every exit, including throws, because deadline lives in this frame.
    sqlite3_progress_handler(db, 10000, &Deadline::check, &deadline);
    struct ProgressOff {
        sqlite3* db;
        ~ProgressOff() { sqlite3_progress_handler(db, 0, nullptr, nullptr); }
    } off{db};
    bool bound = false;
    int rc = SQLITE_OK;
    while (Stmt stmt = prepareNext(db, tail, end, *m_columns)) {
        if (!params.empty() && !bound) {
            if (sqlite3_bind_parameter_count(stmt.get()) != static_cast<int>(params.size()))
                throw DbFailure(
                    makeError(adoerr::InvalidArgument,
                              QStringLiteral("The statement has %1 parameter markers and %2 values were given.")
                                  .arg(sqlite3_bind_parameter_count(stmt.get()))
                                  .arg(params.size()),
                              QStringLiteral("07002"), 0));
            for (size_t i = 0; i < params.size(); ++i)
                bindValue(db, stmt.get(), static_cast<int>(i + 1), params[i]);
            bound = true;
        }
        const int ncol = sqlite3_column_count(stmt.get());
        // Result sets after the first are stepped through but not kept.
        const bool collect = ncol > 0 && !result.hasRows;
        std::vector<ColumnInfo> cols;
        std::vector<DeclType> decl;
        if (collect) {
            for (int c = 0; c < ncol; ++c) {
                ColumnInfo ci;
                ci.name = QString::fromUtf8(sqlite3_column_name(stmt.get(), c));
                DeclType d = declType(sqlite3_column_decltype(stmt.get(), c));
                ci.adoType = d.adoType;
                ci.definedSize = d.size;
                ci.precision = d.precision;
                ci.scale = d.scale;
                if (const char* t = sqlite3_column_table_name(stmt.get(), c))
                    ci.baseTable = QString::fromUtf8(t);
                if (const char* o = sqlite3_column_origin_name(stmt.get(), c))
                    ci.baseColumn = QString::fromUtf8(o);
                cols.push_back(ci);
                decl.push_back(d);
            }
        }
        // The difference in total changes before and after stepping gives the rows changed while
        // this statement ran.
        const sqlite3_int64 before = sqlite3_total_changes64(db);
        std::vector<std::vector<Variant>> rows;
        for (;;) {
            rc = sqlite3_step(stmt.get());
            if (rc == SQLITE_DONE)
                break;
            if (rc != SQLITE_ROW)
                fail(db, rc);
            if (!collect)
                continue;
            std::vector<Variant> row;
            row.reserve(ncol);
            for (int c = 0; c < ncol; ++c)
                row.push_back(rawValue(stmt.get(), c));
            rows.push_back(std::move(row));
        }
        // Only write statements without result columns are counted, and only when their text
        // starts with one of the four words. CREATE, BEGIN and the like leave rowsAffected as it
        // is. rowsAffected below 0 counts as 0 before the first sum.
        if (ncol == 0 && !sqlite3_stmt_readonly(stmt.get())) {
            const sqlite3_int64 changed = sqlite3_total_changes64(db) - before;
            QByteArray head = QByteArray(sqlite3_sql(stmt.get())).trimmed().left(7).toUpper();
            if (head.startsWith("INSERT") || head.startsWith("UPDATE") || head.startsWith("DELETE") ||
                head.startsWith("REPLACE"))
                result.rowsAffected = (result.rowsAffected < 0 ? 0 : result.rowsAffected) + static_cast<long>(changed);
        }
        if (collect) {
            for (int c = 0; c < ncol; ++c) {
                ColumnInfo& ci = cols[c];
                // adoType 0 means declType did not recognize the column, as for expressions and
                // untyped columns.
                if (ci.adoType == 0) {
                    // An expression: its type is what its values are.
                    int storage = SQLITE_NULL;
                    bool wide = false, allDates = true, anyText = false;
                    for (const auto& r : rows) {
                        const Variant& v = r[c];
                        if (v.isNull())
                            continue;
                        if (v.type() == Variant::Type::Integer) {
                            // One value outside the 32-bit range widens the whole column to
                            // BIGINT.
                            if (v.intValue() > INT32_MAX || v.intValue() < INT32_MIN)
                                wide = true;
                            if (storage == SQLITE_NULL)
                                storage = SQLITE_INTEGER;
                        } else if (v.type() == Variant::Type::Double) {
                            // A double after integers makes the column FLOAT. A text or blob value
                            // overrides what came before it, so the last of these decides.
                            if (storage == SQLITE_NULL || storage == SQLITE_INTEGER)
                                storage = SQLITE_FLOAT;
                        } else if (v.type() == Variant::Type::String) {
                            anyText = true;
                            storage = SQLITE_TEXT;
                            // A text column becomes a timestamp only when every non-null text
                            // parses as a stored date at least 19 characters long, that is, with
                            // seconds. A bare 'yyyy-MM-dd' stays text.
                            if (!parseStoredDate(v.stringValue()).isValid() || v.stringValue().size() < 19)
                                allDates = false;
                        } else if (v.type() == Variant::Type::Bytes) {
                            storage = SQLITE_BLOB;
                        }
                    }
                    if (storage == SQLITE_INTEGER) {
                        ci.adoType = wide ? ado::adBigInt : ado::adInteger;
                        ci.definedSize = wide ? 8 : 4;
                    } else if (storage == SQLITE_FLOAT) {
                        ci.adoType = ado::adDouble;
                        ci.definedSize = 8;
                    } else if (storage == SQLITE_BLOB) {
                        ci.adoType = ado::adLongVarBinary;
                        ci.definedSize = 2147483647;
                    } else if (anyText && allDates) {
                        ci.adoType = ado::adDBTimeStamp;
                        ci.definedSize = 16;
                    } else {
                        // The defined size is the longest text in UTF-16 characters, and at least
                        // 1 even when every value is null.
                        ci.adoType = ado::adVarWChar;
                        long longest = 0;
                        for (const auto& r : rows)
                            if (r[c].type() == Variant::Type::String)
                                longest = qMax<long>(longest, r[c].stringValue().size());
                        ci.definedSize = qMax<long>(longest, 1);
                    }
                    for (auto& r : rows)
                        r[c] = typed(r[c], ci.adoType, 0);
                } else {
                    for (auto& r : rows)
                        r[c] = typed(r[c], ci.adoType, ci.scale);
                }
            }
            result.hasRows = true;
            result.table.columns = std::move(cols);
            result.table.rows = std::move(rows);
        }
    }
    return result;
}

// Only the first statement of the translated text is prepared, then run once for each row. An
// empty text returns 0. A row of the wrong width throws when it is reached, after the rows before
// it have run.
long SqliteBackend::executeMany(const QString& sql, const std::vector<std::vector<Variant>>& rows) {
    sqlite3* db = m_db.get();
    const QByteArray text = SqlServerToSqlite::translate(sql).toUtf8();
    const char* tail = text.constData();
    Stmt stmt = prepareNext(db, tail, tail + text.size(), *m_columns);
    if (!stmt)
        return 0;
    int rc = SQLITE_OK;
    long affected = 0;
    const int count = sqlite3_bind_parameter_count(stmt.get());
    for (const auto& row : rows) {
        if (static_cast<int>(row.size()) != count)
            throw DbFailure(makeError(adoerr::InvalidArgument,
                                      QStringLiteral("The statement has %1 parameter markers and %2 values were given.")
                                          .arg(count)
                                          .arg(row.size()),
                                      QStringLiteral("07002"), 0));
        // Each row binds every marker, so nothing from the row before remains after the reset.
        sqlite3_reset(stmt.get());
        for (size_t i = 0; i < row.size(); ++i)
            bindValue(db, stmt.get(), static_cast<int>(i + 1), row[i]);
        const sqlite3_int64 before = sqlite3_total_changes64(db);
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE)
            fail(db, rc);
        affected += static_cast<long>(sqlite3_total_changes64(db) - before);
    }
    return affected;
}

void SqliteBackend::beginTrans() {
    execute(QStringLiteral("BEGIN"), {});
}
void SqliteBackend::commitTrans() {
    execute(QStringLiteral("COMMIT"), {});
}
void SqliteBackend::rollbackTrans() {
    execute(QStringLiteral("ROLLBACK"), {});
}

// Catalog and schema are ignored. LIKE with '\' as escape makes '_' literal, so only names
// starting with "sqlite_" are left out. Table and type filters ignore case, and each row puts the
// database's base name first.
ResultTable SqliteBackend::tables(const QString&, const QString&, const QString& table, const QString& type) {
    ExecResult r =
        execute(QStringLiteral("SELECT name, type FROM sqlite_master WHERE type IN ('table','view') AND name "
                               "NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"),
                {});
    ResultTable out;
    out.columns = tablesSchemaColumns();
    for (const auto& row : r.table.rows) {
        QString name = row[0].toString();
        QString kind = row[1].toString() == u"view" ? QStringLiteral("VIEW") : QStringLiteral("TABLE");
        if (!table.isEmpty() && name.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        if (!type.isEmpty() && kind.compare(type, Qt::CaseInsensitive) != 0)
            continue;
        out.rows.push_back({Variant(m_name), Variant::null(), Variant(name), Variant(kind), Variant::null(),
                            Variant::null(), Variant::null(), Variant::null(), Variant::null()});
    }
    return out;
}

ResultTable SqliteBackend::columns(const QString&, const QString&, const QString& table, const QString& column) {
    ResultTable names = tables(QString(), QString(), table, QString());
    ResultTable out;
    out.columns = columnsSchemaColumns();
    for (const auto& t : names.rows) {
        QString tname = t[2].toString();
        ExecResult info =
            execute(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, cid FROM pragma_table_info(?)"),
                    {Variant(tname)});
        for (const auto& c : info.table.rows) {
            QString cname = c[0].toString();
            if (!column.isEmpty() && cname.compare(column, Qt::CaseInsensitive) != 0)
                continue;
            DeclType d = declType(c[1].toString().toUtf8().constData());
            bool text = isTextType(d.adoType);
            out.rows.push_back({Variant(m_name), Variant::null(), Variant(tname), Variant(cname),
                                Variant(static_cast<long long>(c[4].toInt64() + 1)), Variant(!c[3].isNull()), c[3],
                                Variant(c[2].toInt64() == 0), Variant(d.adoType ? d.adoType : ado::adVarWChar),
                                text ? Variant(static_cast<long long>(d.size)) : Variant::null(),
                                d.precision ? Variant(d.precision) : Variant::null(),
                                d.precision ? Variant(d.scale) : Variant::null()});
        }
    }
    return out;
}

std::vector<QString> SqliteBackend::primaryKey(const QString& table) {
    // pk is each key column's 1-based place in the key, so ordering by it keeps a compound key's
    // order. A table without a key gives an empty list.
    ExecResult info =
        execute(QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk"), {Variant(table)});
    std::vector<QString> keys;
    for (const auto& r : info.table.rows)
        keys.push_back(r[0].toString());
    return keys;
}

QString SqliteBackend::currentDatabase() {
    return m_name;
}

void SqliteBackend::useDatabase(const QString& name) {
    QString n = name.trimmed();
    // Naming this database by base name (in any case) or by its full path, or giving a blank name,
    // does nothing. Any other name fails, because the connection is one file.
    if (n.isEmpty() || n.compare(m_name, Qt::CaseInsensitive) == 0 || n == m_path)
        return;
    throw DbFailure(makeError(
        adoerr::Unspecified,
        QStringLiteral("Cannot switch to database \"%1\": this connection is the SQLite file \"%2\".").arg(n, m_path),
        QStringLiteral("08004"), adoerr::NativeCannotOpenDb));
}

void SqliteBackend::setIsolationLevel(long) {}

// Inner double quotes are doubled, the same quoting tokenize gives bracketed names.
QString SqliteBackend::quoteName(const QString& name) const {
    QString n = name;
    n.replace(u'"', QStringLiteral("\"\""));
    return u'"' + n + u'"';
}
