/*
 * Runs SQL over ODBC against several engines. open allocates the environment and connection
 * handles, connects with the connection text and, when the engine is unnamed, asks the server
 * which one it is; for MySQL it then adjusts the session. execute, openRows and executeMany each
 * allocate a fresh statement handle carrying the command time-out, run the SQL (rewritten by
 * toMySql for MySQL) and walk the remaining results, so that errors of later statements in a batch
 * also surface as a DbFailure. Transactions turn autocommit off and back on, and the catalog
 * methods read ODBC catalog functions into ResultTables. m_kind, settled in open, decides quoting,
 * time-outs and text decoding.
 */
#include "OdbcBackend.h"

#include "platform/recordset/AdoConstants.h"
#include "platform/recordset/TsqlToSqliteAndMySql.h"
#include "platform/recordset/odbc/OdbcDiagnostics.h"
#include "platform/recordset/odbc/OdbcHandles.h"
#include "platform/recordset/odbc/OdbcParameters.h"
#include "platform/recordset/odbc/OdbcResults.h"
#include "platform/recordset/odbc/OdbcTypes.h"

#include <QDateTime>
#include <QStringList>
#include <algorithm>
#include <map>
#include <set>

using namespace odbc;

// m_h is never null after construction: open replaces it and close only resets the handles inside
// it, so isAlive and the other methods may dereference it.
OdbcBackend::OdbcBackend(BackendKind kind) : m_kind(kind), m_h(std::make_unique<OdbcHandles>()) {}

// close is noexcept, so the destructor never throws.
OdbcBackend::~OdbcBackend() {
    close();
}

namespace {
// The engine a connection reached through a DSN or a driver the text does not name, as the server
// calls itself; Odbc when it is none the program knows.
BackendKind kindOfServer(SQLHDBC dbc) {
    // 256 wide characters; SQLGetInfoW takes the buffer size in bytes, hence sizeof.
    SQLWCHAR name[256] = {};
    SQLSMALLINT bytes = 0;
    if (!ok(SQLGetInfoW(dbc, SQL_DBMS_NAME, name, sizeof name, &bytes)))
        return BackendKind::Odbc;
    // The reply length comes in bytes and is turned into characters, capped at 255 so a truncated
    // name stays inside the buffer; "MySQL" as 10 bytes of 2-byte characters gives 5.
    const QString dbms = fromW(name, qMin<qsizetype>(bytes / qsizetype(sizeof(SQLWCHAR)), 255));
    // Matching is by substring with case ignored, in this order, so "Microsoft SQL Server" gives
    // SqlServer and a name holding "MariaDB" gives MySql.
    if (dbms.contains(u"MariaDB", Qt::CaseInsensitive) || dbms.contains(u"MySQL", Qt::CaseInsensitive))
        return BackendKind::MySql;
    if (dbms.contains(u"SQL Server", Qt::CaseInsensitive))
        return BackendKind::SqlServer;
    if (dbms.contains(u"Oracle", Qt::CaseInsensitive))
        return BackendKind::Oracle;
    return BackendKind::Odbc;
}

StmtHandle newStatement(OdbcHandles& h, BackendKind kind, int timeout) {
    SQLHANDLE stmt = SQL_NULL_HANDLE;
    if (!ok(SQLAllocHandle(SQL_HANDLE_STMT, h.dbc.get(), &stmt)))
        failWith(h.diagnostics(kind, SQL_HANDLE_DBC, h.dbc.get(), false),
                 QStringLiteral("The statement could not be prepared: the connection is not usable."), kind);
    // StmtHandle owns the handle from here and frees it when it goes out of scope.
    StmtHandle s(stmt);
    // Zero or less leaves the driver's own query time-out in place.
    if (timeout > 0)
        SQLSetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(timeout)), 0);
    return s;
}
} // namespace

