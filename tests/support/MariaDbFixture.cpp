/*
 * Reads where the test MariaDB is from the environment and drives it from outside: admin SQL
 * through the mariadb client on its socket, stop and start through the control script, and a fresh
 * web shop database built from the schema file. fromEnvironment has to succeed first, since the
 * other members only read the fields it fills. Each child process is waited for with a time limit
 * and killed when it runs over, so a hung tool gives -1 instead of blocking the test.
 */
#include "MariaDbFixture.h"

#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <stdexcept>

namespace {
QString env(const char* name) {
    return qEnvironmentVariable(name);
}
} // namespace

// Port, user and database are required: a missing or non-numeric port reads as 0 through toInt and
// gives nullopt, while an empty password is allowed.
std::optional<MariaDbServer> MariaDbServer::fromEnvironment() {
    MariaDbServer s;
    s.port = env("EM_TAVELIN_TEST_MYSQL_PORT").toInt();
    s.user = env("EM_TAVELIN_TEST_MYSQL_USER");
    s.password = env("EM_TAVELIN_TEST_MYSQL_PASSWORD");
    s.database = env("EM_TAVELIN_TEST_MYSQL_DB");
    if (s.port <= 0 || s.user.isEmpty() || s.database.isEmpty())
        return std::nullopt;
    s.host = env("EM_TAVELIN_TEST_MYSQL_HOST");
    if (s.host.isEmpty())
        s.host = QStringLiteral("127.0.0.1");
    // The admin and control settings are optional and stay empty when unset.
    s.adminSocket = env("EM_TAVELIN_TEST_MYSQL_ADMIN_SOCKET");
    s.adminUser = env("EM_TAVELIN_TEST_MYSQL_ADMIN_USER");
    s.ctl = env("EM_TAVELIN_TEST_MYSQL_CTL");
    s.serversDir = env("EM_TAVELIN_TEST_SERVERS_DIR");
    return s;
}

// The four strings go in one multi-argument arg call, so a % sequence inside a password is not
// taken as a placeholder; with the default option the text ends "OPTION=3;".
QString MariaDbServer::connectionText(const QString& option) const {
    return QStringLiteral(
               "DRIVER={MySQL ODBC 3.51 Driver};SERVER=%1;PORT=%2;DATABASE=%3;USER=%4;PASSWORD=%5;OPTION=%6;")
        .arg(host)
        .arg(port)
        .arg(database, user, password, option);
}

// --no-defaults keeps option files from changing the connection; the result is the client's exit
// code, or -1 when it crashes or runs past 30 s and is killed.
int MariaDbServer::adminSql(const QString& sql) const {
    QProcess p;
    p.start(QStringLiteral("mariadb"), {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + adminSocket,
                                        QStringLiteral("-u") + adminUser, QStringLiteral("-e"), sql});
    if (!p.waitForFinished(30000)) {
        p.kill();
        return -1;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

namespace {
// Runs "bash CTL VERB DIR", with the same -1 rules as adminSql but a 90 s limit.
int runCtl(const MariaDbServer& s, const char* verb) {
    QProcess p;
    p.start(QStringLiteral("bash"), {s.ctl, QLatin1String(verb), s.serversDir});
    if (!p.waitForFinished(90000)) {
        p.kill();
        return -1;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}
} // namespace

int MariaDbServer::stop() const {
    return runCtl(*this, "stop");
}
int MariaDbServer::start() const {
    return runCtl(*this, "start");
}

QString MariaDbServer::missingReason() {
    return QStringLiteral("no test MariaDB: EM_TAVELIN_TEST_MYSQL_* not set (run through scripts/test.sh)");
}

// Only the value "true", in any letter case, counts; CI unset or CI=1 gives false.
bool MariaDbServer::required() {
    return qEnvironmentVariable("CI").compare(u"true", Qt::CaseInsensitive) == 0;
}

// The name goes into the SQL unquoted, so it has to be a plain identifier. Dropping first makes a
// rerun start empty, and the default database is set before the schema runs so its tables land in
// the new database.
void createWebShopDatabase(Connection& web, const QString& name) {
    web.execute(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
    web.execute(QStringLiteral("CREATE DATABASE ") + name + QStringLiteral(" CHARACTER SET utf8mb4"));
    web.setDefaultDatabase(name);
    QFile schema(QStringLiteral(EM_TAVELIN_WEB_SCHEMA));
    if (!schema.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the web shop's tables: " + schema.fileName().toStdString());
    // The whole schema file is sent in a single execute call.
    web.execute(QString::fromUtf8(schema.readAll()));
}
