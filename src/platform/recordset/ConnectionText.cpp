/*
 * Turns an ADO-style connection text into a ConnectionTarget: the backend kind, the ODBC text to
 * give the driver, or the path of a SQLite file. scanFields reads the key=value fields, with
 * values that can be quoted by {…}, "…" or '…'. parse, maskPasswords and translate all build on
 * scanFields. translate first checks the text, then takes the user, password and time-out from
 * their key aliases, then picks the target by Provider, or else by Driver/DSN. It reports problems
 * in t.error with an ADO number instead of raising.
 */
#include "ConnectionText.h"

#include "platform/recordset/AdoError.h"
#include "platform/util/ProgramFolder.h"
#include "platform/util/ProgramSettings.h"
#include "platform/util/TextRules.h"

#include <QRegularExpression>

namespace {
/// MySQL ODBC option flag that lets one text carry several statements.
constexpr long long MySqlMultiStatements = 67108864;

/// The driver settings of this run, read at the first connection text.
struct DriverSettings {
    QString sqlServer;
    QString oracle;
    QString tdsVersion;
};
// The settings are read once, on the first call, through a function-local static. Later changes to
// ProgramSettings are not seen in the same run. Each value is trimmed, and the defaults are
// FreeTDS, Oracle and 7.4.
const DriverSettings& driverSettings() {
    static const DriverSettings settings = [] {
        const ProgramSettings& s = ProgramSettings::instance();
        return DriverSettings{vb::trim(s.value(QStringLiteral("SqlServerOdbcDriver"), QStringLiteral("FreeTDS"))),
                              vb::trim(s.value(QStringLiteral("OracleOdbcDriver"), QStringLiteral("Oracle"))),
                              vb::trim(s.value(QStringLiteral("FreeTdsVersion"), QStringLiteral("7.4")))};
    }();
    return settings;
}

bool startsWith(const QString& s, const char* prefix) {
    return s.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

/// Splits "host\instance", "host,port", "host:port" and "tcp:host".
void splitServer(QString server, ConnectionTarget& t) {
    server = vb::trim(server);
    if (startsWith(server, "tcp:"))
        server = server.mid(4);
    int slash = server.indexOf(u'\\');
    if (slash >= 0) {
        t.instance = server.mid(slash + 1);
        server = server.left(slash);
    }
    int sep = server.indexOf(u',');
    // A colon counts as the port separator only when it is the only one, so an address with
    // several colons stays whole.
    if (sep < 0 && server.count(u':') == 1)
        sep = server.indexOf(u':');
    if (sep >= 0) {
        bool ok = false;
        int port = vb::trim(server.mid(sep + 1)).toInt(&ok);
        // A port outside 1..65535, or one that is not a number, leaves port at 0 and sets error.
        // The host is still cut at the separator.
        if (ok && port > 0 && port < 65536)
            t.port = port;
        else
            t.error = QStringLiteral("Invalid port in server name \"%1\".").arg(server);
        server = server.left(sep);
    }
    server = vb::trim(server);
    if (server == u"." || server.compare(u"(local)", Qt::CaseInsensitive) == 0)
        server = QStringLiteral("localhost");
    t.server = server;
}

// Builds "KEY=value;". For example, ("UID", "sa") gives "UID=sa;" and ("PWD", "a;b") gives
// "PWD={a;b};".
QString pair(const char* key, const QString& value) {
    return QLatin1String(key) + u'=' + ConnectionText::odbcValue(value) + u';';
}

// The 7 characters skipped are the "sqlite:" prefix. Trailing slashes are dropped but a lone "/"
// is kept. For example, "sqlite:/data/" with database "Sales" gives "/data/Sales.sqlite". With no
// database name, error is set and no path is made.
void sqliteFromServer(const QString& server, const QString& database, ConnectionTarget& t) {
    t.kind = BackendKind::Sqlite;
    QString folder = vb::trim(server.mid(7));
    // The program folder is taken as it is: a "\" in its name is part of the name.
    folder = folder.isEmpty() ? paths::programFolder() : paths::toUnixPath(folder);
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    t.server = server;
    t.database = vb::trim(database);
    if (t.database.isEmpty()) {
        t.error = QStringLiteral("No database name given for the SQLite folder \"%1\".").arg(folder);
        return;
    }
    t.sqlitePath = folder + u'/' + t.database + QStringLiteral(".sqlite");
}
} // namespace

namespace {
/// One key=value field of a connection text, with where its value sits in the text.
struct Field {
    QString key;
    QString value;
    qsizetype valueFrom = 0; ///< the value as written (quotes included), [valueFrom, valueTo)
    qsizetype valueTo = 0;
};

/// Reads the fields of a connection text. Returns -1 when the whole text was read, else where reading
/// stopped: the start of a segment without "=" or with no key, or of a quoted value that is not closed
/// or is followed by more than blanks.
qsizetype scanFields(const QString& text, std::vector<Field>& fields) {
    fields.clear();
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const qsizetype fieldStart = i;
        qsizetype eq = -1, j = i;
        while (j < n && text[j] != u';') {
            if (text[j] == u'=') {
                eq = j;
                break;
            }
            ++j;
        }
        if (eq < 0) {
            if (!vb::trim(text.mid(i, j - i)).isEmpty())
                return fieldStart; // a segment without '='
            i = j + 1;
            continue;
        }
        Field f;
        f.key = vb::trim(text.mid(i, eq - i));
        qsizetype k = eq + 1;
        while (k < n && text[k] == u' ')
            ++k;
        f.valueFrom = k;
        if (k < n && (text[k] == u'{' || text[k] == u'"' || text[k] == u'\'')) {
            const QChar close = text[k] == u'{' ? u'}' : text[k];
            qsizetype p = k + 1;
            bool closed = false;
            while (p < n) {
                if (text[p] == close) {
                    if (p + 1 < n && text[p + 1] == close) {
                        f.value += close;
                        p += 2;
                        continue;
                    }
                    closed = true;
                    ++p;
                    break;
                }
                f.value += text[p++];
            }
            if (!closed)
                return k;
            f.valueTo = p;
            while (p < n && text[p] != u';') {
                if (text[p] != u' ')
                    return k;
                ++p;
            }
            i = p + 1;
        } else {
            qsizetype p = k;
            while (p < n && text[p] != u';')
                ++p;
            f.value = vb::trim(text.mid(k, p - k));
            f.valueTo = p;
            i = p + 1;
        }
        if (f.key.isEmpty())
            return fieldStart;
        fields.push_back(std::move(f));
    }
    return -1;
}

// Matches "pwd" exactly, or any key ending in "password", ignoring case. This is broader than the
// aliases translate reads the password from.
bool isPasswordKey(const QString& key) {
    // "Pwd", "Password", "Jet OLEDB:Database Password" and the like.
    return key.compare(u"pwd", Qt::CaseInsensitive) == 0 || key.endsWith(u"password", Qt::CaseInsensitive);
}
} // namespace

