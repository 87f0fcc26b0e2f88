/*
 * Adds to a SQLite connection a collation that ignores letter case and trailing blanks, plus
 * scalar functions that give SQL Server's results for its string and date functions. Each function
 * reads its text arguments as UTF-8 through argText and answers through resultText or
 * sqlite3_result_*. Every function that takes arguments returns NULL as soon as any argument is
 * NULL. Dates come in as stored text or as serial numbers through dateOf.
 * registerSqlServerFunctions has to run on a connection before any statement using these names is
 * prepared there, because SQLite resolves function names at prepare time.
 */
#include "SqlServerFunctions.h"

#include "platform/recordset/sqlite/SqliteTypes.h"
#include "platform/util/Clock.h"
#include "platform/util/Variant.h"

#include <QDateTime>
#include <QString>
#include <sqlite3.h>

namespace {

// Only spaces are trimmed, not tabs or other blanks. So "ab  " with n 4 gives 2.
int rtrimmedLength(const char* p, int n) {
    while (n > 0 && p[n - 1] == ' ')
        --n;
    return n;
}

/// Letter case and trailing blanks ignored, like SQL Server's default collation.
int collateCi(void*, int n1, const void* v1, int n2, const void* v2) {
    // Both strings are compared after dropping their trailing spaces. For example, "abc  " and
    // "ABC" both count as length 3 and compare equal.
    const char* a = static_cast<const char*>(v1);
    const char* b = static_cast<const char*>(v2);
    n1 = rtrimmedLength(a, n1);
    n2 = rtrimmedLength(b, n2);
    int n = n1 < n2 ? n1 : n2;
    for (int i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        // At the first position where either byte is non-ASCII, the rest of both strings is
        // compared as Unicode by QString, case-insensitively. Before that point a byte-wise ASCII
        // fold is enough.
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
    // When one trimmed string is a prefix of the other, the shorter one sorts first.
    return n1 == n2 ? 0 : (n1 < n2 ? -1 : 1);
}

QString argText(sqlite3_value* v) {
    const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return QString::fromUtf8(p, sqlite3_value_bytes(v));
}

void resultText(sqlite3_context* ctx, const QString& s) {
    QByteArray b = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because the QByteArray is
    // destroyed when this returns.
    sqlite3_result_text(ctx, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
}

bool anyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    return false;
}

// Trailing spaces are not counted but leading ones are, so LEN('  ab  ') is 4. The count is in
// UTF-16 code units of the QString.
void fnLen(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    QString s = argText(argv[0]);
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == u' ')
        --n;
    sqlite3_result_int64(ctx, n);
}

// The time comes from Clock::instance(), not straight from the system, and is handed back as text
// in the stored date form.
void fnGetDate(sqlite3_context* ctx, int, sqlite3_value**) {
    resultText(ctx, Clock::instance().now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
}

// SUBSTRING(s, start, len) with 1-based start. For example, SUBSTRING('abcdef', 0, 3) gives end 3
// and start raised to 1, so mid(0, 2) returns "ab". A negative length is an error, and a window
// ending at or before position 1 yields an empty string.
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
    if (start < 1)
        start = 1;
    if (end <= start)
        return resultText(ctx, QString());
    resultText(ctx, s.mid(start - 1, end - start));
}

void fnCharIndex(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    QString needle = argText(argv[0]), any = argText(argv[1]);
    // The two-argument form searches from position 1. A start below 1 is treated as 1.
    qint64 start = argc > 2 ? sqlite3_value_int64(argv[2]) : 1;
    if (start < 1)
        start = 1;
    // An empty needle answers 0, which means not found.
    if (needle.isEmpty())
        return sqlite3_result_int64(ctx, 0);
    // Case is ignored in the search. The 0-based index becomes 1-based, and a miss becomes 0. For
    // example, CHARINDEX('c', 'abc') is 3.
    qsizetype at = any.indexOf(needle, start - 1, Qt::CaseInsensitive);
    sqlite3_result_int64(ctx, at < 0 ? 0 : at + 1);
}

/// LEFT and RIGHT: `n` characters from one end.
void fnSide(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool left) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    // A negative count is an error. A count beyond the text's length returns the whole text.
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
    // SPACE of zero or a negative count is an empty string, and the count is capped at 8000
    // spaces.
    resultText(ctx, n > 0 ? QString(static_cast<qsizetype>(qMin<qint64>(n, 8000)), u' ') : QString());
}

void fnReplicate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    qint64 n = sqlite3_value_int64(argv[1]);
    QString s = argText(argv[0]);
    if (n <= 0 || s.isEmpty())
        return resultText(ctx, QString());
    // Repeating is limited to just past 8000 characters and then cut to 8000. For example, 'abc'
    // repeated 5000 times is built as 2667 copies (8001 characters) and returned as the first
    // 8000.
    resultText(ctx, s.repeated(static_cast<qsizetype>(qMin<qint64>(n, 8000 / s.size() + 1))).left(8000));
}

// Text is read in the stored date form, and integers or reals as serial dates. A blob gives an
// invalid date, which the caller reports as a conversion error.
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

// `which` selects the part: 0 gives the year, 1 the month, any other value the day.
void fnDatePart(sqlite3_context* ctx, int argc, sqlite3_value** argv, int which) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    QDateTime d = dateOf(argv[0]);
    if (!d.isValid())
        return sqlite3_result_error(ctx, "Conversion failed when converting date and/or time from character string.",
                                    -1);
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

} // namespace

void registerSqlServerFunctions(sqlite3* db) {
    // The collation and every function below are registered for UTF-8 only, matching how argText
    // reads the values.
    sqlite3_create_collation_v2(db, SqlServerCollation, SQLITE_UTF8, nullptr, collateCi, nullptr);
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(db, "len", 1, flags, nullptr, fnLen, nullptr, nullptr, nullptr);
    // GETDATE is registered without SQLITE_DETERMINISTIC because its result changes from call to
    // call, so SQLite must not reuse one value for several calls in a statement.
    sqlite3_create_function_v2(db, "getdate", 0, SQLITE_UTF8, nullptr, fnGetDate, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "substring", 3, flags, nullptr, fnSubstring, nullptr, nullptr, nullptr);
    // CHARINDEX is registered once for two arguments and once for three, and both go to
    // fnCharIndex, which checks argc.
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
