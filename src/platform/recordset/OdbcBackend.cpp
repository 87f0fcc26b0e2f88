/*
 * Runs the recordset layer's database work over the wide-character ODBC API. open() builds the
 * environment and connection handles from a ConnectionTarget. execute() sends a statement or
 * batch, optionally with one row of bound values, and reads the first rowset into an in-memory
 * ResultTable; executeMany() binds many value rows column-wise in chunks. The catalog methods
 * reshape ODBC catalog results into the program's schema columns. Handles owns the connection and
 * masks the password in driver messages; mapDiag turns each diagnostic into an AdoError that is
 * thrown inside DbFailure. m_kind, which can be refined after connecting, steers quoting, MySQL
 * translation and error mapping.
 */
#include "OdbcBackend.h"

#include "platform/recordset/AdoConstants.h"
#include "platform/recordset/SqlServerToSqlite.h"
#include "platform/util/ProgramFolder.h"

#include <QDateTime>
#include <cstring>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

namespace {

// Each deleter frees its handle with the matching ODBC handle type, so statements are freed when a
// method returns or throws, and connections and environments are freed when Handles resets them.
struct EnvDeleter {
    void operator()(SQLHANDLE h) const noexcept { SQLFreeHandle(SQL_HANDLE_ENV, h); }
};
struct DbcDeleter {
    void operator()(SQLHANDLE h) const noexcept { SQLFreeHandle(SQL_HANDLE_DBC, h); }
};
struct StmtDeleter {
    void operator()(SQLHANDLE h) const noexcept { SQLFreeHandle(SQL_HANDLE_STMT, h); }
};
using EnvHandle = std::unique_ptr<void, EnvDeleter>;
using DbcHandle = std::unique_ptr<void, DbcDeleter>;
using StmtHandle = std::unique_ptr<void, StmtDeleter>;

// SQL_SUCCESS_WITH_INFO counts as success; its warnings are read only where diagnostics() is
// called.
inline bool ok(SQLRETURN rc) {
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// Hands ODBC the QString's own UTF-16 buffer, which QString keeps terminated; the pointer is valid
// only while s lives unchanged.
const SQLWCHAR* w(const QString& s) {
    return reinterpret_cast<const SQLWCHAR*>(s.utf16());
}
// data() detaches and yields a writable buffer, for API slots typed non-const such as catalog
// arguments and SQL_ATTR_CURRENT_CATALOG.
SQLWCHAR* wm(QString& s) {
    return reinterpret_cast<SQLWCHAR*>(s.data());
}
// chars counts UTF-16 units, not bytes; callers that get byte lengths from ODBC halve them first.
QString fromW(const SQLWCHAR* p, qsizetype chars) {
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(p), chars);
}

// Translates MySQL and MariaDB server numbers into the program's shared native codes, so mapDiag
// tests one set of codes for every engine; other kinds pass through unchanged.
int32_t mapNative(BackendKind kind, int32_t native) {
    if (kind != BackendKind::MySql)
        return native;
    switch (native) {
    case 1062: // duplicate entry
    case 1586:
    case 1022:
        return adoerr::NativeDuplicateKey;
    case 1451: // row is referenced
    case 1452: // parent row missing
    case 1216:
    case 1217:
    case 3819: // check constraint
    case 4025:
        return adoerr::NativeReference;
    case 1406: // data too long
        return adoerr::NativeTruncation;
    case 1048: // column cannot be null
        return adoerr::NativeNullNotAllowed;
    case 1146: // table doesn't exist
        return adoerr::NativeNoSuchObject;
    case 1054: // unknown column
        return adoerr::NativeNoSuchColumn;
    case 1064: // syntax
        return adoerr::NativeSyntax;
    case 1045: // access denied
        return adoerr::NativeLoginFailed;
    case 2006: // server has gone away
    case 2013: // lost connection during query
    case 2055: // lost connection (system error)
    case 1927: // connection was killed
    case 4031: // disconnected by the server
        return adoerr::NativeLinkFailure;
    case 1969: // max_statement_time exceeded
        // Becomes 0 here; mapDiag still sees the driver's own number and reports a timeout.
        return 0;
    default:
        return native;
    }
}

// The source text put on every AdoError; MySQL and unnamed ODBC engines share the generic ODBC
// provider name.
QString sourceFor(BackendKind kind) {
    switch (kind) {
    case BackendKind::SqlServer:
        return QStringLiteral("Microsoft OLE DB Provider for SQL Server");
    case BackendKind::Oracle:
        return QStringLiteral("OraOLEDB");
    default:
        return QStringLiteral("Microsoft OLE DB Provider for ODBC Drivers");
    }
}

/// The server's error number read from its message, for MariaDB diagnostics that arrive without it
/// (the driver drops the number for errors of the later statements of a batch).
int32_t mySqlNumberFromText(const QString& text) {
    // Fragments are tried in order and the first one found, ignoring case, wins, e.g. "Duplicate
    // entry 'x' for key 'PRIMARY'" gives 1062.
    static const std::pair<const char*, int32_t> known[] = {
        {"Duplicate entry", 1062},
        {"Cannot add or update a child row", 1452},
        {"Cannot delete or update a parent row", 1451},
        {"Data too long for column", 1406},
        {"Out of range value", 1264},
        {"cannot be null", 1048},
        {"doesn't exist", 1146},
        {"Unknown column", 1054},
        {"You have an error in your SQL syntax", 1064},
        {"server has gone away", 2006},
        {"Lost connection", 2013},
        {"Connection was killed", 1927},
    };
    for (const auto& [fragment, number] : known)
        if (text.contains(QLatin1String(fragment), Qt::CaseInsensitive))
            return number;
    return 0;
}

/// The ADO number for one ODBC diagnostic.
AdoError mapDiag(BackendKind kind, const QString& state, int32_t driverNative, const QString& text, bool connecting) {
    // The state is rewritten only for MySQL diagnostics that came without a number and with HY000;
    // all other diagnostics keep the driver's state.
    QString sqlState = state;
    if (kind == BackendKind::MySql && driverNative == 0) {
        // The recovered number also feeds mapNative below, so a number found in the text maps like
        // one the driver gave.
        driverNative = mySqlNumberFromText(text);
        // ... and reports HY000 for them: give the state the driver gives for the same error elsewhere.
        if (state == u"HY000") {
            // E.g. "Duplicate entry ..." with HY000 recovers 1062 and state 23000; mapNative then
            // gives NativeDuplicateKey, and the number becomes Integrity.
            static const std::pair<int32_t, const char*> states[] = {
                {1062, "23000"}, {1451, "23000"}, {1452, "23000"}, {1048, "23000"}, {1406, "22001"}, {1264, "22003"},
                {1146, "42S02"}, {1054, "42S22"}, {1064, "42000"}, {2006, "08S01"}, {2013, "08S01"}, {1927, "08S01"}};
            for (const auto& [number, st] : states)
                if (number == driverNative)
                    sqlState = QLatin1String(st);
        }
    }
    AdoError e;
    e.sqlState = sqlState;
    e.description = text;
    e.source = sourceFor(kind);
    int32_t native = mapNative(kind, driverNative);
    // The two-character SQLSTATE class, e.g. "42" for "42S02", which several branches below test.
    const QString cls = sqlState.left(2);
    // Once connected, these states mean the link broke, so they are marked NativeLinkFailure;
    // execute() stops draining results when it sees that mark.
    if (!connecting && (sqlState == u"08S01" || sqlState == u"08003" || sqlState == u"08007"))
        native = adoerr::NativeLinkFailure;
    // While connecting, a link-failure code goes back to the driver's own number; class 08 or IM
    // still gives Unspecified below.
    if (connecting && native == adoerr::NativeLinkFailure)
        native = driverNative;
    e.nativeError = native;
    // The branches are ordered and the first match wins. E.g. state 42S02 with MySQL 1146: it is
    // not a link failure, login, integrity, overflow or conversion case, so it gives NoSuchObject
    // before the class 42 test would give CommandText.
    if (native == adoerr::NativeLinkFailure || cls == u"08" || cls == u"IM")
        e.number = adoerr::Unspecified;
    else if (sqlState == u"28000" || native == adoerr::NativeLoginFailed)
        e.number = adoerr::LoginFailed;
    else if (connecting)
        e.number = adoerr::Unspecified;
    else if (cls == u"23" || native == adoerr::NativeDuplicateKey || native == adoerr::NativeReference ||
             native == adoerr::NativeNullNotAllowed)
        e.number = adoerr::Integrity;
    else if (sqlState == u"22001" || sqlState == u"22003" || native == adoerr::NativeTruncation)
        e.number = adoerr::DataOverflow;
    else if (cls == u"22" || cls == u"07")
        e.number = adoerr::CantConvert;
    else if (sqlState == u"42S02" || native == adoerr::NativeNoSuchObject)
        e.number = adoerr::NoSuchObject;
    else if (sqlState == u"HYT00" || sqlState == u"HYT01" || (kind == BackendKind::MySql && driverNative == 1969))
        e.number = adoerr::Timeout;
    else if (cls == u"42" || cls == u"37" || native == adoerr::NativeSyntax || native == adoerr::NativeNoSuchColumn)
        e.number = adoerr::CommandText;
    else if (cls == u"HY" && driverNative == 0)
        e.number = adoerr::Unspecified;
    else
        e.number = adoerr::CommandText;
    return e;
}

// fraction holds nanoseconds; dividing by 1,000,000 keeps milliseconds, e.g. 123456789 becomes 123
// ms, and finer digits are dropped.
QDateTime fromTimestamp(const SQL_TIMESTAMP_STRUCT& t) {
    QDate d(t.year, t.month, t.day);
    QTime tm(t.hour, t.minute, t.second, static_cast<int>(t.fraction / 1000000));
    return QDateTime(d, tm);
}

// Uses the driver's SQL type, refined by its type name and unsigned flag. DECIMAL or NUMERIC types
// named with "money" become currency, TINYINT is always unsigned, and unknown types become wide
// text, which readResult reads as text.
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
        if (typeName.contains(u"money", Qt::CaseInsensitive))
            return ado::adCurrency;
        return ado::adNumeric;
    case SQL_INTEGER:
        return isUnsigned ? ado::adUnsignedInt : ado::adInteger;
    case SQL_SMALLINT:
        return isUnsigned ? ado::adUnsignedSmallInt : ado::adSmallInt;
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
    default:
        return ado::adVarWChar;
    }
}

