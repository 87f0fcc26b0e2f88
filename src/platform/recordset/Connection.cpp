/*
 * Implements the ADO-style Connection over one Backend held in a ConnectionCore that the
 * connection shares with every recordset it makes. Opening runs prepareOpen (text translated,
 * settings taken, already-open refused), then openBackend (SQLite or ODBC backend opened and set
 * up), then installOpened; openWhile runs the middle step on a detached thread while polling the
 * caller. Each statement method clears the errors, checks the connection is open, calls the
 * backend and turns a DbFailure into the Errors collection plus a thrown RuntimeError through
 * raise. Result tables become static, read-only, client-side recordsets through dataFor, and the
 * core's inTransaction flag follows begin, commit and rollback.
 */
#include "Connection.h"

#include "platform/recordset/ConnectionCore.h"
#include "platform/recordset/ConnectionText.h"
#include "platform/recordset/Recordset.h"
#include "platform/recordset/RecordsetData.h"
#include "platform/recordset/TextChecks.h"
#include "platform/recordset/odbc/OdbcBackend.h"
#include "platform/recordset/sqlite/SqliteBackend.h"
#include "platform/util/RuntimeError.h"
#include "platform/util/TextRules.h"

#include <QFileInfo>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace {
// The source named in errors the connection raises on its own.
const QString Source = QStringLiteral("ADODB.Connection");

/// With TZ unset, the C library reads /etc/localtime again for every local-time conversion, and every date a
/// recordset carries is one: naming the same zone in TZ once makes reading dates several times faster.
void nameTheLocalZone() {
    // Runs once per process, on the first open; later opens do nothing here.
    static std::once_flag once;
    std::call_once(once, [] {
        // A TZ the user already set is left as it is.
        if (qEnvironmentVariableIsSet("TZ"))
            return;
        QFileInfo local(QStringLiteral("/etc/localtime"));
        if (!local.exists())
            return;
        // Only a link into the zone database names the zone; a copied file is left as it is.
        const QString target = local.canonicalFilePath();
        const QString zoneinfo = QStringLiteral("/zoneinfo/");
        // The last "/zoneinfo/" counts: "/usr/share/zoneinfo/posix/Etc/UTC" gives "posix/Etc/UTC",
        // and the "posix/" prefix is then cut to leave "Etc/UTC".
        const qsizetype at = target.lastIndexOf(zoneinfo);
        if (at < 0)
            return;
        QByteArray zone = target.mid(at + zoneinfo.size()).toUtf8();
        if (zone.startsWith("posix/"))
            zone = zone.mid(6);
        qputenv("TZ", zone);
        // tzset makes the C library read the new TZ now rather than at its next conversion.
        tzset();
    });
}

// Each row keeps its values twice, as values and as original, with the copy made before the move.
// Row ids are taken only when there is exactly one per row; otherwise no row gets one and the
// row-id table and column stay empty. The result is positioned on its first row.
std::shared_ptr<RecordsetData> dataFor(ResultTable&& table) {
    auto data = std::make_shared<RecordsetData>();
    data->open = true;
    data->columns = std::move(table.columns);
    data->rows.reserve(table.rows.size());
    const bool named = !table.rowIds.empty() && table.rowIds.size() == table.rows.size();
    for (size_t i = 0; i < table.rows.size(); ++i) {
        RowState row;
        row.original = table.rows[i];
        row.values = std::move(table.rows[i]);
        if (named)
            row.rowId = std::move(table.rowIds[i]);
        data->rows.push_back(std::move(row));
    }
    if (named) {
        data->rowIdTable = table.rowIdTable;
        data->rowIdColumn = table.rowIdColumn;
    }
    data->position = 0;
    data->cursorType = ado::OpenStatic;
    data->lockType = ado::LockReadOnly;
    data->cursorLocation = ado::UseClient;
    return data;
}

// An entry past the end of the list or marked Missing gives an empty text.
QString restriction(const std::vector<Variant>& r, size_t i) {
    if (i >= r.size() || r[i].isMissing())
        return QString();
    return r[i].toString();
}
} // namespace

void ConnectionCore::requireOpen() {
    // A closed connection always throws ObjectClosed here, before any other check.
    if (!backend)
        raise(adoerr::ObjectClosed);
    // makeRoom is called only while some row stream is still open on the connection.
    if (!streams.empty())
        makeRoom();
}