void OdbcBackend::open(const ConnectionTarget& target, int loginTimeout, int commandTimeout) {
    // A fresh OdbcHandles replaces any earlier one, so a second open drops the previous handles.
    m_h = std::make_unique<OdbcHandles>();
    m_h->password = target.password;
    m_h->driverName = target.driver;
    SQLHANDLE env = SQL_NULL_HANDLE;
    if (!ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        failWith({}, QStringLiteral("The ODBC driver manager could not be initialised."), m_kind);
    m_h->env.reset(env);
    // ODBC 3 behaviour has to be declared on the environment before a connection handle is
    // allocated from it.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLHANDLE dbc = SQL_NULL_HANDLE;
    if (!ok(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc)))
        failWith(m_h->diagnostics(m_kind, SQL_HANDLE_ENV, env, true),
                 QStringLiteral("The ODBC connection could not be allocated."), m_kind);
    m_h->dbc.reset(dbc);
    if (loginTimeout > 0) {
        SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(loginTimeout)),
                          0);
    }
    QString text = target.odbcText;
    // MariaDB's driver leaves the login time-out attribute unused: without its own keyword a server that
    // accepts the connection and never greets would hold the open for ever.
    if (m_kind == BackendKind::MySql && loginTimeout > 0 && !text.contains(u"CONN_TIMEOUT=", Qt::CaseInsensitive))
        text += QStringLiteral("CONN_TIMEOUT=%1;").arg(loginTimeout);
    SQLWCHAR out[1024];
    SQLSMALLINT outLen = 0;
    // NOPROMPT with no window: missing connection values make the call fail instead of opening a
    // dialog.
    SQLRETURN rc = SQLDriverConnectW(dbc, nullptr, const_cast<SQLWCHAR*>(w(text)), SQL_NTS, out, 1024, &outLen,
                                     SQL_DRIVER_NOPROMPT);
    if (!ok(rc)) {
        // The diagnostics come from the connection handle, so they are read before the handles are
        // reset.
        auto errors = m_h->diagnostics(m_kind, SQL_HANDLE_DBC, dbc, true);
        m_h->dbc.reset();
        m_h->env.reset();
        failWith(
            std::move(errors),
            QStringLiteral("Cannot connect to \"%1\".").arg(target.server.isEmpty() ? target.database : target.server),
            m_kind);
    }
    // connected governs whether close disconnects and whether isAlive tries the link.
    m_h->connected = true;
    // Quoting and error numbers follow the engine, so an unnamed one is asked what it is.
    if (m_kind == BackendKind::Odbc)
        m_kind = kindOfServer(dbc);
    // Runs after m_kind is settled, so a server found to be MySQL through an unnamed driver gets
    // it as well.
    if (m_kind == BackendKind::MySql)
        readBackslashAsEscape();
    // Called only after the kind is known, since MySQL gets its limit as a session variable.
    setCommandTimeout(commandTimeout);
}

void OdbcBackend::readBackslashAsEscape() {
    // The program's MySQL literals escape a backslash ("\\"). A server whose sql_mode holds
    // NO_BACKSLASH_ESCAPES would store both characters: paths, descriptions and passwords would change.
    // The session drops that one mode and keeps the others; the literals then mean what they say.
    const ExecResult mode = execute(QStringLiteral("SELECT @@SESSION.sql_mode"), {});
    // An answer without a row leaves the mode as it is; a failing query throws out of execute and
    // so out of open.
    if (!mode.hasRows || mode.table.rows.empty() || mode.table.rows.front().empty())
        return;
    QStringList modes = mode.table.rows.front().front().toString().split(u',', Qt::SkipEmptyParts);
    // removeAll returns how many entries it dropped; zero means the mode is absent and no SET is
    // sent. Example: "STRICT_TRANS_TABLES,NO_BACKSLASH_ESCAPES" leaves "STRICT_TRANS_TABLES".
    if (modes.removeAll(QStringLiteral("NO_BACKSLASH_ESCAPES")) == 0)
        return;
    QString kept = modes.join(u',');
    // Quotes are doubled so the kept list stays one string literal.
    kept.replace(u'\'', QStringLiteral("''"));
    execute(QStringLiteral("SET SESSION sql_mode = '") + kept + u'\'', {});
}

// A second call finds nothing to do beyond resetting empty handles; the connection is disconnected
// before its handle is freed, and the environment goes last because the connection was allocated
// from it.
void OdbcBackend::close() noexcept {
    if (!m_h)
        return;
    if (m_h->connected && m_h->dbc)
        SQLDisconnect(m_h->dbc.get());
    m_h->connected = false;
    m_h->dbc.reset();
    m_h->env.reset();
}

bool OdbcBackend::isAlive() {
    if (!m_h->connected)
        return false;
    SQLUINTEGER dead = SQL_CD_FALSE;
    // A driver that cannot report the attribute falls through to the test query below.
    const bool answered = ok(SQLGetConnectAttr(m_h->dbc.get(), SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr));
    if (answered && dead == SQL_CD_TRUE)
        return false;
    // MariaDB's driver answers by asking the server, which costs far less than a query; other drivers
    // may only report a link already found broken.
    if (answered && m_kind == BackendKind::MySql)
        return true;
    // Oracle needs a FROM clause, hence DUAL; any DbFailure means the link is dead, while other
    // exceptions pass through.
    try {
        execute(m_kind == BackendKind::Oracle ? QStringLiteral("SELECT 1 FROM DUAL") : QStringLiteral("SELECT 1"), {});
        return true;
    } catch (const DbFailure&) {
        return false;
    }
}