// Fixed types get constant sizes. Text, binary and other types take the driver's column size, with
// 0 or anything above 2147483647 clamped to 2147483647 so the result fits a long.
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
        return columnSize > 2147483647ULL || columnSize == 0 ? 2147483647L : static_cast<long>(columnSize);
    }
}

/// Parameter arrays for one column of "?" markers, bound column-wise.
struct ParamColumn {
    // Defaults describe an all-NULL column sent as one-byte VARCHAR; bindChunk overwrites them per
    // column.
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLSMALLINT sqlType = SQL_VARCHAR;
    SQLULEN columnSize = 1;
    SQLSMALLINT digits = 0;
    SQLLEN width = 1; // bytes per element
    // count elements of width bytes each; row r starts at width*r, as column-wise binding
    // requires.
    std::vector<char> data;
    // One entry per row: SQL_NULL_DATA, a byte length for text and binary, or 0 for fixed-size C
    // types, whose length ODBC takes from the type.
    std::vector<SQLLEN> ind;
};

// Returns a description of the first NUL or unpaired UTF-16 surrogate with a 1-based position,
// e.g. "a\0b" gives position 2, or an empty string when the text has neither.
QString badText(const QString& t) {
    for (qsizetype k = 0; k < t.size(); ++k) {
        QChar c = t[k];
        if (c.isNull())
            return QStringLiteral("a NUL character at position %1").arg(k + 1);
        if ((c.isHighSurrogate() && (k + 1 >= t.size() || !t[k + 1].isLowSurrogate())) ||
            (c.isLowSurrogate() && (k == 0 || !t[k - 1].isHighSurrogate())))
            return QStringLiteral("an invalid character at position %1").arg(k + 1);
    }
    return QString();
}

} // namespace

// Owns the environment and connection. dbc is declared after env, so it is destroyed first, as
// ODBC needs. password and driverName serve only diagnostics().
struct OdbcBackend::Handles {
    EnvHandle env;
    DbcHandle dbc;
    bool connected = false;
    QString password;
    QString driverName;

    // ODBC will not free a connection handle that is still connected, so a live link is closed
    // before the members are destroyed.
    ~Handles() {
        if (connected && dbc)
            SQLDisconnect(dbc.get());
    }