// Never returns: the Errors collection is replaced by every error of the failure, and the
// RuntimeError thrown carries the first one's number, description and source, or Unspecified when
// there is none.
void ConnectionCore::raise(const DbFailure& failure) {
    errors.clear();
    for (const AdoError& e : failure.errors)
        errors.add(e);
    if (failure.errors.empty())
        throw RuntimeError(adoerr::Unspecified, QStringLiteral("Unspecified error"), Source);
    const AdoError& first = failure.errors.front();
    throw RuntimeError(first.number, first.description, first.source);
}

// Wraps a number and text in one error named after the connection and raises it like a driver
// failure.
void ConnectionCore::raise(int32_t number, const QString& description) {
    AdoError e;
    e.number = number;
    e.description = description;
    e.source = Source;
    raise(DbFailure(e));
}

Connection::Connection() : m_core(std::make_shared<ConnectionCore>()) {}

// Streams are dropped before the rollback and close; any exception from the rollback is swallowed
// so the destructor cannot throw.
Connection::~Connection() {
    if (m_core->backend) {
        m_core->dropStreams();
        if (m_core->inTransaction) {
            try {
                m_core->backend->rollbackTrans();
            } catch (...) {
            }
        }
        m_core->backend->close();
        m_core->backend.reset();
    }
}

namespace {

/// A backend opened for a connection, with what the open learnt.
struct OpenedBackend {
    std::unique_ptr<Backend> backend;
    QString database; ///< the current database once open
};

/// The settings an open takes from the connection, read on the connection's thread.
struct OpenRequest {
    ConnectionTarget target;
    int loginTimeout = 15;
    int commandTimeout = 30;
    long isolationLevel = ado::XactReadCommitted;
    QString defaultDatabase;
};

/// Opens a backend as the request says. Touches nothing but what it makes, so it may run on any thread.
/// Throws DbFailure.
OpenedBackend openBackend(const OpenRequest& r) {
    std::unique_ptr<Backend> backend;
    if (r.target.kind == BackendKind::Sqlite)
        backend = std::make_unique<SqliteBackend>();
    else
        backend = std::make_unique<OdbcBackend>(r.target.kind);
    try {
        backend->open(r.target, r.loginTimeout, r.commandTimeout);
        if (r.isolationLevel != ado::XactReadCommitted)
            backend->setIsolationLevel(r.isolationLevel);
        if (!r.defaultDatabase.isEmpty() && r.target.database.isEmpty())
            backend->useDatabase(r.defaultDatabase);
        OpenedBackend opened;
        opened.database = backend->currentDatabase();
        opened.backend = std::move(backend);
        return opened;
    } catch (const DbFailure&) {
        backend->close();
        throw;
    }
}

// Process-wide count of background opens whose caller gave up and whose thread has not finished
// yet: the waiter raises it, the worker lowers it as it ends.
std::atomic<int>& givenUp() {
    static std::atomic<int> count{0};
    return count;
}

/// One open running on a thread of its own, shared by that thread and the one that waits for it.
struct BackgroundOpen {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool givenUp = false;
    std::optional<OpenedBackend> opened;
    std::optional<DbFailure> failure;
};

/// What open() and openWhile() share before the wait: the text translated, the settings taken.
OpenRequest prepareOpen(ConnectionCore& c, const QString& connectionText, const QString& user,
                        const QString& password) {
    nameTheLocalZone();
    c.errors.clear();
    if (c.backend)
        c.raise(adoerr::ObjectOpen);
    if (!connectionText.isEmpty())
        c.connectionString = connectionText;
    OpenRequest r;
    r.target = ConnectionText::translate(c.connectionString, user, password);
    if (!r.target.error.isEmpty())
        c.raise(r.target.errorNumber ? r.target.errorNumber : adoerr::Unspecified, r.target.error);
    r.loginTimeout = r.target.loginTimeout >= 0 ? r.target.loginTimeout : c.connectionTimeout;
    r.commandTimeout = c.commandTimeout;
    r.isolationLevel = c.isolationLevel;
    r.defaultDatabase = c.defaultDatabase;
    return r;
}

/// Makes an opened backend the connection's.
void installOpened(ConnectionCore& c, OpenedBackend opened) {
    c.defaultDatabase = opened.database;
    c.kind = opened.backend->kind(); // an ODBC connection may have learnt its engine from the server
    c.inTransaction = false;
    c.backend = std::move(opened.backend);
}

} // namespace