void OdbcBackend::setCommandTimeout(int seconds) {
    // Stored first, so every statement handle made later carries it even when no session variable
    // can be set.
    m_commandTimeout = seconds;
    // Before open, or for engines other than MySQL, only the stored value changes.
    if (m_kind != BackendKind::MySql || !m_h->connected)
        return;
    // MariaDB's driver leaves the statement time-out to the server, where it is a variable of the session
    // that only some servers have: MariaDB 10.1 on stops any statement (max_statement_time, seconds),
    // MySQL 5.7 on stops only reads (max_execution_time, milliseconds), older ones have neither. The limit
    // is worth having but never worth a connection: a server that refuses both runs without one (the
    // client-side read time-out of the connection text still bounds every wait). Only a lost link fails.
    const int s = seconds > 0 ? seconds : 0;
    // Example: 30 seconds tries max_statement_time = 30, then max_execution_time = 30000; the
    // product is taken in 64 bits so large values do not overflow int.
    const QString attempts[] = {QStringLiteral("SET SESSION max_statement_time = %1").arg(s),
                                QStringLiteral("SET SESSION max_execution_time = %1").arg(qint64(s) * 1000)};
    // The first accepted statement ends the loop; when both are refused the method returns
    // quietly.
    for (const QString& statement : attempts) {
        try {
            execute(statement, {});
            return;
        } catch (const DbFailure& f) {
            // A lost link rethrows the same DbFailure; any other refusal moves on to the next
            // attempt.
            for (const AdoError& e : f.errors)
                if (e.nativeError == adoerr::NativeLinkFailure)
                    throw;
        }
    }
}

ExecResult OdbcBackend::execute(const QString& statement, const std::vector<Variant>& params) {
    const QString sql = m_kind == BackendKind::MySql ? TsqlToSqliteAndMySql::toMySql(statement) : statement;
    OdbcHandles& h = *m_h;
    StmtHandle stmt = newStatement(h, m_kind, m_commandTimeout);
    SQLHSTMT s = stmt.get();
    ExecResult result;
    std::vector<AdoError> errors;
    // Tells whether any gathered error reports a lost link, which stops the walk over the results.
    auto linkDropped = [&]() {
        for (const AdoError& e : errors)
            if (e.nativeError == adoerr::NativeLinkFailure)
                return true;
        return false;
    };
    SQLRETURN rc;
    std::vector<ParamColumn> buffers;
    // Without values the text runs directly; with values it is prepared, checked and bound first.
    if (params.empty()) {
        rc = SQLExecDirectW(s, const_cast<SQLWCHAR*>(w(sql)), SQL_NTS);
    } else {
        // One statement with values: bound as parameters, its rows read like any other.
        const std::vector<std::vector<Variant>> rows{params};
        if (!ok(SQLPrepareW(s, const_cast<SQLWCHAR*>(w(sql)), SQL_NTS)))
            failWith(h.diagnostics(m_kind, SQL_HANDLE_STMT, s, false), QStringLiteral("The statement failed."), m_kind);
        checkRows(h, m_kind, s, rows);
        bindChunk(h, m_kind, s, rows, 0, 1, buffers);
        rc = SQLExecute(s);
    }
    // SQL_NO_DATA still counts as a result (for instance an UPDATE touching no row), so later
    // results are still read.
    bool haveResult = ok(rc) || rc == SQL_NO_DATA;
    // An error with diagnostics does not fail at once: the errors are gathered, the remaining
    // results are read, and all are thrown together at the end.
    if (rc == SQL_ERROR) {
        auto d = h.diagnostics(m_kind, SQL_HANDLE_STMT, s, false);
        errors.insert(errors.end(), d.begin(), d.end());
        if (errors.empty())
            failWith({}, QStringLiteral("The statement failed."), m_kind);
    } else if (!haveResult && rc != SQL_NEED_DATA) {
        failWith(h.diagnostics(m_kind, SQL_HANDLE_STMT, s, false), QStringLiteral("The statement failed."), m_kind);
    }
    // Drain every result of the batch, so errors of later statements are seen too.
    for (int guard = 0; guard < 100000; ++guard) {
        if (haveResult) {
            SQLSMALLINT ncols = 0;
            SQLNumResultCols(s, &ncols);
            if (ncols > 0) {
                // Only the first result with columns is kept; later row sets are passed over by
                // SQLMoreResults.
                if (!result.hasRows) {
                    if (!readResult(s, ncols, result.table,
                                    m_kind == BackendKind::MySql || m_kind == BackendKind::SqlServer)) {
                        auto d = h.diagnostics(m_kind, SQL_HANDLE_STMT, s, false);
                        errors.insert(errors.end(), d.begin(), d.end());
                        // A failed read with diagnostics only adds them to the errors; one without
                        // any fails at once.
                        if (d.empty())
                            failWith(std::move(errors), QStringLiteral("The rows could not be read."), m_kind);
                    }
                    result.hasRows = true;
                }
            } else {
                SQLLEN n = -1;
                // Counts add up over the statements of the batch, and -1 stays only until one
                // reports a count. Example: UPDATEs of 3 and 0 rows give 3.
                if (ok(SQLRowCount(s, &n)) && n >= 0)
                    result.rowsAffected = (result.rowsAffected < 0 ? 0 : result.rowsAffected) + static_cast<long>(n);
            }
        }
        if (linkDropped())
            break;
        rc = SQLMoreResults(s);
        if (rc == SQL_NO_DATA)
            break;
        if (rc == SQL_ERROR) {
            auto d = h.diagnostics(m_kind, SQL_HANDLE_STMT, s, false);
            // HY010 is the ODBC function sequence error; when only such errors remain there is
            // nothing further to read and the walk ends.
            std::erase_if(d, [](const AdoError& e) { return e.sqlState == u"HY010"; });
            if (d.empty())
                break;
            errors.insert(errors.end(), d.begin(), d.end());
            // After an error the next pass reads neither columns nor counts and only moves on.
            haveResult = false;
            continue;
        }
        haveResult = ok(rc);
        if (!haveResult)
            break;
    }
    // Any gathered error wins over the result: rows and counts already read are dropped and the
    // errors are thrown together.
    if (!errors.empty())
        throw DbFailure(std::move(errors));
    return result;
}