    /// The errors the driver reports for a failed call. Informational records are left out, unless they are all
    /// there is (the driver manager reports a driver it cannot load that way).
    std::vector<AdoError> diagnostics(BackendKind kind, SQLSMALLINT type, SQLHANDLE h, bool connecting) const {
        std::vector<AdoError> out, infos;
        // Reads records 1 to 63 and stops at the first call that does not succeed, which is
        // normally SQL_NO_DATA after the last record.
        for (SQLSMALLINT rec = 1; rec < 64; ++rec) {
            SQLWCHAR state[6] = {};
            SQLINTEGER native = 0;
            SQLWCHAR msg[2048];
            SQLSMALLINT len = 0;
            SQLRETURN rc = SQLGetDiagRecW(type, h, rec, state, &native, msg, 2048, &len);
            if (!ok(rc))
                break;
            // A SQLSTATE is always five characters; the sixth slot holds the terminator.
            QString st = fromW(state, 5);
            // len gives the full message length even when it was cut to the buffer, so it is
            // capped at the 2047 characters actually written.
            QString text = fromW(msg, qMin<qsizetype>(len, 2047));
            // Any password longer than two characters is replaced wherever it appears in the
            // driver's message.
            if (!password.isEmpty() && password.size() > 2)
                text.replace(password, QStringLiteral("****"));
            // Missing-driver states, or the "Can't open lib" text, are reworded to name
            // driverName, which open() took from the target or the DRIVER key.
            if (st == u"IM002" || st == u"IM003" || text.contains(u"Can't open lib"))
                text = QStringLiteral("The ODBC driver \"%1\" is not installed or cannot be loaded (%2).")
                           .arg(driverName, text);
            // Class 01 warnings and native numbers 5701 and 5703 count as informational, kept
            // apart from real errors.
            const bool info = st.startsWith(u"01") || native == 5701 || native == 5703;
            (info ? infos : out).push_back(mapDiag(kind, st, native, text, connecting));
        }
        // With no real errors, the informational records are returned as Unspecified, so a failed
        // call still has something to report.
        if (out.empty()) {
            for (AdoError& e : infos)
                e.number = adoerr::Unspecified;
            return infos;
        }
        return out;
    }
};

// Handles exists from construction, so close() and isAlive() can run before any open().
OdbcBackend::OdbcBackend(BackendKind kind) : m_kind(kind), m_h(std::make_unique<Handles>()) {}

// Disconnects and frees the handles; close() leaves nothing to undo when the backend never opened.
OdbcBackend::~OdbcBackend() {
    close();
}

namespace {
// The engine a connection reached through a DSN or a driver the text does not name, as the server
// calls itself; Odbc when it is none the program knows.
BackendKind kindOfServer(SQLHDBC dbc) {
    // SQL_DBMS_NAME is checked for MySQL/MariaDB, then SQL Server, then Oracle; any failure or
    // other name leaves the kind as plain Odbc.
    SQLWCHAR name[256] = {};
    SQLSMALLINT bytes = 0;
    if (!ok(SQLGetInfoW(dbc, SQL_DBMS_NAME, name, sizeof name, &bytes)))
        return BackendKind::Odbc;
    // bytes is a byte count, so it is halved into UTF-16 units and capped at the 255 the buffer
    // holds.
    const QString dbms = fromW(name, qMin<qsizetype>(bytes / qsizetype(sizeof(SQLWCHAR)), 255));
    if (dbms.contains(u"MariaDB", Qt::CaseInsensitive) || dbms.contains(u"MySQL", Qt::CaseInsensitive))
        return BackendKind::MySql;
    if (dbms.contains(u"SQL Server", Qt::CaseInsensitive))
        return BackendKind::SqlServer;
    if (dbms.contains(u"Oracle", Qt::CaseInsensitive))
        return BackendKind::Oracle;
    return BackendKind::Odbc;
}

// Always throws: the driver's errors when there are any, else a single Unspecified error carrying
// fallback as its description.
[[noreturn]] void failWith(std::vector<AdoError> errors, const QString& fallback, BackendKind kind) {
    if (errors.empty()) {
        AdoError e;
        e.number = adoerr::Unspecified;
        e.description = fallback;
        e.source = sourceFor(kind);
        errors.push_back(e);
    }
    throw DbFailure(std::move(errors));
}
} // namespace

// Starting from a fresh Handles drops any earlier connection, whose destructor disconnects it. The
// driver name is only used to word "driver not installed" messages; a DRIVER key in the ODBC text
// wins over the setting.
void OdbcBackend::open(const ConnectionTarget& target, int loginTimeout, int commandTimeout) {
    m_h = std::make_unique<Handles>();
    m_h->password = target.password;
    m_h->driverName = target.kind == BackendKind::SqlServer ? ConnectionText::sqlServerDriver()
                      : target.kind == BackendKind::Oracle  ? ConnectionText::oracleDriver()
                                                            : QString();
    {
        std::vector<std::pair<QString, QString>> pairs;
        ConnectionText::parse(target.odbcText, pairs);
        QString d = ConnectionText::value(pairs, {"DRIVER"});
        if (!d.isEmpty())
            m_h->driverName = d;
    }
    SQLHANDLE env = SQL_NULL_HANDLE;
    if (!ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        failWith({}, QStringLiteral("The ODBC driver manager could not be initialised."), m_kind);
    m_h->env.reset(env);
    // ODBC requires the version attribute on the environment before a connection handle is
    // allocated from it.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLHANDLE dbc = SQL_NULL_HANDLE;
    if (!ok(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc)))
        failWith(m_h->diagnostics(m_kind, SQL_HANDLE_ENV, env, true),
                 QStringLiteral("The ODBC connection could not be allocated."), m_kind);
    m_h->dbc.reset(dbc);
    // Zero or a negative value leaves the driver's own login timeout.
    if (loginTimeout > 0) {
        SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(loginTimeout)),
                          0);
    }
    QString text = target.odbcText;
    // Receives the completed connection string; NOPROMPT means the driver never opens a dialog and
    // fails instead when details are missing.
    SQLWCHAR out[1024];
    SQLSMALLINT outLen = 0;
    SQLRETURN rc = SQLDriverConnectW(dbc, nullptr, const_cast<SQLWCHAR*>(w(text)), SQL_NTS, out, 1024, &outLen,
                                     SQL_DRIVER_NOPROMPT);
    if (!ok(rc)) {
        // Diagnostics are read before the handles are reset, because freeing the connection
        // discards its records.
        auto errors = m_h->diagnostics(m_kind, SQL_HANDLE_DBC, dbc, true);
        m_h->dbc.reset();
        m_h->env.reset();
        failWith(
            std::move(errors),
            QStringLiteral("Cannot connect to \"%1\".").arg(target.server.isEmpty() ? target.database : target.server),
            m_kind);
    }
    // Set only after success, so close() and ~Handles disconnect only a link that was made.
    m_h->connected = true;
    // Quoting and error numbers follow the engine, so an unnamed one is asked what it is.
    if (m_kind == BackendKind::Odbc)
        m_kind = kindOfServer(dbc);
    // Runs after m_kind is final, so a MySQL server reached through a DSN also gets its session
    // time-out; a failure here throws out of open().
    setCommandTimeout(commandTimeout);
}

