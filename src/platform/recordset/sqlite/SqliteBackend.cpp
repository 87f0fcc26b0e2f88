/*
 * Runs the program's T-SQL against an existing SQLite file as an ADO-style backend. Every entry
 * point first translates the text with TsqlToSqliteAndMySql::toSqlite. prepareNext then prepares
 * it statement by statement, rewriting dates for date columns with the help of ColumnCache, whose
 * column lists are dropped whenever the schema version changes. run steps each statement under a
 * Deadline progress handler, gathers the first result's rows and infers types for untyped columns.
 * SqliteRows does the same one row at a time. Failures are mapped by mapError into AdoError values
 * and thrown as DbFailure. open must succeed before any other call, because the others use m_db as
 * set there.
 */
#include "SqliteBackend.h"

#include "platform/recordset/AdoConstants.h"
#include "platform/recordset/TsqlToSqliteAndMySql.h"
#include "platform/recordset/sqlite/SqlServerFunctions.h"
#include "platform/recordset/sqlite/SqliteTypes.h"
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
// Stamped as the source of every AdoError built here.
const QString Source = QStringLiteral("SQLite");

// Wrapping raw statements in Stmt finalizes them on every exit, including the throw from raise.
struct StmtFinalizer {
    void operator()(sqlite3_stmt* s) const noexcept { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

/// The faults of the file itself: reopening it mends none of them.
bool fileFault(int32_t number) {
    // open leaves errors with these numbers as they are, and rewrites any other failure as one to
    // open the database.
    return number == adoerr::FileDamaged || number == adoerr::FileReadOnly || number == adoerr::DiskFull ||
           number == adoerr::FileReadFault || number == adoerr::FileWriteFault || number == adoerr::PermissionDenied;
}

/// Interrupts a statement that runs past the command time-out.
struct Deadline {
    QElapsedTimer timer;
    qint64 limitMs = 0;
    // This is used as the progress handler. A nonzero return makes SQLite abort the statement with
    // SQLITE_INTERRUPT, which mapError reports as a query timeout. A limit of 0 never interrupts.
    static int check(void* p) {
        auto* d = static_cast<Deadline*>(p);
        return d->limitMs > 0 && d->timer.hasExpired(d->limitMs) ? 1 : 0;
    }
};

/// Reads one integer (a PRAGMA's answer).
long long scalar(sqlite3* db, const char* sql) {
    // Answers -1 when the statement cannot be prepared or yields no row.
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK)
        return -1;
    Stmt stmt(raw);
    return sqlite3_step(stmt.get()) == SQLITE_ROW ? sqlite3_column_int64(stmt.get(), 0) : -1;
}

} // namespace

AdoError SqliteBackend::error(int32_t number, const QString& text, const QString& state, int32_t native) {
    AdoError e;
    e.number = number;
    e.description = text;
    e.sqlState = state;
    e.nativeError = native;
    e.source = Source;
    return e;
}

void SqliteBackend::raise(sqlite3* db, int rc) {
    // With a connection it uses that connection's last message, its extended code and the main
    // file's name. Without one it uses SQLite's generic text for rc. It always throws.
    QString text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    int code = db ? sqlite3_extended_errcode(db) : rc;
    const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
    throw DbFailure(mapError(code, text, file ? QString::fromUtf8(file) : QString()));
}