// The pairs are filled only when the whole text reads; otherwise the vector is left empty and
// false is returned.
bool ConnectionText::parse(const QString& text, std::vector<std::pair<QString, QString>>& pairs) {
    pairs.clear();
    std::vector<Field> fields;
    const bool whole = scanFields(text, fields) < 0;
    if (whole) {
        for (Field& f : fields)
            pairs.emplace_back(std::move(f.key), std::move(f.value));
    }
    return whole;
}

// Pairs form the outer loop, so the earliest field in the text that matches any alias wins. For
// example, "User=a;UId=b" gives "a" whatever the order of keys.
QString ConnectionText::value(const std::vector<std::pair<QString, QString>>& pairs,
                              std::initializer_list<const char*> keys, bool* found) {
    for (const auto& [k, v] : pairs)
        for (const char* key : keys)
            if (k.compare(QLatin1String(key), Qt::CaseInsensitive) == 0) {
                if (found)
                    *found = true;
                return v;
            }
    if (found)
        *found = false;
    return QString();
}

QString ConnectionText::odbcValue(const QString& value) {
    // The value stays bare only when it is made of letters, digits, "_", "." and "-". Anything
    // else is braced, with "}" doubled.
    static const QRegularExpression plain(QStringLiteral(R"(^[A-Za-z0-9_.\-]*$)"));
    if (plain.match(value).hasMatch())
        return value;
    QString v = value;
    v.replace(u'}', QStringLiteral("}}"));
    return u'{' + v + u'}';
}