// Repeatable: after the first call connected is false and the handles are empty, so a second call
// only resets empty pointers.
void OdbcBackend::close() noexcept {
    if (!m_h)
        return;
    if (m_h->connected && m_h->dbc)
        SQLDisconnect(m_h->dbc.get());
    m_h->connected = false;
    m_h->dbc.reset();
    m_h->env.reset();
}

// Checks in order: never connected gives false; a driver reporting the link dead gives false;
// MySQL with an answer gives true; otherwise a trivial query runs and any DbFailure gives false.
bool OdbcBackend::isAlive() {
    if (!m_h->connected)
        return false;
    SQLUINTEGER dead = SQL_CD_FALSE;
    const bool answered = ok(SQLGetConnectAttr(m_h->dbc.get(), SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr));
    if (answered && dead == SQL_CD_TRUE)
        return false;
    // MariaDB's driver answers by asking the server, which costs far less than a query; other drivers
    // may only report a link already found broken.
    if (answered && m_kind == BackendKind::MySql)
        return true;
    try {
        // Oracle needs FROM DUAL for a SELECT without a table.
        execute(m_kind == BackendKind::Oracle ? QStringLiteral("SELECT 1 FROM DUAL") : QStringLiteral("SELECT 1"), {});
        return true;
    } catch (const DbFailure&) {
        return false;
    }
}

// The value is stored for later statements (newStatement applies it when above zero). On a
// connected MySQL link it is also sent to the server, with negative values sent as 0.
void OdbcBackend::setCommandTimeout(int seconds) {
    m_commandTimeout = seconds;
    // MariaDB's driver leaves the statement time-out to the server: there it is a setting of the session.
    if (m_kind == BackendKind::MySql && m_h->connected)
        execute(QStringLiteral("SET SESSION max_statement_time = %1").arg(seconds > 0 ? seconds : 0), {});
}

namespace {

// Every operation gets its own statement handle; allocation errors are read from the connection,
// since no statement exists yet.
StmtHandle newStatement(OdbcBackend::Handles& h, BackendKind kind, int timeout) {
    SQLHANDLE stmt = SQL_NULL_HANDLE;
    if (!ok(SQLAllocHandle(SQL_HANDLE_STMT, h.dbc.get(), &stmt)))
        failWith(h.diagnostics(kind, SQL_HANDLE_DBC, h.dbc.get(), false),
                 QStringLiteral("The statement could not be prepared: the connection is not usable."), kind);
    StmtHandle s(stmt);
    if (timeout > 0)
        SQLSetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(timeout)), 0);
    return s;
}

/// Text from the database: UTF-8, or Windows-1252 when the bytes are not valid UTF-8.
QString decodeValue(const char* p, qsizetype n) {
    // Bytes below 0x80 take the Latin-1 path, which gives the same text as UTF-8 for ASCII, e.g.
    // "abc"; any higher byte sends the whole value to paths::decodeText.
    for (qsizetype i = 0; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) >= 0x80)
            return paths::decodeText(QByteArray(p, n));
    return QString::fromLatin1(p, n);
}

/// Reads a value that may come in several pieces. `terminator` is the size of the end mark the driver writes
/// after text (0 for binary). Returns false on a driver error.
bool readPieces(SQLHSTMT stmt, SQLUSMALLINT col, SQLSMALLINT cType, SQLLEN terminator, QByteArray& out, bool& isNull) {
    // room is the data the driver writes per call after its end mark. E.g. 20000 bytes of text
    // with a one-byte mark: room is 8191, so three calls append 8191, 8191 and 3618, and the last
    // ends with SQL_SUCCESS.
    char buf[8192];
    const SQLLEN room = static_cast<SQLLEN>(sizeof(buf)) - terminator;
    out.clear();
    isNull = false;
    for (;;) {
        SQLLEN ind = 0;
        SQLRETURN rc = SQLGetData(stmt, col, cType, buf, sizeof(buf), &ind);
        // SQL_NO_DATA arrives once every piece has been taken, including for an empty value on
        // some drivers.
        if (rc == SQL_NO_DATA)
            break;
        if (!ok(rc))
            return false;
        if (ind == SQL_NULL_DATA) {
            isNull = true;
            return true;
        }
        // ind is the length still left, or SQL_NO_TOTAL; above room it means the buffer was
        // filled, so exactly room bytes are taken.
        out.append(buf, (ind == SQL_NO_TOTAL || ind > room) ? room : ind);
        // SQL_SUCCESS marks the last piece; SQL_SUCCESS_WITH_INFO (truncation) means more remain.
        if (rc == SQL_SUCCESS)
            break;
    }
    return true;
}

// The UTF-8 path asks for SQL_C_CHAR with a one-byte end mark; the wide path asks for SQL_C_WCHAR
// with a two-byte mark and halves the bytes into UTF-16 units.
bool readText(SQLHSTMT stmt, SQLUSMALLINT col, Variant& out, bool utf8) {
    // Drivers that speak UTF-8 hand it over as it is: no conversion per value inside the driver.
    QByteArray bytes;
    bool isNull = false;
    if (!readPieces(stmt, col, utf8 ? SQL_C_CHAR : SQL_C_WCHAR, utf8 ? 1 : sizeof(SQLWCHAR), bytes, isNull))
        return false;
    if (isNull)
        out = Variant::null();
    else if (utf8)
        out = Variant(decodeValue(bytes.constData(), bytes.size()));
    else
        out = Variant(QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2));
    return true;
}

// Binary data carries no end mark, so the terminator size is 0.
bool readBinary(SQLHSTMT stmt, SQLUSMALLINT col, Variant& out) {
    QByteArray bytes;
    bool isNull = false;
    if (!readPieces(stmt, col, SQL_C_BINARY, 0, bytes, isNull))
        return false;
    out = isNull ? Variant::null() : Variant(bytes);
    return true;
}

// Per-column facts kept from the describe pass for the fetch loop: the ColumnInfo handed to the
// table plus the raw SQL type and unsigned flag.
struct ColumnRead {
    ColumnInfo info;
    SQLSMALLINT sqlType = 0;
    bool isUnsigned = false;
};