/// The columns of the file's tables, as the date rewriting asks for them; read again once the schema changes.
class SqliteBackend::ColumnCache {
public:
    SqliteColumns lookup(sqlite3* db) {
        // Both the main and the temp schema are watched, because a temp table can shadow a main
        // table of the same name.
        const long long main = scalar(db, "PRAGMA main.schema_version");
        const long long temp = scalar(db, "PRAGMA temp.schema_version");
        if (main != m_main || temp != m_temp) {
            m_tables.clear();
            m_main = main;
            m_temp = temp;
        }
        // The returned callable holds `this` and `db`, so it must not be used after the cache or
        // the connection is gone.
        return [this, db](const QString& table) { return columns(db, table); };
    }

private:
    std::vector<SqliteColumn> columns(sqlite3* db, const QString& table) {
        // The key is lower-cased, so "Orders" and "orders" share one entry. An unknown table, or a
        // failed prepare, caches an empty list until the schema version changes.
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
                // A column holds dates when its declared type maps to adDBDate or adDBTimeStamp.
                // Timestamps count as dates too.
                const int type = declType(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 1))).adoType;
                c.holdsDates = type == ado::adDBDate || type == ado::adDBTimeStamp;
                out.push_back(std::move(c));
            }
        }
        m_tables.emplace(key, out);
        return out;
    }

    // These start at -2, which differs from scalar's failure value of -1.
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
        // The raw statement is wrapped before the error check so that it is finalized even when
        // raise throws.
        Stmt stmt(raw);
        if (rc != SQLITE_OK)
            SqliteBackend::raise(db, rc);
        if (!stmt)
            continue; // blanks or a comment
        // This is the text of just this statement: `tail` now points past it.
        const QString text = QString::fromUtf8(from, static_cast<qsizetype>(tail - from));
        // Statements that cannot hold a date skip the schema lookup entirely.
        if (!TsqlToSqliteAndMySql::mayHoldDates(text))
            return stmt;
        const QString dated = TsqlToSqliteAndMySql::datesForDateColumns(text, columns.lookup(db));
        if (dated == text)
            return stmt;
        const QByteArray bytes = dated.toUtf8();
        // The rewritten statement is prepared on its own. `tail` still points past the original
        // text, so the rest of the batch continues from there.
        rc = sqlite3_prepare_v2(db, bytes.constData(), static_cast<int>(bytes.size()) + 1, &raw, nullptr);
        Stmt redone(raw);
        if (rc != SQLITE_OK)
            SqliteBackend::raise(db, rc);
        return redone;
    }
    // Reached when only blanks or comments remain.
    return nullptr;
}
} // namespace

AdoError SqliteBackend::mapError(int code, const QString& message, const QString& file) {
    // Extended codes carry their primary code in the low 8 bits, so, for example,
    // SQLITE_IOERR_READ falls under SQLITE_IOERR below.
    const int primary = code & 0xff;
    // Exact extended codes are tested first, so each kind of constraint failure gets its own
    // native error. All other codes fall through to the primary-code switch.
    switch (code) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE:
        return SqliteBackend::error(adoerr::Integrity, message, QStringLiteral("23000"), adoerr::NativeDuplicateKey);
    case SQLITE_CONSTRAINT_FOREIGNKEY:
    case SQLITE_CONSTRAINT_CHECK:
        return SqliteBackend::error(adoerr::Integrity, message, QStringLiteral("23000"), adoerr::NativeReference);
    case SQLITE_CONSTRAINT_NOTNULL:
        return SqliteBackend::error(adoerr::Integrity, message, QStringLiteral("23000"), adoerr::NativeNullNotAllowed);
    default:
        break;
    }
    const QString named =
        file.isEmpty() ? QStringLiteral("The database file") : QStringLiteral("The database file \"%1\"").arg(file);
    switch (primary) {
    case SQLITE_CONSTRAINT:
        return SqliteBackend::error(adoerr::Integrity, message, QStringLiteral("23000"), 0);
    case SQLITE_TOOBIG:
        return SqliteBackend::error(adoerr::DataOverflow, message, QStringLiteral("22001"), adoerr::NativeTruncation);
    // An interrupt only comes from the Deadline handler here, so it is reported with a timeout
    // text rather than SQLite's message.
    case SQLITE_INTERRUPT:
        return SqliteBackend::error(adoerr::Timeout, QStringLiteral("Query timeout expired"), QStringLiteral("HYT00"),
                                    0);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        // Busy and locked are reported once the busy time-out set in setCommandTimeout has run
        // out.
        return SqliteBackend::error(adoerr::Timeout, message, QStringLiteral("HYT00"), adoerr::NativeLockTimeout);
    case SQLITE_MISMATCH:
        return SqliteBackend::error(adoerr::CantConvert, message, QStringLiteral("22018"), adoerr::NativeConversion);
    case SQLITE_RANGE:
        return SqliteBackend::error(adoerr::CantConvert, message, QStringLiteral("22018"), 0);
    case SQLITE_ERROR:
        // SQLITE_ERROR covers many faults, so the message's wording decides between a missing
        // object, a missing column, a syntax error and a general command error.
        if (message.startsWith(u"no such table") || message.startsWith(u"no such view"))
            return SqliteBackend::error(adoerr::NoSuchObject, message, QStringLiteral("42S02"),
                                        adoerr::NativeNoSuchObject);
        if (message.startsWith(u"no such column"))
            return SqliteBackend::error(adoerr::CommandText, message, QStringLiteral("42S22"),
                                        adoerr::NativeNoSuchColumn);
        if (message.contains(u"syntax error") || message.startsWith(u"incomplete input") ||
            message.startsWith(u"unrecognized token"))
            return SqliteBackend::error(adoerr::CommandText, message, QStringLiteral("42000"), adoerr::NativeSyntax);
        return SqliteBackend::error(adoerr::CommandText, message, QStringLiteral("42000"), 0);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return SqliteBackend::error(adoerr::FileDamaged, QStringLiteral("%1 is damaged: %2").arg(named, message),
                                    QStringLiteral("HY000"), adoerr::NativeDamaged);
    case SQLITE_READONLY:
        return SqliteBackend::error(adoerr::FileReadOnly,
                                    QStringLiteral("%1 cannot be written: %2").arg(named, message),
                                    QStringLiteral("HY000"), adoerr::NativeReadOnlyDb);
    case SQLITE_FULL:
        return SqliteBackend::error(adoerr::DiskFull, QStringLiteral("%1 has no room left: %2").arg(named, message),
                                    QStringLiteral("HY000"), adoerr::NativeNoSpace);
    case SQLITE_IOERR: {
        // Only read faults count as reading. Every other I/O error, such as a failed sync or lock,
        // is reported as a write fault.
        const bool reading = code == SQLITE_IOERR_READ || code == SQLITE_IOERR_SHORT_READ;
        return SqliteBackend::error(
            reading ? adoerr::FileReadFault : adoerr::FileWriteFault,
            QStringLiteral("%1 could not be %2: %3")
                .arg(named, reading ? QStringLiteral("read") : QStringLiteral("written"), message),
            QStringLiteral("HY000"), adoerr::NativeIoError);
    }
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return SqliteBackend::error(adoerr::PermissionDenied,
                                    QStringLiteral("%1 may not be used so: %2").arg(named, message),
                                    QStringLiteral("42000"), adoerr::NativePermission);
    case SQLITE_NOMEM:
        return SqliteBackend::error(adoerr::Unspecified, message, QStringLiteral("HY001"), adoerr::NativeNoMemory);
    case SQLITE_CANTOPEN:
        return SqliteBackend::error(adoerr::Unspecified, message, QStringLiteral("08001"), adoerr::NativeCannotOpenDb);
    default:
        return SqliteBackend::error(adoerr::Unspecified, message, QStringLiteral("HY000"), 0);
    }
}