// This rule is looser than odbcValue and is meant for our own connection texts. For example, "a b"
// stays bare, while " a" becomes "{ a}".
QString ConnectionText::textValue(const QString& value) {
    // Bare only when reading it back gives the same text: no ";" to end it early, no blank that
    // reading would drop, no opening quote or brace that reading would take for a quoted value.
    const QString stripped = vb::ltrim(value);
    const bool bare = !value.contains(u';') && vb::trim(value) == value && !stripped.startsWith(u'{') &&
                      !stripped.startsWith(u'"') && !stripped.startsWith(u'\'');
    if (bare)
        return value;
    QString v = value;
    v.replace(u'}', QStringLiteral("}}"));
    return u'{' + v + u'}';
}

// The replacement runs from the last field backwards so that the offsets of earlier fields stay
// valid. For example, "Server=x;Pwd={a;b}" gives "Server=x;Pwd=****".
QString ConnectionText::maskPasswords(const QString& text) {
    std::vector<Field> fields;
    const qsizetype stoppedAt = scanFields(text, fields);
    // What cannot be read may hold the rest of a password: none of it is shown.
    QString out = stoppedAt < 0 ? text : text.left(stoppedAt) + QStringLiteral("****");
    for (auto f = fields.rbegin(); f != fields.rend(); ++f) {
        if (isPasswordKey(f->key))
            out.replace(f->valueFrom, f->valueTo - f->valueFrom, QStringLiteral("****"));
    }
    return out;
}

QString ConnectionText::sqlServerDriver() {
    return driverSettings().sqlServer;
}
QString ConnectionText::oracleDriver() {
    return driverSettings().oracle;
}
QString ConnectionText::tdsVersion() {
    return driverSettings().tdsVersion;
}