// Opens on the calling thread; the last argument is not used.
void Connection::open(const QString& connectionText, const QString& user, const QString& password, long) {
    ConnectionCore& c = *m_core;
    const OpenRequest r = prepareOpen(c, connectionText, user, password);
    try {
        installOpened(c, openBackend(r));
    } catch (const DbFailure& f) {
        c.raise(f);
    }
}

// Returns true once installed, false when keepWaiting answered false first; a failure of the open
// itself is raised as in open().
bool Connection::openWhile(const std::function<bool()>& keepWaiting, const QString& connectionText, const QString& user,
                           const QString& password) {
    using namespace std::chrono_literals;
    ConnectionCore& c = *m_core;
    const OpenRequest r = prepareOpen(c, connectionText, user, password);
    auto shared = std::make_shared<BackgroundOpen>();
    // The worker captures the shared state and a copy of the request, so it touches nothing of the
    // connection and may outlive this call.
    const auto work = [shared, r] {
        std::optional<OpenedBackend> opened;
        std::optional<DbFailure> failure;
        try {
            opened = openBackend(r);
        } catch (const DbFailure& f) {
            failure = f;
        } catch (...) {
            // Any other exception becomes a generic Unspecified failure, so the waiter always gets
            // an outcome.
            failure = DbFailure(AdoError{adoerr::Unspecified, QStringLiteral("The connection could not be opened."),
                                         QString(), 0, QStringLiteral("ADODB.Connection")});
        }
        std::unique_lock lock(shared->mutex);
        // Nobody will take the result: the backend is destroyed on this thread and the given-up
        // count lowered.
        if (shared->givenUp) {
            lock.unlock();
            opened.reset(); // closed here, on the thread that opened it; nobody waits for it any more
            --givenUp();
            return;
        }
        shared->opened = std::move(opened);
        shared->failure = std::move(failure);
        shared->done = true;
        shared->finished.notify_all();
    };
    try {
        // Detached because the waiter may return before the open ends; the shared_ptr keeps the
        // state alive for whichever side finishes last.
        std::thread(work).detach();
    } catch (const std::system_error&) {
        // Run inline, done is already true before the wait below, so the loop body never runs.
        work(); // no thread to be had: the open is waited for here, as open() does
    }

    std::unique_lock lock(shared->mutex);
    // The predicate is checked before each 15 ms wait, so a finished open leaves the loop at once;
    // the body runs only after a wait timed out.
    while (!shared->finished.wait_for(lock, 15ms, [&] { return shared->done; })) {
        // The lock is released while keepWaiting runs so the worker can publish its result
        // meanwhile.
        lock.unlock();
        bool keep = false;
        try {
            keep = keepWaiting();
        } catch (...) {
            lock.lock();
            if (!shared->done) {
                // Marked given up only while the worker is still running; a result already
                // published stays in the shared state and goes with it.
                shared->givenUp = true;
                ++givenUp();
            }
            throw;
        }
        lock.lock();
        // The worker now owns the cleanup and lowers the count when it ends.
        if (!keep && !shared->done) {
            shared->givenUp = true;
            ++givenUp();
            return false;
        }
        if (!keep) {
            // It ended while the caller gave it up: given up all the same, and closed here.
            lock.unlock();
            // The open finished but the caller said stop: the backend it made is closed on this
            // thread.
            shared->opened.reset();
            return false;
        }
    }
    if (shared->failure)
        c.raise(*shared->failure);
    // After the loop done is true, and with no failure the worker always stored an opened backend.
    installOpened(c, std::move(*shared->opened));
    return true;
}

int Connection::givenUpOpens() {
    // How many given-up opens are still running at this moment.
    return givenUp().load();
}