void SqliteBackend::Closer::operator()(sqlite3* db) const noexcept {
    // close_v2 is used so that closing is deferred, not refused, while statements of this
    // connection are still open.
    sqlite3_close_v2(db);
}

namespace {
/// A result column as the recordset describes it: its name, the type its declaration gives, and the table
/// column it comes from.
ColumnInfo describeColumn(sqlite3_stmt* stmt, int c, const DeclType& d) {
    ColumnInfo ci;
    ci.name = QString::fromUtf8(sqlite3_column_name(stmt, c));
    ci.adoType = d.adoType;
    ci.definedSize = d.size;
    ci.precision = d.precision;
    ci.scale = d.scale;
    // The base table and column are null for an expression, so they stay empty then.
    if (const char* t = sqlite3_column_table_name(stmt, c))
        ci.baseTable = QString::fromUtf8(t);
    if (const char* o = sqlite3_column_origin_name(stmt, c))
        ci.baseColumn = QString::fromUtf8(o);
    return ci;
}

// There is one registry for the whole process, shared by every backend and guarded by `lock`.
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
    // The name is trimmed and upper-cased, so lookups ignore case and surrounding blanks. A later
    // registration of the same name replaces the earlier one.
    s.statements.insert(name.trimmed().toUpper(), statement);
}

ExecResult SqliteBackend::callProcedure(const QString& name, const std::vector<Variant>& params) {
    QString statement;
    {
        ProcedureStandIns& s = standIns();
        std::lock_guard<std::mutex> hold(s.lock);
        // The statement is copied under the lock and run after releasing it, so a long procedure
        // does not block other callers.
        statement = s.statements.value(name.trimmed().toUpper());
    }
    // An unknown name, or a name registered with an empty statement, fails here.
    if (statement.isEmpty())
        throw DbFailure(SqliteBackend::error(adoerr::CommandText,
                                             QStringLiteral("Could not find stored procedure '%1'.").arg(name),
                                             QStringLiteral("42000"), 2812));
    return execute(statement, params);
}

SqliteBackend::SqliteBackend() : m_columns(std::make_unique<ColumnCache>()) {}
SqliteBackend::~SqliteBackend() = default;