namespace {
/// The rows of one statement's first result, fetched as they are asked for.
class OdbcRows : public RowSource {
public:
    // The statement handle is moved in, so this object owns it until fetching ends, fails or the
    // object is destroyed.
    OdbcRows(OdbcHandles& h, BackendKind kind, StmtHandle stmt, std::vector<ResultColumn> cols, bool utf8)
        : m_h(h), m_kind(kind), m_stmt(std::move(stmt)), m_cols(std::move(cols)), m_utf8(utf8) {
        for (const ResultColumn& c : m_cols)
            m_columns.push_back(c.info);
    }
    const std::vector<ColumnInfo>& columns() const override { return m_columns; }
    bool fetch(std::vector<Variant>& row) override {
        // After finish or a failed read m_stmt is empty, and every later fetch returns false.
        if (!m_stmt)
            return false;
        SQLHSTMT s = m_stmt.get();
        const SQLRETURN rc = SQLFetch(s);
        if (rc == SQL_NO_DATA) {
            // Runs after the last row; finish frees the statement and may throw errors of results
            // that came after the rows.
            finish();
            return false;
        }
        // The handle is released before failWith, so a later fetch finds it empty.
        if (!ok(rc) || !readRow(s, m_cols, row, m_utf8)) {
            std::vector<AdoError> errors = m_h.diagnostics(m_kind, SQL_HANDLE_STMT, s, false);
            m_stmt.reset();
            failWith(std::move(errors), QStringLiteral("The rows could not be read."), m_kind);
        }
        return true;
    }

private:
    /// The results after the rows are drained, so that their errors are seen too, as execute sees them.
    void finish() {
        SQLHSTMT s = m_stmt.get();
        std::vector<AdoError> errors;
        // Same walk as in execute, with the same guard and the same handling of HY010, but with no
        // rows or counts read.
        for (int guard = 0; guard < 100000; ++guard) {
            const SQLRETURN more = SQLMoreResults(s);
            if (more == SQL_NO_DATA)
                break;
            if (more == SQL_ERROR) {
                auto d = m_h.diagnostics(m_kind, SQL_HANDLE_STMT, s, false);
                std::erase_if(d, [](const AdoError& e) { return e.sqlState == u"HY010"; });
                if (d.empty())
                    break;
                errors.insert(errors.end(), d.begin(), d.end());
                continue;
            }
            if (!ok(more))
                break;
        }
        // The statement is freed before the errors are thrown, so no failure leaves it open.
        m_stmt.reset();
        if (!errors.empty())
            throw DbFailure(std::move(errors));
    }