/// Reads the current result of a statement into memory.
bool readResult(SQLHSTMT stmt, SQLSMALLINT ncols, ResultTable& table, bool utf8) {
    // First every column is described, then all rows are fetched. Each row's columns are read left
    // to right with SQLGetData, in the C type their ADO type calls for. Any failed driver call
    // returns false at once, and the caller reads the diagnostics.
    std::vector<ColumnRead> cols(ncols);
    for (SQLUSMALLINT c = 1; c <= ncols; ++c) {
        ColumnRead& cr = cols[c - 1];
        SQLWCHAR name[512];
        SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        // Names longer than 511 characters are cut to what the buffer holds.
        if (!ok(SQLDescribeColW(stmt, c, name, 512, &nameLen, &type, &size, &digits, &nullable)))
            return false;
        cr.info.name = fromW(name, qMin<qsizetype>(nameLen, 511));
        cr.sqlType = type;
        SQLLEN num = 0;
        // A failed attribute call leaves num at 0, which reads as not unsigned and not
        // auto-increment.
        SQLColAttributeW(stmt, c, SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &num);
        cr.isUnsigned = num == SQL_TRUE;
        num = 0;
        SQLColAttributeW(stmt, c, SQL_DESC_AUTO_UNIQUE_VALUE, nullptr, 0, nullptr, &num);
        cr.info.autoIncrement = num == SQL_TRUE;
        SQLWCHAR attr[512];
        SQLSMALLINT attrLen = 0;
        QString typeName;
        // The type name serves only the money test in adoTypeOf; its length comes in bytes, hence
        // the halving.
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
        // Only numeric and currency columns carry precision (the column size) and scale (the
        // decimal digits).
        if (cr.info.adoType == ado::adNumeric || cr.info.adoType == ado::adCurrency) {
            cr.info.precision = static_cast<int>(size);
            cr.info.scale = digits;
        }
    }
    // Columns are appended only after every column has been described, so a describe failure adds
    // none.
    for (const ColumnRead& cr : cols)
        table.columns.push_back(cr.info);

    for (;;) {
        SQLRETURN rc = SQLFetch(stmt);
        if (rc == SQL_NO_DATA)
            break;
        if (!ok(rc))
            return false;
        // Starts as Empty values; each column overwrites its slot, so a column whose read fails
        // leaves Empty before readResult returns false.
        std::vector<Variant> row(ncols);
        for (SQLUSMALLINT c = 1; c <= ncols; ++c) {
            const ColumnRead& cr = cols[c - 1];
            Variant& v = row[c - 1];
            SQLLEN ind = 0;
            bool good = true;
            switch (cr.info.adoType) {
            // Every integer type that fits in a signed 64-bit value is read as SBIGINT into a long
            // long.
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
            // Values above INT64_MAX become doubles, e.g. 2^63 becomes 9.223372036854776e18, no
            // longer exact.
            case ado::adUnsignedBigInt: {
                SQLUBIGINT x = 0;
                good = ok(SQLGetData(stmt, c, SQL_C_UBIGINT, &x, 0, &ind));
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
            // Single-precision columns are also read as C doubles.
            case ado::adSingle:
            case ado::adDouble: {
                double x = 0;
                good = ok(SQLGetData(stmt, c, SQL_C_DOUBLE, &x, 0, &ind));
                v = ind == SQL_NULL_DATA ? Variant::null() : Variant(x);
                break;
            }
            // Read as text to keep every digit. A scale of at most 4 that Currency::parse accepts
            // gives Currency, e.g. "12.3400" at scale 4; a larger scale or a failed parse gives a
            // double.
            case ado::adNumeric:
            case ado::adCurrency: {
                char buf[80];
                good = ok(SQLGetData(stmt, c, SQL_C_CHAR, buf, sizeof(buf), &ind));
                if (ind == SQL_NULL_DATA) {
                    v = Variant::null();
                } else if (good) {
                    QString t = QString::fromLatin1(buf).trimmed();
                    Currency cur;
                    if (cr.info.scale <= 4 && Currency::parse(t, cur))
                        v = Variant(cur);
                    else
                        v = Variant(t.toDouble());
                }
                break;
            }
            // Dates are read into the timestamp struct as well, so a DATE column arrives with time
            // 00:00.
            case ado::adDBDate:
            case ado::adDBTimeStamp: {
                SQL_TIMESTAMP_STRUCT ts{};
                good = ok(SQLGetData(stmt, c, SQL_C_TYPE_TIMESTAMP, &ts, sizeof(ts), &ind));
                v = ind == SQL_NULL_DATA ? Variant::null() : Variant(fromTimestamp(ts));
                break;
            }
            // A time alone is placed on 1899-12-30, the zero day of OLE Automation dates.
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
            // Text types and every type adoTypeOf could not name take the text path.
            default:
                good = readText(stmt, c, v, utf8);
                break;
            }
            if (!good)
                return false;
        }
        table.rows.push_back(std::move(row));
    }
    return true;
}

} // namespace