void Connection::close() {
    ConnectionCore& c = *m_core;
    // Closing a closed connection is an error, not a no-op.
    if (!c.backend)
        c.raise(adoerr::ObjectClosed);
    c.dropStreams();
    // A failed rollback is ignored so the close always completes and the connection ends closed.
    if (c.inTransaction) {
        try {
            c.backend->rollbackTrans();
        } catch (const DbFailure&) {
        }
    }
    c.inTransaction = false;
    c.backend->close();
    c.backend.reset();
}

int Connection::state() const {
    return m_core->backend ? ado::StateOpen : ado::StateClosed;
}

bool Connection::isAlive() const {
    // A closed connection answers false without asking a backend.
    return m_core->backend && m_core->backend->isAlive();
}

int Connection::connectionTimeout() const {
    return m_core->connectionTimeout;
}
void Connection::setConnectionTimeout(int seconds) {
    // Negative values are stored as 0.
    m_core->connectionTimeout = seconds < 0 ? 0 : seconds;
}
int Connection::commandTimeout() const {
    return m_core->commandTimeout;
}
void Connection::setCommandTimeout(int seconds) {
    m_core->commandTimeout = seconds < 0 ? 0 : seconds;
    // Also sent to the backend at once when open; otherwise the next open takes it.
    if (m_core->backend)
        m_core->backend->setCommandTimeout(m_core->commandTimeout);
}
int Connection::cursorLocation() const {
    return m_core->cursorLocation;
}
void Connection::setCursorLocation(int location) {
    // Only stored for later use.
    m_core->cursorLocation = location;
}

QString Connection::defaultDatabase() const {
    return m_core->defaultDatabase;
}

// When open the backend switches database and the stored name is read back from it; when closed
// the name is only stored, and the next open uses it if the connection text names no database.
void Connection::setDefaultDatabase(const QString& database) {
    ConnectionCore& c = *m_core;
    c.errors.clear();
    if (c.backend) {
        c.makeRoom();
        try {
            c.backend->useDatabase(database);
            c.defaultDatabase = c.backend->currentDatabase();
        } catch (const DbFailure& f) {
            c.raise(f);
        }
    } else {
        c.defaultDatabase = database;
    }
}

long Connection::isolationLevel() const {
    return m_core->isolationLevel;
}
void Connection::setIsolationLevel(long level) {
    // Stored before the backend is asked, so it stays set even when the backend refuses, and a
    // later open sends it.
    m_core->isolationLevel = level;
    if (m_core->backend) {
        m_core->makeRoom();
        try {
            m_core->backend->setIsolationLevel(level);
        } catch (const DbFailure& f) {
            m_core->raise(f);
        }
    }
}

QString Connection::connectionString() const {
    return m_core->connectionString;
}
void Connection::setConnectionString(const QString& text) {
    // The text cannot change while open.
    if (m_core->backend)
        m_core->raise(adoerr::ObjectOpen);
    m_core->connectionString = text;
}

BackendKind Connection::backendKind() const {
    if (m_core->backend)
        return m_core->kind;
    // When closed the kind is guessed from the stored text, translated without user or password.
    return ConnectionText::translate(m_core->connectionString).kind;
}

Recordset Connection::execute(const QString& text, long* recordsAffected, long options) {
    return run(text, recordsAffected, options, false);
}

Recordset Connection::executeForWriting(const QString& text) {
    return run(text, nullptr, ado::CmdText, true);
}

// recordsAffected is set to -1 first, so any failure below leaves -1. Option -1 means unspecified;
// CmdTable (2) without CmdText (1) wraps the text as a table name: "Orders" becomes "SELECT * FROM
// Orders". Without rows, or with ExecuteNoRecords (128), the statement still runs and the count is
// set, but a closed empty Recordset comes back. The recordset's source is the text as given, not
// the wrapped one.
Recordset Connection::run(const QString& text, long* recordsAffected, long options, bool forWriting) {
    ConnectionCore& c = *m_core;
    c.errors.clear();
    if (recordsAffected)
        *recordsAffected = -1;
    c.requireOpen();
    if (const QString bad = unsafeCharacter(text); !bad.isEmpty())
        c.raise(adoerr::CommandText, QStringLiteral("The statement text holds %1.").arg(bad));
    QString sql = text;
    if (options != -1 && (options & ado::CmdTable) == ado::CmdTable && (options & ado::CmdText) == 0)
        sql = QStringLiteral("SELECT * FROM ") + text;
    ExecResult result;
    try {
        result = forWriting ? c.backend->executeForWriting(sql) : c.backend->execute(sql, {});
    } catch (const DbFailure& f) {
        c.raise(f);
    }
    if (recordsAffected)
        *recordsAffected = result.rowsAffected;
    if (!result.hasRows || (options != -1 && (options & ado::ExecuteNoRecords)))
        return Recordset();
    auto data = dataFor(std::move(result.table));
    data->source = text;
    data->connection = m_core;
    return Recordset::fromData(std::move(data));
}

