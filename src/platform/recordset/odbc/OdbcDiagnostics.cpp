#include "OdbcDiagnostics.h"

#include "platform/recordset/Backend.h"
#include "platform/recordset/odbc/OdbcHandles.h"

namespace odbc {
namespace {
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
        return 0;
    default:
        return native;
    }
}

} // namespace

QString sourceFor(BackendKind kind) {
    // The engine whose driver reported the error, as the error boxes' titles name it: the program reaches every
    // server through ODBC here, not through the Windows providers whose names ADO would give.
    switch (kind) {
    case BackendKind::SqlServer:
        return QStringLiteral("SQL Server");
    case BackendKind::Oracle:
        return QStringLiteral("Oracle");
    case BackendKind::MySql:
        return QStringLiteral("MariaDB");
    default:
        return QStringLiteral("ODBC");
    }
}

namespace {
/// The server's error number read from its message, for MariaDB diagnostics that arrive without it
/// (the driver drops the number for errors of the later statements of a batch).
int32_t mySqlNumberFromText(const QString& text) {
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

} // namespace

AdoError mapDiagnostic(BackendKind kind, const QString& state, int32_t driverNative, const QString& text,
                       bool connecting) {
    QString sqlState = state;
    if (kind == BackendKind::MySql && driverNative == 0) {
        driverNative = mySqlNumberFromText(text);
        // ... and reports HY000 for them: give the state the driver gives for the same error elsewhere.
        if (state == u"HY000") {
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
    const QString cls = sqlState.left(2);
    if (!connecting && (sqlState == u"08S01" || sqlState == u"08003" || sqlState == u"08007"))
        native = adoerr::NativeLinkFailure;
    if (connecting && native == adoerr::NativeLinkFailure)
        native = driverNative;
    e.nativeError = native;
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
} // namespace odbc

using namespace odbc;

OdbcHandles::~OdbcHandles() {
    if (connected && dbc)
        SQLDisconnect(dbc.get());
}

/// The errors the driver reports for a failed call. Informational records are left out, unless they are all
/// there is (the driver manager reports a driver it cannot load that way).
std::vector<AdoError> OdbcHandles::diagnostics(BackendKind kind, SQLSMALLINT type, SQLHANDLE h, bool connecting) const {
    std::vector<AdoError> out, infos;
    for (SQLSMALLINT rec = 1; rec < 64; ++rec) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR msg[2048];
        SQLSMALLINT len = 0;
        SQLRETURN rc = SQLGetDiagRecW(type, h, rec, state, &native, msg, 2048, &len);
        if (!ok(rc))
            break;
        QString st = fromW(state, 5);
        QString text = fromW(msg, qMin<qsizetype>(len, 2047));
        if (!password.isEmpty() && password.size() > 2)
            text.replace(password, QStringLiteral("****"));
        if (st == u"IM002" || st == u"IM003" || text.contains(u"Can't open lib"))
            text = QStringLiteral("The ODBC driver \"%1\" is not installed or cannot be loaded (%2).")
                       .arg(driverName, text);
        const bool info = st.startsWith(u"01") || native == 5701 || native == 5703;
        (info ? infos : out).push_back(mapDiagnostic(kind, st, native, text, connecting));
    }
    if (out.empty()) {
        for (AdoError& e : infos)
            e.number = adoerr::Unspecified;
        return infos;
    }
    return out;
}