namespace {
/// Binds rows [start, start+count) column-wise to the statement's markers; `cols` keeps the buffers alive.
void bindChunk(OdbcBackend::Handles& h, BackendKind kind, SQLHSTMT s, const std::vector<std::vector<Variant>>& rows,
               size_t start, size_t count, std::vector<ParamColumn>& cols) {
    // The parameter count comes from the first row; checkRows has already made every row that
    // long. cols is rebuilt on each call.
    const size_t nparams = rows.front().size();
    cols.assign(nparams, ParamColumn());
    for (size_t p = 0; p < nparams; ++p) {
        ParamColumn& pc = cols[p];
        bool anyText = false, anyDouble = false, anyCurrency = false, anyInt = false, anyBool = false, anyDate = false,
             anyBytes = false;
        SQLLEN longest = 1;
        // Scans this chunk's rows for the kinds of value in this column; longest tracks the
        // largest text or byte length.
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
        // The kinds found pick the binding. None gives NULL VARCHAR; bytes, booleans, integers or
        // dates alone keep their own types. Any mix of integers, doubles and booleans gives
        // DOUBLE, and currency with integers or booleans gives DECIMAL text. Everything else, e.g.
        // currency with doubles, goes as wide text.
        const int kinds = anyText + anyDouble + anyCurrency + anyInt + anyBool + anyDate + anyBytes;
        if (kinds == 0) {
            pc.cType = SQL_C_CHAR;
            pc.sqlType = SQL_VARCHAR;
            pc.width = 1;
        } else if (anyBytes && kinds == 1) {
            pc.cType = SQL_C_BINARY;
            // Binary longer than 8000 bytes is declared LONGVARBINARY.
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
            pc.columnSize = 23;
            pc.digits = 3;
            pc.width = sizeof(SQL_TIMESTAMP_STRUCT);
        } else if (!anyText && !anyDate && !anyBytes && !anyCurrency) {
            pc.cType = SQL_C_DOUBLE;
            pc.sqlType = SQL_DOUBLE;
            pc.columnSize = 15;
            pc.width = sizeof(double);
        } else if (!anyText && !anyDate && !anyBytes && !anyDouble) {
            // Values longer than 31 bytes are cut below, leaving room for the terminator in the
            // 32-byte slot.
            pc.cType = SQL_C_CHAR; // currency (and whole numbers): exact decimal text
            pc.sqlType = SQL_DECIMAL;
            pc.columnSize = 19;
            pc.digits = 4;
            pc.width = 32;
        } else {
            pc.cType = SQL_C_WCHAR;
            // A mix of kinds travels as text; the longest value decides the buffer.
            SQLLEN chars = longest;
            // Non-text values are measured by their toString() length, so the buffer also fits,
            // e.g., a date written as text.
            for (size_t r = start; r < start + count; ++r) {
                const Variant& v = rows[r][p];
                if (!v.isMissing() && v.type() != Variant::Type::String)
                    chars = qMax<SQLLEN>(chars, v.toString().size());
            }
            // Beyond 4000 characters the parameter is declared as long wide text.
            pc.sqlType = chars > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
            pc.columnSize = chars;
            // Bytes per slot, with room for a terminator: 10 characters take 22 bytes.
            pc.width = (chars + 1) * static_cast<SQLLEN>(sizeof(SQLWCHAR));
        }
        // Slots start zero-filled, so text shorter than the width is terminated and NULL rows hold
        // zeros.
        pc.data.assign(static_cast<size_t>(pc.width) * count, 0);
        pc.ind.assign(count, 0);
        for (size_t r = 0; r < count; ++r) {
            const Variant& v = rows[start + r][p];
            char* slot = pc.data.data() + static_cast<size_t>(pc.width) * r;
            // Values isMissing() reports are sent as NULL whatever type the column was given.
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
            case SQL_C_BIT:
                *reinterpret_cast<unsigned char*>(slot) = v.boolValue() ? 1 : 0;
                break;
            // In the DECIMAL branch integers are written as text instead, through the SQL_C_CHAR
            // case.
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
                // Milliseconds become the nanoseconds ODBC expects, e.g. 123 ms becomes 123000000.
                ts.fraction = static_cast<SQLUINTEGER>(d.time().msec()) * 1000000u;
                memcpy(slot, &ts, sizeof ts);
                break;
            }
            case SQL_C_DOUBLE: {
                double x = v.toDouble();
                memcpy(slot, &x, sizeof x);
                break;
            }
            // Serves both the DECIMAL columns and the all-NULL VARCHAR columns; in the latter
            // every row is NULL, so nothing reaches this case.
            case SQL_C_CHAR: {
                QByteArray t =
                    (v.type() == Variant::Type::Currency ? v.currencyValue().toString() : v.toString()).toLatin1();
                memcpy(slot, t.constData(), qMin<qsizetype>(t.size(), pc.width - 1));
                pc.ind[r] = qMin<qsizetype>(t.size(), pc.width - 1);
                break;
            }
            // Wide text: the UTF-16 units are copied as they are and the indicator holds their
            // byte length, e.g. 5 characters give 10.
            default: {
                QString t = v.type() == Variant::Type::String ? v.stringValue() : v.toString();
                memcpy(slot, t.utf16(), t.size() * sizeof(SQLWCHAR));
                pc.ind[r] = t.size() * static_cast<SQLLEN>(sizeof(SQLWCHAR));
                break;
            }
            }
        }
    }
    // Column-wise binding with a parameter-set size of count, so one SQLExecute sends every row of
    // the chunk.
    SQLSetStmtAttr(s, SQL_ATTR_PARAM_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_PARAM_BIND_BY_COLUMN), 0);
    SQLSetStmtAttr(s, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(count)), 0);
    for (size_t p = 0; p < nparams; ++p) {
        ParamColumn& pc = cols[p];
        // The driver keeps pointers into pc.data and pc.ind, so cols must stay alive until the
        // execution and its results are done.
        SQLRETURN rc = SQLBindParameter(s, static_cast<SQLUSMALLINT>(p + 1), SQL_PARAM_INPUT, pc.cType, pc.sqlType,
                                        pc.columnSize, pc.digits, pc.data.data(), pc.width, pc.ind.data());
        if (!ok(rc))
            failWith(h.diagnostics(kind, SQL_HANDLE_STMT, s, false),
                     QStringLiteral("A value could not be bound to the statement."), kind);
    }
}

/// Refuses value sets that do not fit the statement, and text no driver can take safely.
void checkRows(OdbcBackend::Handles& h, BackendKind kind, SQLHSTMT s, const std::vector<std::vector<Variant>>& rows) {
    // The marker count is compared with the first row, then every row's length is compared with
    // it. The first text value holding a NUL or a broken surrogate is refused, with its 1-based
    // parameter number.
    SQLSMALLINT markers = 0;
    SQLNumParams(s, &markers);
    const size_t nparams = rows.front().size();
    if (markers != static_cast<SQLSMALLINT>(nparams)) {
        AdoError e;
        e.number = adoerr::InvalidArgument;
        e.sqlState = QStringLiteral("07002");
        e.description = QStringLiteral("The statement has %1 parameter markers and %2 values were given.")
                            .arg(markers)
                            .arg(nparams);
        e.source = sourceFor(kind);
        throw DbFailure(e);
    }
    for (const auto& r : rows) {
        if (r.size() != nparams) {
            AdoError e;
            e.number = adoerr::InvalidArgument;
            e.sqlState = QStringLiteral("07002");
            e.description = QStringLiteral("Every row of values must give %1 values.").arg(nparams);
            e.source = sourceFor(kind);
            throw DbFailure(e);
        }
        for (size_t p = 0; p < r.size(); ++p)
            if (r[p].type() == Variant::Type::String) {
                QString bad = badText(r[p].stringValue());
                if (!bad.isEmpty()) {
                    AdoError e;
                    e.number = adoerr::MultipleStep;
                    e.sqlState = QStringLiteral("22018");
                    e.description = QStringLiteral("The text value of parameter %1 holds %2.").arg(p + 1).arg(bad);
                    e.source = sourceFor(kind);
                    throw DbFailure(e);
                }
            }
    }
}
} // namespace