// Runs the backend's call; a result with no rows gives an empty Recordset whose source is the
// procedure name.
Recordset Connection::callProcedure(const QString& name, const std::vector<Variant>& parameters) {
    ConnectionCore& c = *m_core;
    c.errors.clear();
    c.requireOpen();
    ExecResult result;
    try {
        result = c.backend->callProcedure(name, parameters);
    } catch (const DbFailure& f) {
        c.raise(f);
    }
    if (!result.hasRows)
        return Recordset();
    auto data = dataFor(std::move(result.table));
    data->source = name;
    data->connection = m_core;
    return Recordset::fromData(std::move(data));
}

// Only the statement text is checked for unsafe characters here; each parameter row is passed to
// the backend as given.
long Connection::executeBound(const QString& text, const std::vector<std::vector<Variant>>& rows) {
    ConnectionCore& c = *m_core;
    c.errors.clear();
    c.requireOpen();
    if (const QString bad = unsafeCharacter(text); !bad.isEmpty())
        c.raise(adoerr::CommandText, QStringLiteral("The statement text holds %1.").arg(bad));
    try {
        return c.backend->executeMany(text, rows);
    } catch (const DbFailure& f) {
        c.raise(f);
    }
}

// One level only: a second begin is refused, and the flag is set only after the backend began.
// Always returns 1 as the nesting level.
long Connection::beginTrans() {
    ConnectionCore& c = *m_core;
    c.errors.clear();
    c.requireOpen();
    if (c.inTransaction)
        c.raise(adoerr::Unspecified, QStringLiteral("Only one transaction can be active on this session."));
    try {
        c.backend->beginTrans();
    } catch (const DbFailure& f) {
        c.raise(f);
    }
    c.inTransaction = true;
    return 1;
}

void Connection::commitTrans() {
    endTrans(true);
}

void Connection::rollbackTrans() {
    endTrans(false);
}

void Connection::endTrans(bool commit) {
    ConnectionCore& c = *m_core;
    c.errors.clear();
    c.requireOpen();
    if (!c.inTransaction)
        c.raise(adoerr::Unspecified, QStringLiteral("No transaction is active."));
    // Cleared before the backend call, so a failed commit or rollback still leaves the connection
    // outside a transaction.
    c.inTransaction = false;
    try {
        if (commit)
            c.backend->commitTrans();
        else
            c.backend->rollbackTrans();
    } catch (const DbFailure& f) {
        c.raise(f);
    }
}

bool Connection::inTransaction() const {
    return m_core->inTransaction;
}

Errors& Connection::errors() {
    return m_core->errors;
}
const Errors& Connection::errors() const {
    return m_core->errors;
}

// Restrictions are read by position: catalog, schema, table, then type for tables or column for
// columns. Any other schema number raises NotCapable; that RuntimeError is not a DbFailure and
// passes the catch unchanged. The recordset has no source text.
Recordset Connection::openSchema(int schema, const std::vector<Variant>& restrictions) {
    ConnectionCore& c = *m_core;
    c.errors.clear();
    c.requireOpen();
    ResultTable table;
    try {
        if (schema == ado::SchemaTables)
            table = c.backend->tables(restriction(restrictions, 0), restriction(restrictions, 1),
                                      restriction(restrictions, 2), restriction(restrictions, 3));
        else if (schema == ado::SchemaColumns)
            table = c.backend->columns(restriction(restrictions, 0), restriction(restrictions, 1),
                                       restriction(restrictions, 2), restriction(restrictions, 3));
        else
            c.raise(adoerr::NotCapable);
    } catch (const DbFailure& f) {
        c.raise(f);
    }
    auto data = dataFor(std::move(table));
    data->connection = m_core;
    return Recordset::fromData(std::move(data));
}