    // The backend's handles are held by reference, so the rows must not outlive them; open
    // replaces m_h with a new object.
    OdbcHandles& m_h;
    BackendKind m_kind;
    StmtHandle m_stmt;
    std::vector<ResultColumn> m_cols;
    std::vector<ColumnInfo> m_columns;
    bool m_utf8;
};
} // namespace

std::unique_ptr<RowSource> OdbcBackend::openRows(const QString& statement) {
    const QString sql = m_kind == BackendKind::MySql ? TsqlToSqliteAndMySql::toMySql(statement) : statement;
    OdbcHandles& h = *m_h;
    StmtHandle stmt = newStatement(h, m_kind, m_commandTimeout);
    SQLHSTMT s = stmt.get();
    SQLRETURN rc = SQLExecDirectW(s, const_cast<SQLWCHAR*>(w(sql)), SQL_NTS);
    // The first result that has columns is read as it is asked for; results before it only count rows.
    for (int guard = 0; guard < 100000; ++guard) {
        // Unlike execute, an error here fails at once, before any later result is looked at.
        if (rc == SQL_ERROR || (!ok(rc) && rc != SQL_NO_DATA))
            failWith(h.diagnostics(m_kind, SQL_HANDLE_STMT, s, false), QStringLiteral("The statement failed."), m_kind);
        SQLSMALLINT ncols = 0;
        // SQL_NO_DATA leaves ncols at 0, so the loop moves on to the next result.
        if (ok(rc))
            SQLNumResultCols(s, &ncols);
        if (ncols > 0) {
            std::vector<ResultColumn> cols;
            if (!describeColumns(s, ncols, cols))
                failWith(h.diagnostics(m_kind, SQL_HANDLE_STMT, s, false),
                         QStringLiteral("The rows could not be read."), m_kind);
            // The statement handle moves into the rows; the results after them are walked by
            // finish once the rows are drained.
            return std::make_unique<OdbcRows>(h, m_kind, std::move(stmt), std::move(cols),
                                              m_kind == BackendKind::MySql || m_kind == BackendKind::SqlServer);
        }
        rc = SQLMoreResults(s);
        if (rc == SQL_NO_DATA)
            break;
    }
    // When no result has columns, or the guard runs out, the caller gets an empty set with no
    // columns.
    return std::make_unique<RowsInMemory>(std::vector<ColumnInfo>(), std::vector<std::vector<Variant>>());
}

long OdbcBackend::executeMany(const QString& sql, const std::vector<std::vector<Variant>>& rows) {
    // No rows means no statement is prepared and nothing runs.
    if (rows.empty())
        return 0;
    OdbcHandles& h = *m_h;
    StmtHandle stmt = newStatement(h, m_kind, m_commandTimeout);
    SQLHSTMT s = stmt.get();
    if (!ok(SQLPrepareW(s, const_cast<SQLWCHAR*>(w(sql)), SQL_NTS)))
        failWith(h.diagnostics(m_kind, SQL_HANDLE_STMT, s, false), QStringLiteral("The statement failed."), m_kind);
    // checkRows looks at all rows once, before any chunk is bound.
    checkRows(h, m_kind, s, rows);
    // Drivers differ in how many rows they take per execution; a few thousand keeps memory modest.
    const size_t chunk = rows.size() > 1 ? 2000 : 1;
    long affected = 0;
    for (size_t start = 0; start < rows.size(); start += chunk) {
        const size_t count = qMin(chunk, rows.size() - start);
        // Fresh buffers for each chunk, alive until the end of this pass, past SQLExecute and the
        // counting.
        std::vector<ParamColumn> cols;
        bindChunk(h, m_kind, s, rows, start, count, cols);
        SQLRETURN rc = SQLExecute(s);
        std::vector<AdoError> errors;
        // An error with diagnostics skips the counting and is thrown below; chunks already
        // executed are not undone here.
        if (rc == SQL_ERROR) {
            errors = h.diagnostics(m_kind, SQL_HANDLE_STMT, s, false);
            if (errors.empty())
                failWith({}, QStringLiteral("The statement failed."), m_kind);
        }
        if (rc != SQL_ERROR) {
            for (int guard = 0; guard < 100000; ++guard) {
                SQLLEN n = -1;
                SQLSMALLINT ncols = 0;
                SQLNumResultCols(s, &ncols);
                // Only results without columns add their count, and only when it is positive; -1
                // (unknown) and 0 add nothing.
                if (ncols == 0 && ok(SQLRowCount(s, &n)) && n > 0)
                    affected += static_cast<long>(n);
                SQLRETURN more = SQLMoreResults(s);
                if (more == SQL_NO_DATA)
                    break;
                if (more == SQL_ERROR) {
                    auto d = h.diagnostics(m_kind, SQL_HANDLE_STMT, s, false);
                    std::erase_if(d, [](const AdoError& e) { return e.sqlState == u"HY010"; });
                    // Unlike execute, the first error from SQLMoreResults ends the walk for this
                    // chunk.
                    errors.insert(errors.end(), d.begin(), d.end());
                    break;
                }
                if (!ok(more))
                    break;
            }
        }
        if (!errors.empty())
            throw DbFailure(std::move(errors));
        // The cursor is closed and the parameters unbound so the next chunk can bind its own; the
        // prepared text stays.
        SQLFreeStmt(s, SQL_CLOSE);
        SQLFreeStmt(s, SQL_RESET_PARAMS);
    }
    return affected;
}