void SqliteBackend::registerExtensions(sqlite3* db) {
    registerSqlServerFunctions(db);
}

void SqliteBackend::executeScript(sqlite3* db, const QString& tsql) {
    // A fresh cache is used instead of m_columns, so this works on a connection the backend does
    // not own. Rows are stepped and discarded. Statements that ran before a failing one stay
    // applied, because no transaction is opened here.
    ColumnCache columns;
    const QByteArray text = TsqlToSqliteAndMySql::toSqlite(tsql).toUtf8();
    const char* tail = text.constData();
    while (Stmt stmt = prepareNext(db, tail, text.constData() + text.size(), columns)) {
        int rc;
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE)
            SqliteBackend::raise(db, rc);
    }
}

void SqliteBackend::open(const ConnectionTarget& target, int loginTimeout, int commandTimeout) {
    const QString path = target.sqlitePath;
    QFileInfo info(path);
    // The file is checked first because the open below never creates one, and this gives a clearer
    // message for a missing path.
    if (!info.exists() || !info.isFile())
        throw DbFailure(
            SqliteBackend::error(adoerr::Unspecified,
                                 QStringLiteral("Cannot open database \"%1\": the file \"%2\" does not exist.")
                                     .arg(info.completeBaseName(), path),
                                 QStringLiteral("08001"), adoerr::NativeCannotOpenDb));
    sqlite3* raw = nullptr;
    // Never create: a missing or mistyped database is an error, not a new empty file.
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    // m_db takes the handle even on failure, since SQLite may return a handle along with the error
    // and that handle must still be closed.
    m_db.reset(raw);
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
        AdoError e = mapError(rc, message, path);
        if (!fileFault(e.number)) {
            e.description = QStringLiteral("Cannot open database file \"%1\": %2").arg(path, message);
            e.nativeError = adoerr::NativeCannotOpenDb;
        }
        m_db.reset();
        throw DbFailure(e);
    }
    // Extended codes let mapError tell primary key, foreign key and not-null failures apart.
    sqlite3_extended_result_codes(m_db.get(), 1);
    registerExtensions(m_db.get());
    // Without a command time-out, the login time-out bounds the wait for locks.
    setCommandTimeout(commandTimeout > 0 ? commandTimeout : loginTimeout);
    m_path = path;
    m_name = info.completeBaseName();
    try {
        // SQLite opens files lazily, so this query forces the file to be read now. A damaged file
        // or one that is not a database then fails in open instead of on first use.
        execute(QStringLiteral("SELECT count(*) FROM sqlite_master"), {});
        // SQLite enforces foreign keys only when asked, and only per connection, so each open
        // turns them on.
        execute(QStringLiteral("PRAGMA foreign_keys = ON"), {});
    } catch (DbFailure& f) {
        // A damaged or unreadable file says so; anything else is a failure to open, as a server's would be.
        for (AdoError& e : f.errors) {
            if (fileFault(e.number))
                continue;
            e.number = adoerr::Unspecified;
            e.description = QStringLiteral("Cannot open database file \"%1\": %2").arg(path, e.description);
        }
        // The connection is dropped, so a failed open leaves the backend closed.
        m_db.reset();
        throw;
    }
}

void SqliteBackend::close() noexcept {
    m_db.reset();
}

bool SqliteBackend::isAlive() {
    // The file disappearing from disk counts as a lost connection.
    return m_db != nullptr && QFileInfo::exists(m_path);
}

void SqliteBackend::setCommandTimeout(int seconds) {
    m_commandTimeout = seconds;
    if (m_db)
        sqlite3_busy_timeout(m_db.get(), seconds > 0 ? seconds * 1000 : 5000);
}

ExecResult SqliteBackend::execute(const QString& sql, const std::vector<Variant>& params) {
    return run(TsqlToSqliteAndMySql::toSqlite(sql).toUtf8(), params);
}