ExecResult OdbcBackend::execute(const QString& statement, const std::vector<Variant>& params) {
    // Only MySQL statements pass through translateForMySql; other engines get the text as given.
    const QString sql = m_kind == BackendKind::MySql ? SqlServerToSqlite::translateForMySql(statement) : statement;
    Handles& h = *m_h;
    StmtHandle stmt = newStatement(h, m_kind, m_commandTimeout);
    SQLHSTMT s = stmt.get();
    ExecResult result;
    std::vector<AdoError> errors;
    // True once any collected error carries the link-failure mark set by mapDiag.
    auto linkDropped = [&]() {
        for (const AdoError& e : errors)
            if (e.nativeError == adoerr::NativeLinkFailure)
                return true;
        return false;
    };
    SQLRETURN rc;
    // Declared outside the branch, so the bound buffers outlive SQLExecute and the reading of
    // results below.
    std::vector<ParamColumn> buffers;
    if (params.empty()) {
        rc = SQLExecDirectW(s, const_cast<SQLWCHAR*>(w(sql)), SQL_NTS);
    } else {
        // One statement with values: bound as parameters, its rows read like any other.
        const std::vector<std::vector<Variant>> rows{params};
        // A prepare failure throws before any binding; checkRows then needs the prepared statement
        // for SQLNumParams.
        if (!ok(SQLPrepareW(s, const_cast<SQLWCHAR*>(w(sql)), SQL_NTS)))
            failWith(h.diagnostics(m_kind, SQL_HANDLE_STMT, s, false), QStringLiteral("The statement failed."), m_kind);
        checkRows(h, m_kind, s, rows);
        bindChunk(h, m_kind, s, rows, 0, 1, buffers);
        rc = SQLExecute(s);
    }
    // SQL_NO_DATA, e.g. an UPDATE that matched nothing, still counts as a result with a row count.
    bool haveResult = ok(rc) || rc == SQL_NO_DATA;
    // An error in the first statement is collected rather than thrown, so the loop can still
    // gather errors from later statements of the batch.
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
                // Only the first result that has columns is read; later ones are left to
                // SQLMoreResults, which discards them.
                if (!result.hasRows) {
                    if (!readResult(s, ncols, result.table,
                                    m_kind == BackendKind::MySql || m_kind == BackendKind::SqlServer)) {
                        auto d = h.diagnostics(m_kind, SQL_HANDLE_STMT, s, false);
                        errors.insert(errors.end(), d.begin(), d.end());
                        // A read failure with diagnostics is collected and thrown after the loop;
                        // without any, it fails at once.
                        if (d.empty())
                            failWith(std::move(errors), QStringLiteral("The rows could not be read."), m_kind);
                    }
                    result.hasRows = true;
                }
            } else {
                // Counts of all row-count results are summed, e.g. 3 and 2 give 5; a negative
                // start is treated as 0 once the first count arrives.
                SQLLEN n = -1;
                if (ok(SQLRowCount(s, &n)) && n >= 0)
                    result.rowsAffected = (result.rowsAffected < 0 ? 0 : result.rowsAffected) + static_cast<long>(n);
            }
        }
        // A lost link ends the loop, since the later results cannot be fetched.
        if (linkDropped())
            break;
        rc = SQLMoreResults(s);
        if (rc == SQL_NO_DATA)
            break;
        if (rc == SQL_ERROR) {
            auto d = h.diagnostics(m_kind, SQL_HANDLE_STMT, s, false);
            // HY010 records are dropped; when nothing else remains, draining stops without adding
            // an error.
            std::erase_if(d, [](const AdoError& e) { return e.sqlState == u"HY010"; });
            if (d.empty())
                break;
            errors.insert(errors.end(), d.begin(), d.end());
            // The failed statement has no result; the loop goes on to the next one.
            haveResult = false;
            continue;
        }
        // Any other code that is not a success also ends the loop.
        haveResult = ok(rc);
        if (!haveResult)
            break;
    }
    // Collected errors are thrown even when rows were read, and those rows are discarded with the
    // result.
    if (!errors.empty())
        throw DbFailure(std::move(errors));
    return result;
}

// No rows returns 0 without touching the connection. Unlike execute(), the statement is sent
// without translateForMySql. The return is the sum of positive row counts.
long OdbcBackend::executeMany(const QString& sql, const std::vector<std::vector<Variant>>& rows) {
    if (rows.empty())
        return 0;
    Handles& h = *m_h;
    StmtHandle stmt = newStatement(h, m_kind, m_commandTimeout);
    SQLHSTMT s = stmt.get();
    if (!ok(SQLPrepareW(s, const_cast<SQLWCHAR*>(w(sql)), SQL_NTS)))
        failWith(h.diagnostics(m_kind, SQL_HANDLE_STMT, s, false), QStringLiteral("The statement failed."), m_kind);
    checkRows(h, m_kind, s, rows);
    // Drivers differ in how many rows they take per execution; a few thousand keeps memory modest.
    const size_t chunk = rows.size() > 1 ? 2000 : 1;
    long affected = 0;
    for (size_t start = 0; start < rows.size(); start += chunk) {
        const size_t count = qMin(chunk, rows.size() - start);
        std::vector<ParamColumn> cols;
        // cols is local to the chunk, so its buffers live through SQLExecute and the draining
        // below.
        bindChunk(h, m_kind, s, rows, start, count, cols);
        SQLRETURN rc = SQLExecute(s);
        std::vector<AdoError> errors;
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
                // Only positive counts are added, so unknown counts of -1 do not reduce the total.
                if (ncols == 0 && ok(SQLRowCount(s, &n)) && n > 0)
                    affected += static_cast<long>(n);
                SQLRETURN more = SQLMoreResults(s);
                if (more == SQL_NO_DATA)
                    break;
                if (more == SQL_ERROR) {
                    auto d = h.diagnostics(m_kind, SQL_HANDLE_STMT, s, false);
                    std::erase_if(d, [](const AdoError& e) { return e.sqlState == u"HY010"; });
                    errors.insert(errors.end(), d.begin(), d.end());
                    break;
                }
                if (!ok(more))
                    break;
            }
        }
        // A failing chunk throws, and the chunks after it are never sent; earlier chunks have
        // already been executed.
        if (!errors.empty())
            throw DbFailure(std::move(errors));
        // The cursor is closed and the old bindings cleared before the next chunk binds new
        // buffers.
        SQLFreeStmt(s, SQL_CLOSE);
        SQLFreeStmt(s, SQL_RESET_PARAMS);
    }
    return affected;
}