// With autocommit off, ODBC keeps the statements that follow in one transaction until commitTrans
// or rollbackTrans turns it back on.
void OdbcBackend::beginTrans() {
    if (!ok(SQLSetConnectAttr(m_h->dbc.get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF),
                              0)))
        failWith(m_h->diagnostics(m_kind, SQL_HANDLE_DBC, m_h->dbc.get(), false),
                 QStringLiteral("The transaction could not be started."), m_kind);
}

namespace {
// The diagnostics are read before autocommit is restored, and autocommit is turned back on even
// when ending the transaction fails.
void endTransaction(OdbcHandles& h, BackendKind kind, SQLSMALLINT how) {
    SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, h.dbc.get(), how);
    std::vector<AdoError> errors;
    if (!ok(rc))
        errors = h.diagnostics(kind, SQL_HANDLE_DBC, h.dbc.get(), false);
    SQLSetConnectAttr(h.dbc.get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    if (!ok(rc))
        failWith(std::move(errors), QStringLiteral("The transaction could not be ended."), kind);
}
} // namespace

void OdbcBackend::commitTrans() {
    endTransaction(*m_h, m_kind, SQL_COMMIT);
}
void OdbcBackend::rollbackTrans() {
    endTransaction(*m_h, m_kind, SQL_ROLLBACK);
}