namespace {
/// The text of one plain query with `name` read first: a single SELECT of columns (no DISTINCT, no
/// grouping), empty otherwise. A grouped or distinct row is no one stored row, so it carries no name.
QString withRowIdFirst(const QString& sqlite, const QString& name) {
    // Example: "SELECT a, b FROM t WHERE x = 1" with "rowid" becomes "SELECT rowid, a, b FROM t
    // WHERE x = 1". GROUP BY anywhere in the rest, even in a subquery, refuses the rewrite.
    static const QRegularExpression head(QStringLiteral(R"(^\s*SELECT\s+)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression refused(QStringLiteral(R"(^(DISTINCT|ALL)\b|\bGROUP\s+BY\b)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = head.match(sqlite);
    if (!m.hasMatch())
        return QString();
    const QString rest = sqlite.mid(m.capturedEnd());
    if (refused.match(rest).hasMatch())
        return QString();
    return QStringLiteral("SELECT ") + name + QStringLiteral(", ") + rest;
}
} // namespace

ExecResult SqliteBackend::executeForWriting(const QString& sql) {
    sqlite3* db = m_db.get();
    const QString sqlite = TsqlToSqliteAndMySql::toSqlite(sql);
    // SQLite knows a stored row by its rowid under three names; a table may use one of them for a column
    // of its own, so the first the table leaves free is the one read.
    for (const char* name : {"rowid", "_rowid_", "oid"}) {
        // Each name is tried in turn. A break reads the query without row ids, and a continue
        // tries the next name.
        const QString text = withRowIdFirst(sqlite, QLatin1String(name));
        if (text.isEmpty())
            break;
        const QByteArray bytes = text.toUtf8();
        sqlite3_stmt* raw = nullptr;
        const char* tail = nullptr;
        // A join (the name is ambiguous), a table without rowid or a view fail here, and are read plainly.
        if (sqlite3_prepare_v2(db, bytes.constData(), static_cast<int>(bytes.size()) + 1, &raw, &tail) != SQLITE_OK)
            break;
        Stmt probe(raw);
        // Text after the statement means a batch. Fewer than two columns means the query selected
        // nothing besides the row id.
        if (!probe || !QByteArray(tail).trimmed().isEmpty() || sqlite3_column_count(probe.get()) < 2)
            break;
        // Every column must be one of that table's: an expression is no stored value.
        const char* owner = sqlite3_column_table_name(probe.get(), 0);
        if (!owner)
            break;
        const QString table = QString::fromUtf8(owner);
        bool plain = true;
        for (int c = 1; c < sqlite3_column_count(probe.get()) && plain; ++c) {
            const char* t = sqlite3_column_table_name(probe.get(), c);
            plain = t && table.compare(QString::fromUtf8(t), Qt::CaseInsensitive) == 0;
        }
        if (!plain)
            break;
        bool taken = false;
        // A table column with this name hides the row id under that name, so the next name is
        // tried.
        for (const SqliteColumn& c : m_columns->lookup(db)(table))
            taken = taken || c.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
        if (taken)
            continue;
        // The probe is finalized before run prepares the same text again.
        probe.reset();
        ExecResult result = run(bytes, {});
        if (!result.hasRows || result.table.columns.empty())
            return result;
        ResultTable& t = result.table;
        t.columns.erase(t.columns.begin());
        t.rowIds.reserve(t.rows.size());
        bool named = true;
        for (auto& row : t.rows) {
            // Row ids are kept only if every one is an integer. Otherwise they are dropped, but
            // the extra first column is still removed.
            named = named && row.front().type() == Variant::Type::Integer;
            t.rowIds.push_back(std::move(row.front()));
            row.erase(row.begin());
        }
        if (named) {
            t.rowIdTable = table;
            t.rowIdColumn = QLatin1String(name);
        } else {
            t.rowIds.clear();
        }
        return result;
    }
    // This plain read is reached when the query cannot carry row ids.
    return run(sqlite.toUtf8(), {});
}

ExecResult SqliteBackend::run(const QByteArray& text, const std::vector<Variant>& params) {
    sqlite3* db = m_db.get();
    ExecResult result;
    const char* tail = text.constData();
    const char* end = tail + text.size();
    Deadline deadline;
    // One deadline covers the whole batch, not each statement.
    deadline.limitMs = m_commandTimeout > 0 ? m_commandTimeout * 1000LL : 0;
    deadline.timer.start();
    // The handler is called every 10000 virtual machine steps and gets the address of the local
    // deadline.
    sqlite3_progress_handler(db, 10000, &Deadline::check, &deadline);
    struct ProgressOff {
        sqlite3* db;
        ~ProgressOff() { sqlite3_progress_handler(db, 0, nullptr, nullptr); }
    } off{db};
    bool bound = false;
    int rc = SQLITE_OK;
    while (Stmt stmt = prepareNext(db, tail, end, *m_columns)) {
        // Parameters are bound only to the first statement of the batch, and their count must
        // match its markers exactly.
        if (!params.empty() && !bound) {
            if (sqlite3_bind_parameter_count(stmt.get()) != static_cast<int>(params.size()))
                throw DbFailure(markerCountError(sqlite3_bind_parameter_count(stmt.get()), params.size(), Source));
            for (size_t i = 0; i < params.size(); ++i)
                bindValue(db, stmt.get(), static_cast<int>(i + 1), params[i]);
            bound = true;
        }
        const int ncol = sqlite3_column_count(stmt.get());
        // Only the first statement that returns columns is collected. Later ones are stepped but
        // their rows dropped.
        const bool collect = ncol > 0 && !result.hasRows;
        std::vector<ColumnInfo> cols;
        std::vector<DeclType> decl;
        if (collect) {
            for (int c = 0; c < ncol; ++c) {
                const DeclType d = declType(sqlite3_column_decltype(stmt.get(), c));
                cols.push_back(describeColumn(stmt.get(), c, d));
                decl.push_back(d);
            }
        }
        const sqlite3_int64 before = sqlite3_total_changes64(db);
        std::vector<std::vector<Variant>> rows;
        for (;;) {
            rc = sqlite3_step(stmt.get());
            if (rc == SQLITE_DONE)
                break;
            if (rc != SQLITE_ROW)
                SqliteBackend::raise(db, rc);
            if (!collect)
                continue;
            std::vector<Variant> row;
            row.reserve(ncol);
            for (int c = 0; c < ncol; ++c)
                row.push_back(rawValue(stmt.get(), c));
            rows.push_back(std::move(row));
        }
        // Only statements without result columns that write are counted. A statement with
        // RETURNING has columns and adds nothing. Changes are summed across the batch.
        if (ncol == 0 && !sqlite3_stmt_readonly(stmt.get())) {
            const sqlite3_int64 changed = sqlite3_total_changes64(db) - before;
            // The first seven characters decide the kind, so, for example, "  insert into t ..."
            // reads as "INSERT " and counts, while CREATE does not.
            QByteArray head = QByteArray(sqlite3_sql(stmt.get())).trimmed().left(7).toUpper();
            if (head.startsWith("INSERT") || head.startsWith("UPDATE") || head.startsWith("DELETE") ||
                head.startsWith("REPLACE"))
                result.rowsAffected = (result.rowsAffected < 0 ? 0 : result.rowsAffected) + static_cast<long>(changed);
        }
        if (collect) {
            for (int c = 0; c < ncol; ++c) {
                ColumnInfo& ci = cols[c];
                // A type of 0 means the declaration gave none, so the type is inferred from the
                // values actually returned.
                if (ci.adoType == 0) {
                    // An expression: its type is what its values are.
                    int storage = SQLITE_NULL;
                    bool wide = false, allDates = true, anyText = false;
                    for (const auto& r : rows) {
                        const Variant& v = r[c];
                        if (v.isNull())
                            continue;
                        // For example, the values 5 and 3000000000 make the column wide, giving
                        // adBigInt of size 8. An integer seen after a real leaves it real.
                        if (v.type() == Variant::Type::Integer) {
                            if (v.intValue() > INT32_MAX || v.intValue() < INT32_MIN)
                                wide = true;
                            if (storage == SQLITE_NULL)
                                storage = SQLITE_INTEGER;
                        } else if (v.type() == Variant::Type::Double) {
                            if (storage == SQLITE_NULL || storage == SQLITE_INTEGER)
                                storage = SQLITE_FLOAT;
                        } else if (v.type() == Variant::Type::String) {
                            anyText = true;
                            // Text or bytes override any numbers. Between text and bytes, the one
                            // seen in the later row wins.
                            storage = SQLITE_TEXT;
                            // A text counts as a date only if it parses and has at least 19
                            // characters. Any shorter or unparsable text makes the column plain
                            // text.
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
                        ci.adoType = ado::adVarWChar;
                        long longest = 0;
                        for (const auto& r : rows)
                            if (r[c].type() == Variant::Type::String)
                                longest = qMax<long>(longest, r[c].stringValue().size());
                        ci.definedSize = qMax<long>(longest, 1);
                    }
                    // Inferred columns are converted with scale 0, and declared ones with their
                    // declared scale below.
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

namespace {
/// The rows of one prepared query, stepped as they are asked for.
class SqliteRows : public RowSource {
public:
    SqliteRows(sqlite3* db, Stmt stmt, int commandTimeout)
        : m_db(db), m_stmt(std::move(stmt)), m_commandTimeout(commandTimeout) {
        // Types come from the declarations alone, since no row has been read yet to infer from.
        const int ncol = sqlite3_column_count(m_stmt.get());
        for (int c = 0; c < ncol; ++c)
            m_columns.push_back(describeColumn(m_stmt.get(), c, declType(sqlite3_column_decltype(m_stmt.get(), c))));
    }
    const std::vector<ColumnInfo>& columns() const override { return m_columns; }
    bool fetch(std::vector<Variant>& row) override {
        // After the end or an error the statement is gone, and every further fetch answers false.
        if (!m_stmt)
            return false;
        // Each step may take no longer than a whole statement may.
        Deadline deadline;
        deadline.limitMs = m_commandTimeout > 0 ? m_commandTimeout * 1000LL : 0;
        deadline.timer.start();
        sqlite3_progress_handler(m_db, 10000, &Deadline::check, &deadline);
        const int rc = sqlite3_step(m_stmt.get());
        // The handler is removed before any raise, so it never outlives the local deadline it
        // points to.
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
        if (rc == SQLITE_DONE) {
            m_stmt.reset();
            return false;
        }
        if (rc != SQLITE_ROW) {
            m_stmt.reset();
            SqliteBackend::raise(m_db, rc);
        }
        const int ncol = static_cast<int>(m_columns.size());
        row.resize(static_cast<size_t>(ncol));
        for (int c = 0; c < ncol; ++c) {
            const ColumnInfo& ci = m_columns[static_cast<size_t>(c)];
            // A computed column declares no type: its values stay as they come.
            row[static_cast<size_t>(c)] =
                ci.adoType == 0 ? rawValue(m_stmt.get(), c) : typed(rawValue(m_stmt.get(), c), ci.adoType, ci.scale);
        }
        return true;
    }

private:
    sqlite3* m_db;
    Stmt m_stmt;
    int m_commandTimeout;
    std::vector<ColumnInfo> m_columns;
};
} // namespace

std::unique_ptr<RowSource> SqliteBackend::openRows(const QString& sql) {
    sqlite3* db = m_db.get();
    const QByteArray text = TsqlToSqliteAndMySql::toSqlite(sql).toUtf8();
    const char* tail = text.constData();
    const char* end = tail + text.size();
    Stmt first = prepareNext(db, tail, end, *m_columns);
    // One query is stepped as it is read; anything else (a batch, a statement without rows) runs as execute runs it.
    bool alone = first && sqlite3_column_count(first.get()) > 0;
    if (alone) {
        try {
            const char* rest = tail;
            // A second statement makes it a batch, and so does a failure to prepare what follows.
            // The prepared second statement is discarded either way.
            alone = !prepareNext(db, rest, end, *m_columns);
        } catch (const DbFailure&) {
            alone = false;
        }
    }
    if (!alone) {
        // The first statement is finalized before the base path prepares the whole text again.
        first.reset();
        return Backend::openRows(sql);
    }
    return std::make_unique<SqliteRows>(db, std::move(first), m_commandTimeout);
}

long SqliteBackend::executeMany(const QString& sql, const std::vector<std::vector<Variant>>& rows) {
    sqlite3* db = m_db.get();
    const QByteArray text = TsqlToSqliteAndMySql::toSqlite(sql).toUtf8();
    const char* tail = text.constData();
    // Only the first statement of the text is run. Text with no statement affects 0 rows.
    Stmt stmt = prepareNext(db, tail, tail + text.size(), *m_columns);
    if (!stmt)
        return 0;
    int rc = SQLITE_OK;
    long affected = 0;
    const int count = sqlite3_bind_parameter_count(stmt.get());
    for (const auto& row : rows) {
        // A row with the wrong number of values throws. Rows already run stay applied, since no
        // transaction is opened here.
        if (static_cast<int>(row.size()) != count)
            throw DbFailure(markerCountError(count, row.size(), Source));
        // Reset before rebinding. Every row binds every marker, so no value from the previous row
        // carries over.
        sqlite3_reset(stmt.get());
        for (size_t i = 0; i < row.size(); ++i)
            bindValue(db, stmt.get(), static_cast<int>(i + 1), row[i]);
        const sqlite3_int64 before = sqlite3_total_changes64(db);
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE)
            SqliteBackend::raise(db, rc);
        // Each row adds the change count it caused, so the result totals the whole call.
        affected += static_cast<long>(sqlite3_total_changes64(db) - before);
    }
    return affected;
}

void SqliteBackend::beginTrans() {
    // Transactions use plain statements sent through execute, so they pass through the same
    // translation and error mapping.
    execute(QStringLiteral("BEGIN"), {});
}
void SqliteBackend::commitTrans() {
    execute(QStringLiteral("COMMIT"), {});
}
void SqliteBackend::rollbackTrans() {
    execute(QStringLiteral("ROLLBACK"), {});
}

ResultTable SqliteBackend::tables(const QString&, const QString&, const QString& table, const QString& type) {
    // Catalog and schema are ignored. The escaped LIKE hides SQLite's own tables, whose names
    // begin with "sqlite_". The underscore is taken literally.
    ExecResult r =
        execute(QStringLiteral("SELECT name, type FROM sqlite_master WHERE type IN ('table','view') AND name "
                               "NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"),
                {});
    ResultTable out;
    out.columns = tablesSchemaColumns();
    for (const auto& row : r.table.rows) {
        QString name = row[0].toString();
        QString kind = row[1].toString() == u"view" ? QStringLiteral("VIEW") : QStringLiteral("TABLE");
        // The name and type filters are applied here, ignoring case, and accept only "TABLE" or
        // "VIEW" as types.
        if (!table.isEmpty() && name.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        if (!type.isEmpty() && kind.compare(type, Qt::CaseInsensitive) != 0)
            continue;
        // The database name stands as the catalog, and the other schema columns are null.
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
        // Each table named by tables() is queried in turn, so the column filter is applied per row
        // below.
        ExecResult info =
            execute(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, cid FROM pragma_table_info(?)"),
                    {Variant(tname)});
        for (const auto& c : info.table.rows) {
            QString cname = c[0].toString();
            if (!column.isEmpty() && cname.compare(column, Qt::CaseInsensitive) != 0)
                continue;
            DeclType d = declType(c[1].toString().toUtf8().constData());
            bool text = isTextType(d.adoType);
            // Ordinals start at 1, from cid + 1. A non-null dflt_value marks a default, notnull 0
            // means nullable, and an untyped column reads as adVarWChar. Size is given only for
            // text types, and precision and scale only when precision is nonzero.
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
    // Keys come in their order within the key. A table with no declared primary key gives an empty
    // list.
    ExecResult info =
        execute(QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk"), {Variant(table)});
    std::vector<QString> keys;
    for (const auto& r : info.table.rows)
        keys.push_back(r[0].toString());
    return keys;
}

std::vector<std::vector<QString>> SqliteBackend::uniqueKeys(const QString& table) {
    std::vector<std::vector<QString>> keys;
    // A partial index holds only for the rows it covers, and an expression is no column.
    ExecResult indexes = execute(
        QStringLiteral("SELECT name FROM pragma_index_list(?) WHERE \"unique\" = 1 AND partial = 0"), {Variant(table)});
    for (const auto& index : indexes.table.rows) {
        ExecResult info = execute(QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"), {index[0]});
        std::vector<QString> columns;
        bool plain = !info.table.rows.empty();
        for (const auto& c : info.table.rows) {
            // An expression in an index reads as a null name, which rules that index out.
            plain = plain && !c[0].isNull();
            columns.push_back(c[0].toString());
        }
        if (plain)
            keys.push_back(std::move(columns));
    }
    return keys;
}

QString SqliteBackend::currentDatabase() {
    return m_name;
}

void SqliteBackend::useDatabase(const QString& name) {
    QString n = name.trimmed();
    // An empty name, this file's name (ignoring case) or its exact path are accepted as no-ops.
    // Any other name throws, because a connection is bound to one file.
    if (n.isEmpty() || n.compare(m_name, Qt::CaseInsensitive) == 0 || n == m_path)
        return;
    throw DbFailure(SqliteBackend::error(
        adoerr::Unspecified,
        QStringLiteral("Cannot switch to database \"%1\": this connection is the SQLite file \"%2\".").arg(n, m_path),
        QStringLiteral("08004"), adoerr::NativeCannotOpenDb));
}

// This does nothing: the isolation level is accepted and ignored.
void SqliteBackend::setIsolationLevel(long) {}

QString SqliteBackend::quoteName(const QString& name) const {
    QString n = name;
    // Embedded double quotes are doubled, so the name a"b becomes "a""b".
    n.replace(u'"', QStringLiteral("\"\""));
    return u'"' + n + u'"';
}