// Turning autocommit off starts the transaction; it lasts until commitTrans or rollbackTrans turns
// autocommit back on.
void OdbcBackend::beginTrans() {
    if (!ok(SQLSetConnectAttr(m_h->dbc.get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF),
                              0)))
        failWith(m_h->diagnostics(m_kind, SQL_HANDLE_DBC, m_h->dbc.get(), false),
                 QStringLiteral("The transaction could not be started."), m_kind);
}

namespace {
// Diagnostics are read before autocommit is reset, because the next call on the handle replaces
// its diagnostic records. Autocommit goes back on whether the commit or rollback worked.
void endTransaction(OdbcBackend::Handles& h, BackendKind kind, SQLSMALLINT how) {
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
ResultTable catalogResult(OdbcBackend::Handles& h, BackendKind kind, SQLHSTMT s, SQLRETURN rc) {
    // Catalog results are read through the wide-text path; a failed call or read throws with the
    // catalog fallback message.
    ResultTable t;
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

// Finds a column of the raw catalog result by name, ignoring case; -1 when the driver does not
// supply it, which at() turns into Null.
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
    // An empty argument is passed as a NULL pointer with length 0, which matches anything.
    return s.isEmpty() ? nullptr : wm(s);
}
SQLSMALLINT argLen(const QString& s) {
    return s.isEmpty() ? 0 : SQL_NTS;
}
} // namespace

ResultTable OdbcBackend::tables(const QString& catalog, const QString& schema, const QString& table,
                                const QString& type) {
    // Copies are made because arg() needs writable buffers.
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
        // Each row follows tablesSchemaColumns' order; the places the ODBC catalog does not fill
        // stay Null.
        out.rows.push_back({at(r, cCat), at(r, cSch), at(r, cName), at(r, cType), Variant::null(), at(r, cRem),
                            Variant::null(), Variant::null(), Variant::null()});
    }
    return out;
}

// Columns are filtered like tables. Each output row follows columnsSchemaColumns: a has-default
// flag from COLUMN_DEF, nullability as a boolean, and the ADO type. The size goes only to text
// columns, and precision and scale only to numeric and currency columns.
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
        // The catalog's DATA_TYPE runs through adoTypeOf with unsigned false, so catalog types
        // never come out unsigned.
        int adoType = adoTypeOf(static_cast<SQLSMALLINT>(at(r, cType).toInt64()), at(r, cTypeName).toString(), false);
        bool text = adoType == ado::adChar || adoType == ado::adVarChar || adoType == ado::adLongVarChar ||
                    adoType == ado::adWChar || adoType == ado::adVarWChar || adoType == ado::adLongVarWChar;
        bool numeric = adoType == ado::adNumeric || adoType == ado::adCurrency;
        Variant def = at(r, cDef);
        out.rows.push_back({at(r, cCat), at(r, cSch), at(r, cTab), at(r, cCol), at(r, cPos), Variant(!def.isNull()),
                            def, Variant(at(r, cNull).toInt64() != 0), Variant(adoType),
                            text ? at(r, cSize) : Variant::null(), numeric ? at(r, cSize) : Variant::null(),
                            numeric ? at(r, cDigits) : Variant::null()});
    }
    return out;
}

// Key columns are sorted by KEY_SEQ, so a composite key comes out in key order, e.g. sequence 2
// "b" and 1 "a" give "a", "b".
std::vector<QString> OdbcBackend::primaryKey(const QString& table) {
    StmtHandle stmt = newStatement(*m_h, m_kind, m_commandTimeout);
    QString t = table;
    SQLRETURN rc = SQLPrimaryKeysW(stmt.get(), nullptr, 0, nullptr, 0, wm(t), SQL_NTS);
    ResultTable raw = catalogResult(*m_h, m_kind, stmt.get(), rc);
    int cCol = col(raw, "COLUMN_NAME"), cSeq = col(raw, "KEY_SEQ");
    std::vector<std::pair<long long, QString>> keys;
    for (const auto& r : raw.rows)
        keys.emplace_back(at(r, cSeq).toInt64(), at(r, cCol).toString());
    std::sort(keys.begin(), keys.end());
    std::vector<QString> out;
    for (auto& k : keys)
        out.push_back(k.second);
    return out;
}

// len counts bytes, so it is halved; a failed call gives an empty name.
QString OdbcBackend::currentDatabase() {
    SQLWCHAR buf[512];
    SQLINTEGER len = 0;
    if (!ok(SQLGetConnectAttrW(m_h->dbc.get(), SQL_ATTR_CURRENT_CATALOG, buf, sizeof(buf), &len)))
        return QString();
    return fromW(buf, qMin<qsizetype>(len / 2, 511));
}

void OdbcBackend::useDatabase(const QString& name) {
    QString n = name;
    // Given as a terminated string: drivers disagree on whether the length counts bytes or characters.
    if (!ok(SQLSetConnectAttrW(m_h->dbc.get(), SQL_ATTR_CURRENT_CATALOG, wm(n), SQL_NTS)))
        failWith(m_h->diagnostics(m_kind, SQL_HANDLE_DBC, m_h->dbc.get(), false),
                 QStringLiteral("Cannot switch to database \"%1\".").arg(name), m_kind);
}

// Each ADO level maps to the lowest ODBC level whose ADO constant is not below it; anything above
// repeatable read becomes serializable.
void OdbcBackend::setIsolationLevel(long level) {
    SQLULEN v = level <= ado::XactReadUncommitted  ? SQL_TXN_READ_UNCOMMITTED
                : level <= ado::XactReadCommitted  ? SQL_TXN_READ_COMMITTED
                : level <= ado::XactRepeatableRead ? SQL_TXN_REPEATABLE_READ
                                                   : SQL_TXN_SERIALIZABLE;
    if (!ok(SQLSetConnectAttr(m_h->dbc.get(), SQL_ATTR_TXN_ISOLATION, reinterpret_cast<SQLPOINTER>(v), 0)))
        failWith(m_h->diagnostics(m_kind, SQL_HANDLE_DBC, m_h->dbc.get(), false),
                 QStringLiteral("The isolation level could not be set."), m_kind);
}

// Quoting follows m_kind, which open() may refine: SQL Server brackets with "]" doubled (a]b
// becomes [a]]b]), MySQL backticks with "`" doubled, and others double quotes with '"' doubled.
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