ConnectionTarget ConnectionText::translate(const QString& text, const QString& user, const QString& password) {
    ConnectionTarget t;
    std::vector<std::pair<QString, QString>> pairs;
    if (vb::trim(text).isEmpty()) {
        t.error = QStringLiteral("The connection text is empty.");
        t.errorNumber = adoerr::Unspecified;
        return t;
    }
    // A NUL character anywhere in the text makes it refuse the text as malformed, just as a failed
    // parse does.
    if (text.contains(QChar(0)) || !parse(text, pairs)) {
        t.error = QStringLiteral(
            "The connection text is not well formed: it must be key=value pairs separated by semicolons.");
        t.errorNumber = adoerr::BadConnectionText;
        return t;
    }
    const QString provider = value(pairs, {"Provider"});
    const QString driver = value(pairs, {"Driver"});
    const QString dsn = value(pairs, {"DSN"});
    const QString server = value(pairs, {"Server", "Data Source", "Address", "Addr", "Network Address", "Host"});
    t.database = value(pairs, {"Database", "Initial Catalog", "DB", "DBQ"});
    t.user = value(pairs, {"UId", "User Id", "User ID", "User", "UserName", "User Name"});
    // Only "Pwd" and "Password" are read here. A non-empty argument replaces what the text gives.
    t.password = value(pairs, {"Pwd", "Password"});
    if (!user.isEmpty())
        t.user = user;
    if (!password.isEmpty())
        t.password = password;
    bool hasTimeout = false;
    QString timeout = value(pairs, {"Connect Timeout", "Connection Timeout", "Timeout", "LoginTimeout"}, &hasTimeout);
    if (hasTimeout) {
        bool ok = false;
        // A negative or non-numeric time-out is ignored, so loginTimeout stays -1.
        int s = vb::trim(timeout).toInt(&ok);
        if (ok && s >= 0)
            t.loginTimeout = s;
    }

    // A server written as "sqlite:folder" turns a SQL Server text into a SQLite target. An
    // instance without a port is sent as SERVER=host\instance, which gets braced. Otherwise SERVER
    // and PORT are sent, with 1433 when no port was given. UID and PWD are always written, even
    // when empty.
    auto sqlServerText = [&]() {
        t.kind = BackendKind::SqlServer;
        if (startsWith(vb::trim(server), "sqlite:")) {
            sqliteFromServer(vb::trim(server), t.database, t);
            return;
        }
        splitServer(server, t);
        if (t.server.isEmpty() && t.error.isEmpty())
            t.error = QStringLiteral("No server name given in the connection text.");
        t.driver = sqlServerDriver();
        QString s = pair("DRIVER", t.driver);
        if (!t.instance.isEmpty() && t.port == 0)
            s += pair("SERVER", t.server + u'\\' + t.instance);
        else
            s += pair("SERVER", t.server) + pair("PORT", QString::number(t.port ? t.port : 1433));
        if (!t.database.isEmpty())
            s += pair("DATABASE", t.database);
        s += pair("UID", t.user) + pair("PWD", t.password);
        s += pair("TDS_Version", tdsVersion()) + pair("ClientCharset", QStringLiteral("UTF-8"));
        t.odbcText = s;
    };

    // Provider is matched by prefix, so suffixes such as ".1" still match. MSDASQL falls through
    // to the Driver/DSN handling below. Each branch under it returns here, without building a
    // generic ODBC text.
    if (!provider.isEmpty() && !startsWith(provider, "MSDASQL")) {
        if (startsWith(provider, "SQLOLEDB") || startsWith(provider, "SQLNCLI") || startsWith(provider, "MSOLEDBSQL")) {
            sqlServerText();
        } else if (startsWith(provider, "OraOLEDB") || startsWith(provider, "MSDAORA")) {
            t.kind = BackendKind::Oracle;
            t.server = server;
            // For Oracle the server value is the data source: it goes to DBQ and replaces any
            // database the text named.
            t.database = server; // the Oracle data source
            t.driver = oracleDriver();
            t.odbcText = pair("DRIVER", t.driver) + pair("DBQ", server) + pair("UID", t.user) + pair("PWD", t.password);
        } else if (startsWith(provider, "Microsoft.Jet.OLEDB") || startsWith(provider, "Microsoft.ACE.OLEDB")) {
            t.kind = BackendKind::Sqlite;
            // A Jet/ACE data source is taken as a file path and opened as SQLite. Only its
            // separators are converted.
            t.sqlitePath = paths::toUnixPath(server);
            t.database = t.sqlitePath;
            if (t.sqlitePath.isEmpty())
                t.error = QStringLiteral("No database file given in the connection text.");
        } else {
            t.error = QStringLiteral("Provider cannot be found. It may not be properly installed. (%1)").arg(provider);
            t.errorNumber = adoerr::ProviderNotFound;
        }
        return t;
    }

    // Reaching here means there was no Provider, or it was MSDASQL. Without Driver or DSN, no
    // backend can be chosen.
    if (driver.isEmpty() && dsn.isEmpty()) {
        t.error = QStringLiteral("Provider cannot be found. It may not be properly installed.");
        t.errorNumber = adoerr::ProviderNotFound;
        return t;
    }
    // SQL Server names are tested before the others. This works because "MySQL" does not contain
    // "SQL Server".
    if (!driver.isEmpty() && (driver.contains(u"SQL Server", Qt::CaseInsensitive) ||
                              driver.compare(sqlServerDriver(), Qt::CaseInsensitive) == 0 ||
                              driver.contains(u"FreeTDS", Qt::CaseInsensitive))) {
        sqlServerText();
        return t;
    }
    if (driver.contains(u"MySQL", Qt::CaseInsensitive) || driver.contains(u"MariaDB", Qt::CaseInsensitive))
        t.kind = BackendKind::MySql;
    else if (driver.contains(u"Oracle", Qt::CaseInsensitive) ||
             driver.compare(oracleDriver(), Qt::CaseInsensitive) == 0)
        t.kind = BackendKind::Oracle;
    else
        t.kind = BackendKind::Odbc;
    // Only MySQL has its server split and its Port checked. Other kinds get the server exactly as
    // written.
    if (t.kind == BackendKind::MySql) {
        splitServer(server, t);
        bool hasPort = false;
        QString port = value(pairs, {"Port"}, &hasPort);
        if (hasPort) {
            bool ok = false;
            int p = vb::trim(port).toInt(&ok);
            if (!ok || p <= 0 || p > 65535)
                t.error = QStringLiteral("Invalid port \"%1\" in the connection text.").arg(port);
            else
                t.port = p;
        }
    } else {
        t.server = server;
    }
    t.driver = driver;
    // Everything else goes to the driver as written; user, password and port in the form it reads.
    QString s;
    bool hasOption = false;
    // The fields are rebuilt in text order, with keys upper-cased and values re-escaped. For
    // MySQL, Server/Host become the split host without its port. Option keeps its flags and ORs in
    // multi-statement support, so a non-numeric Option leaves only that flag.
    for (const auto& [k, v] : pairs) {
        static const char* dropped[] = {
            "Provider",           "UId",       "User Id",      "User ID",  "User",
            "UserName",           "User Name", "Pwd",          "Password", "Connect Timeout",
            "Connection Timeout", "Timeout",   "LoginTimeout", "Port"};
        bool skip = false;
        for (const char* d : dropped)
            if (k.compare(QLatin1String(d), Qt::CaseInsensitive) == 0)
                skip = true;
        if (t.kind == BackendKind::MySql &&
            (k.compare(u"Server", Qt::CaseInsensitive) == 0 || k.compare(u"Host", Qt::CaseInsensitive) == 0)) {
            s += pair("SERVER", t.server);
            continue;
        }
        if (t.kind == BackendKind::MySql && k.compare(u"Option", Qt::CaseInsensitive) == 0) {
            hasOption = true;
            s += pair("OPTION", QString::number(vb::trim(v).toLongLong() | MySqlMultiStatements));
            continue;
        }
        if (!skip)
            s += k.toUpper() + u'=' + odbcValue(v) + u';';
    }
    // Batches of statements are sent as one text: the driver must accept several statements.
    if (t.kind == BackendKind::MySql && !hasOption)
        s += pair("OPTION", QString::number(MySqlMultiStatements));
    // MySQL gets its validated port. Other kinds pass the Port field on as written.
    if (t.kind == BackendKind::MySql && t.port)
        s += pair("PORT", QString::number(t.port));
    else if (t.kind != BackendKind::MySql) {
        bool hasPort = false;
        QString port = value(pairs, {"Port"}, &hasPort);
        if (hasPort)
            s += pair("PORT", port);
    }
    // The user and password go last, and only when not empty, whether they came from the text or
    // from the arguments.
    if (!t.user.isEmpty())
        s += pair("UID", t.user);
    if (!t.password.isEmpty())
        s += pair("PWD", t.password);
    t.odbcText = s;
    // Errors set along this path, such as an invalid port, get Unspecified as their number when
    // none was chosen.
    if (!t.error.isEmpty() && t.errorNumber == 0)
        t.errorNumber = adoerr::Unspecified;
    return t;
}