namespace {
/// Reads a catalog function's result into memory.
ResultTable catalogResult(OdbcHandles& h, BackendKind kind, SQLHSTMT s, SQLRETURN rc) {
    ResultTable t;
    // A failed catalog call fails with the statement's diagnostics; the false passed to readResult
    // gives catalog text the same flag as other engines in execute.
    if (!ok(rc))
        failWith(h.diagnostics(kind, SQL_HANDLE_STMT, s, false), QStringLiteral("The catalog could not be read."),
                 kind);
    SQLSMALLINT ncols = 0;
    SQLNumResultCols(s, &ncols);
    if (ncols > 0 && !readResult(s, ncols, t, false))
        failWith(h.diagnostics(kind, SQL_HANDLE_STMT, s, false), QStringLiteral("The catalog could not be read."),
                 kind);
    return t;
}

// Looks up a column by name, case ignored; -1 when the driver's result lacks it, which at turns
// into null.
int col(const ResultTable& t, const char* name) {
    for (size_t i = 0; i < t.columns.size(); ++i)
        if (t.columns[i].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

Variant at(const std::vector<Variant>& row, int i) {
    return i >= 0 ? row[i] : Variant::null();
}

/// A catalog argument: NULL (any) when empty.
SQLWCHAR* arg(QString& s) {
    return s.isEmpty() ? nullptr : wm(s);
}
SQLSMALLINT argLen(const QString& s) {
    return s.isEmpty() ? 0 : SQL_NTS;
}
} // namespace

ResultTable OdbcBackend::tables(const QString& catalog, const QString& schema, const QString& table,
                                const QString& type) {
    StmtHandle stmt = newStatement(*m_h, m_kind, m_commandTimeout);
    QString c = catalog, s = schema, t = table, ty = type;
    SQLRETURN rc = SQLTablesW(stmt.get(), arg(c), argLen(c), arg(s), argLen(s), arg(t), argLen(t), arg(ty), argLen(ty));
    ResultTable raw = catalogResult(*m_h, m_kind, stmt.get(), rc);
    ResultTable out;
    out.columns = tablesSchemaColumns();
    int cCat = col(raw, "TABLE_CAT"), cSch = col(raw, "TABLE_SCHEM"), cName = col(raw, "TABLE_NAME"),
        cType = col(raw, "TABLE_TYPE"), cRem = col(raw, "REMARKS");
    for (const auto& r : raw.rows) {
        // Catalog arguments are patterns ("_" matches any letter): keep exact names only.
        if (!table.isEmpty() && at(r, cName).toString().compare(table, Qt::CaseInsensitive) != 0)
            continue;
        // Nine fields per row in the order of tablesSchemaColumns; those ODBC does not supply are
        // null.
        out.rows.push_back({at(r, cCat), at(r, cSch), at(r, cName), at(r, cType), Variant::null(), at(r, cRem),
                            Variant::null(), Variant::null(), Variant::null()});
    }
    return out;
}

ResultTable OdbcBackend::columns(const QString& catalog, const QString& schema, const QString& table,
                                 const QString& column) {
    StmtHandle stmt = newStatement(*m_h, m_kind, m_commandTimeout);
    QString c = catalog, s = schema, t = table, co = column;
    SQLRETURN rc =
        SQLColumnsW(stmt.get(), arg(c), argLen(c), arg(s), argLen(s), arg(t), argLen(t), arg(co), argLen(co));
    ResultTable raw = catalogResult(*m_h, m_kind, stmt.get(), rc);
    ResultTable out;
    out.columns = columnsSchemaColumns();
    int cCat = col(raw, "TABLE_CAT"), cSch = col(raw, "TABLE_SCHEM"), cTab = col(raw, "TABLE_NAME"),
        cCol = col(raw, "COLUMN_NAME"), cPos = col(raw, "ORDINAL_POSITION"), cDef = col(raw, "COLUMN_DEF"),
        cNull = col(raw, "NULLABLE"), cType = col(raw, "DATA_TYPE"), cTypeName = col(raw, "TYPE_NAME"),
        cSize = col(raw, "COLUMN_SIZE"), cDigits = col(raw, "DECIMAL_DIGITS");
    for (const auto& r : raw.rows) {
        if (!table.isEmpty() && at(r, cTab).toString().compare(table, Qt::CaseInsensitive) != 0)
            continue;
        if (!column.isEmpty() && at(r, cCol).toString().compare(column, Qt::CaseInsensitive) != 0)
            continue;
        int adoType = adoTypeOf(static_cast<SQLSMALLINT>(at(r, cType).toInt64()), at(r, cTypeName).toString(), false);
        // The column size is given as length only for text types and as precision only for numeric
        // and currency types, with their decimal digits; otherwise these stay null.
        bool text = adoType == ado::adChar || adoType == ado::adVarChar || adoType == ado::adLongVarChar ||
                    adoType == ado::adWChar || adoType == ado::adVarWChar || adoType == ado::adLongVarWChar;
        bool numeric = adoType == ado::adNumeric || adoType == ado::adCurrency;
        Variant def = at(r, cDef);
        // A non-null COLUMN_DEF marks a default, and any NULLABLE other than 0 marks the column
        // nullable.
        out.rows.push_back({at(r, cCat), at(r, cSch), at(r, cTab), at(r, cCol), at(r, cPos), Variant(!def.isNull()),
                            def, Variant(at(r, cNull).toInt64() != 0), Variant(adoType),
                            text ? at(r, cSize) : Variant::null(), numeric ? at(r, cSize) : Variant::null(),
                            numeric ? at(r, cDigits) : Variant::null()});
    }
    return out;
}

std::vector<QString> OdbcBackend::primaryKey(const QString& table) {
    StmtHandle stmt = newStatement(*m_h, m_kind, m_commandTimeout);
    QString t = table;
    // Catalog and schema are given as null, so the table is looked up in any of them.
    SQLRETURN rc = SQLPrimaryKeysW(stmt.get(), nullptr, 0, nullptr, 0, wm(t), SQL_NTS);
    ResultTable raw = catalogResult(*m_h, m_kind, stmt.get(), rc);
    int cCol = col(raw, "COLUMN_NAME"), cSeq = col(raw, "KEY_SEQ");
    std::vector<std::pair<long long, QString>> keys;
    for (const auto& r : raw.rows)
        keys.emplace_back(at(r, cSeq).toInt64(), at(r, cCol).toString());
    // Pairs sort by KEY_SEQ first, so (2,"b"),(1,"a") yields a then b.
    std::sort(keys.begin(), keys.end());
    std::vector<QString> out;
    for (auto& k : keys)
        out.push_back(k.second);
    return out;
}

std::vector<std::vector<QString>> OdbcBackend::uniqueKeys(const QString& table) {
    StmtHandle stmt = newStatement(*m_h, m_kind, m_commandTimeout);
    QString t = table;
    // Only unique indexes are asked for; SQL_QUICK lets the driver skip exact statistics.
    SQLRETURN rc = SQLStatisticsW(stmt.get(), nullptr, 0, nullptr, 0, wm(t), SQL_NTS, SQL_INDEX_UNIQUE, SQL_QUICK);
    ResultTable raw = catalogResult(*m_h, m_kind, stmt.get(), rc);
    int cName = col(raw, "INDEX_NAME"), cType = col(raw, "TYPE"), cSeq = col(raw, "ORDINAL_POSITION"),
        cCol = col(raw, "COLUMN_NAME"), cFilter = col(raw, "FILTER_CONDITION");
    std::map<QString, std::vector<std::pair<long long, QString>>> indexes;
    std::set<QString> refused;
    for (const auto& r : raw.rows) {
        // A SQL_TABLE_STAT row describes the table itself, not an index.
        if (at(r, cType).toInt64() == SQL_TABLE_STAT)
            continue;
        const QString name = at(r, cName).toString();
        // A filtered index holds only for the rows it covers, and an expression is no column.
        if (!at(r, cFilter).isNull() || at(r, cCol).isNull())
            refused.insert(name);
        // A refused index still gathers its columns here but is dropped when the keys are built.
        indexes[name].emplace_back(at(r, cSeq).toInt64(), at(r, cCol).toString());
    }
    std::vector<std::vector<QString>> out;
    // std::map orders the keys by index name.
    for (auto& [name, columns] : indexes) {
        if (refused.count(name))
            continue;
        std::sort(columns.begin(), columns.end());
        std::vector<QString> key;
        for (auto& c : columns)
            key.push_back(c.second);
        out.push_back(std::move(key));
    }
    return out;
}

QString OdbcBackend::currentDatabase() {
    SQLWCHAR buf[512];
    SQLINTEGER len = 0;
    if (!ok(SQLGetConnectAttrW(m_h->dbc.get(), SQL_ATTR_CURRENT_CATALOG, buf, sizeof(buf), &len)))
        return QString();
    // The length comes in bytes and is halved for 2-byte characters, capped at 511 to stay inside
    // the buffer.
    return fromW(buf, qMin<qsizetype>(len / 2, 511));
}

void OdbcBackend::useDatabase(const QString& name) {
    QString n = name;
    // Given as a terminated string: drivers disagree on whether the length counts bytes or characters.
    if (!ok(SQLSetConnectAttrW(m_h->dbc.get(), SQL_ATTR_CURRENT_CATALOG, wm(n), SQL_NTS)))
        failWith(m_h->diagnostics(m_kind, SQL_HANDLE_DBC, m_h->dbc.get(), false),
                 QStringLiteral("Cannot switch to database \"%1\".").arg(name), m_kind);
}

void OdbcBackend::setIsolationLevel(long level) {
    // Levels map by threshold, from the lowest up: a value at or below read-uncommitted gives read
    // uncommitted, one between the read-committed and repeatable-read constants gives repeatable
    // read, anything above gives serializable.
    SQLULEN v = level <= ado::XactReadUncommitted  ? SQL_TXN_READ_UNCOMMITTED
                : level <= ado::XactReadCommitted  ? SQL_TXN_READ_COMMITTED
                : level <= ado::XactRepeatableRead ? SQL_TXN_REPEATABLE_READ
                                                   : SQL_TXN_SERIALIZABLE;
    if (!ok(SQLSetConnectAttr(m_h->dbc.get(), SQL_ATTR_TXN_ISOLATION, reinterpret_cast<SQLPOINTER>(v), 0)))
        failWith(m_h->diagnostics(m_kind, SQL_HANDLE_DBC, m_h->dbc.get(), false),
                 QStringLiteral("The isolation level could not be set."), m_kind);
}

// Doubles the closing quote inside the name. Example: a]b gives [a]]b] on SQL Server, a`b gives
// `a``b` on MySQL, and a"b gives "a""b" on every other engine.
QString OdbcBackend::quoteName(const QString& name) const {
    QString n = name;
    if (m_kind == BackendKind::SqlServer) {
        n.replace(u']', QStringLiteral("]]"));
        return u'[' + n + u']';
    }
    if (m_kind == BackendKind::MySql) {
        n.replace(u'`', QStringLiteral("``"));
        return u'`' + n + u'`';
    }
    n.replace(u'"', QStringLiteral("\"\""));
    return u'"' + n + u'"';
}
