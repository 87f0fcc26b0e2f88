/*
 * Finds the shared test FTP server through EM_TAVELIN_TEST_FTP_* variables, makes per-test folders
 * on its root, and runs a private Python FTP server. OwnRemoteFolder works on the server's root
 * directly as a local folder, so creating and removing folders never goes through FTP.
 * OwnFtpServer keeps its root, password file, port file and log in its own temporary folder.
 * start() turns Options into command-line flags and waits for the server to write the port it
 * listens on. kill, pause and resume signal the process; m_paused tracks a SIGSTOP so that neither
 * signal is sent twice.
 */
#include "FtpFixture.h"

#include "StandInProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <sys/types.h>

// A missing or non-numeric port reads as 0. The port, user and root are required, but the password
// may be empty. The host falls back to 127.0.0.1.
std::optional<FtpServer> FtpServer::fromEnvironment() {
    FtpServer s;
    s.port = qEnvironmentVariable("EM_TAVELIN_TEST_FTP_PORT").toInt();
    s.user = qEnvironmentVariable("EM_TAVELIN_TEST_FTP_USER");
    s.password = qEnvironmentVariable("EM_TAVELIN_TEST_FTP_PASSWORD");
    s.root = qEnvironmentVariable("EM_TAVELIN_TEST_FTP_ROOT");
    if (s.port <= 0 || s.user.isEmpty() || s.root.isEmpty())
        return std::nullopt;
    s.host = qEnvironmentVariable("EM_TAVELIN_TEST_FTP_HOST");
    if (s.host.isEmpty())
        s.host = QStringLiteral("127.0.0.1");
    return s;
}

QString FtpServer::missingReason() {
    return QStringLiteral("no test FTP server: EM_TAVELIN_TEST_FTP_* not set (run through scripts/test.sh)");
}

// The comparison ignores case, so "TRUE" also counts; an unset variable or any other value gives
// false.
bool FtpServer::required() {
    return qEnvironmentVariable("CI").compare(u"true", Qt::CaseInsensitive) == 0;
}

OwnRemoteFolder::OwnRemoteFolder(const FtpServer& server, const QString& prefix, const QString& suffix,
                                 const QString& parent) {
    // An empty parent becomes "/", so mkpath makes the root itself; failing that, m_name stays
    // empty.
    if (server.root.isEmpty() || !QDir().mkpath(server.local(parent.isEmpty() ? QStringLiteral("/") : parent)))
        return;
    // mkdir, not mkpath: a name some other test holds or left is never taken, another is drawn.
    for (int tries = 0; tries < 10; ++tries) {
        // Shifting off 16 of the 64 bits leaves at most 12 hex digits; padding makes it exactly
        // 12, e.g. 0xabc gives "000000000abc".
        const QString name =
            prefix + QString::number(QRandomGenerator::system()->generate64() >> 16, 16).rightJustified(12, u'0') +
            suffix;
        const QString local = server.local(parent + u'/' + name);
        // mkdir fails with EEXIST on an existing name, unlike mkpath, so a folder is only ever
        // claimed by the call that created it.
        if (::mkdir(QFile::encodeName(local).constData(), 0755) == 0) {
            m_name = name;
            m_local = local;
            return;
        }
        // Any other error ends the attempts at once; after ten clashes the name also stays empty.
        if (errno != EEXIST)
            return;
    }
}

// m_local is set only on success, so an object that made no folder removes nothing.
OwnRemoteFolder::~OwnRemoteFolder() {
    if (!m_local.isEmpty())
        QDir(m_local).removeRecursively();
}

QString OwnFtpServer::python() {
    return QStringLiteral("/usr/bin/python3");
}

QString OwnFtpServer::script() {
    return QStringLiteral(EM_TAVELIN_SCRIPTS "/ftp-server.py");
}

// Everything lives under m_dir; when no password is given, it is "pw-" plus the current
// milliseconds in base 36.
OwnFtpServer::OwnFtpServer(Options options) : m_options(options) {
    m_server.host = QStringLiteral("127.0.0.1");
    m_server.user = QStringLiteral("own_ftp");
    m_server.password = options.password.isEmpty()
                            ? QStringLiteral("pw-") + QString::number(QDateTime::currentMSecsSinceEpoch(), 36)
                            : options.password;
    m_server.root = m_dir.filePath(QStringLiteral("root"));
    endsWithTheTest(m_process);
    QDir().mkpath(m_server.root);
    {
        QFile pw(m_dir.filePath(QStringLiteral("password")));
        if (pw.open(QIODevice::WriteOnly)) {
            // Permissions are narrowed before the password is written, so the file never holds it
            // while others can read it.
            pw.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            pw.write(m_server.password.toUtf8());
        }
    }
    start();
}

OwnFtpServer::~OwnFtpServer() {
    kill();
}

// A paused process still counts as running, so start() on it returns true without resuming it.
bool OwnFtpServer::start() {
    if (m_process.state() != QProcess::NotRunning)
        return true;
    const QString portFile = m_dir.filePath(QStringLiteral("port"));
    // Removing the old port file keeps a previous run's port from being read back as this run's.
    QFile::remove(portFile);
    QStringList args{script(),
                     QStringLiteral("--root"),
                     m_server.root,
                     QStringLiteral("--user"),
                     m_server.user,
                     QStringLiteral("--password-file"),
                     m_dir.filePath(QStringLiteral("password")),
                     QStringLiteral("--port-file"),
                     portFile,
                     QStringLiteral("--log"),
                     m_dir.filePath(QStringLiteral("server.log"))};
    // After a kill, m_server.port still holds the last port, so the restarted server asks for that
    // same port.
    if (m_server.port > 0)
        args << QStringLiteral("--port") << QString::number(m_server.port);
    // Only options that differ from their defaults become flags, so a default Options passes none
    // of them.
    if (!m_options.mlsd)
        args << QStringLiteral("--no-mlsd");
    if (!m_options.renameOver)
        args << QStringLiteral("--no-rename-over");
    if (!m_options.rename)
        args << QStringLiteral("--no-rename");
    if (!m_options.remove)
        args << QStringLiteral("--no-delete");
    if (!m_options.dotNames)
        args << QStringLiteral("--no-dot-names");
    if (m_options.maxConsPerIp > 0)
        args << QStringLiteral("--max-cons-per-ip") << QString::number(m_options.maxConsPerIp);
    if (m_options.renameDelayMs > 0)
        args << QStringLiteral("--rename-delay") << QString::number(m_options.renameDelayMs);
    if (m_options.rnfrDelayMs > 0)
        args << QStringLiteral("--rnfr-delay") << QString::number(m_options.rnfrDelayMs);
    if (m_options.throttle > 0)
        args << QStringLiteral("--throttle") << QString::number(m_options.throttle);
    if (!m_options.listing.isEmpty())
        args << QStringLiteral("--listing") << m_options.listing;
    if (!m_options.busyOnce.isEmpty())
        args << QStringLiteral("--busy-once") << m_options.busyOnce;
    if (!m_options.refusedNames.isEmpty())
        args << QStringLiteral("--refuse-names") << m_options.refusedNames;
    if (m_options.stopAfter > 0)
        args << QStringLiteral("--stop-after") << QString::number(m_options.stopAfter);
    if (!m_options.size)
        args << QStringLiteral("--no-size");
    if (m_options.refuseFirstLogins > 0)
        args << QStringLiteral("--refuse-first-logins") << QString::number(m_options.refuseFirstLogins);
    if (m_options.refuseEveryLogin > 0)
        args << QStringLiteral("--refuse-every-login") << QString::number(m_options.refuseEveryLogin);
    if (m_options.dropRenameConnection > 0)
        args << QStringLiteral("--drop-rename-connection") << QString::number(m_options.dropRenameConnection);
    if (m_options.vanishBeforeRename > 0)
        args << QStringLiteral("--vanish-before-rename") << QString::number(m_options.vanishBeforeRename);
    // The server's standard error goes straight to the test's output; its standard output is not
    // read.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(python(), args);
    QElapsedTimer waited;
    waited.start();
    // A port given back by a killed server may take a moment to be free again.
    while (waited.elapsed() < 20000) {
        QFile f(portFile);
        if (f.open(QIODevice::ReadOnly)) {
            // An empty or half-written file reads as 0, and the loop keeps waiting for a real
            // port.
            const int port = f.readAll().trimmed().toInt();
            if (port > 0) {
                m_server.port = port;
                return true;
            }
        }
        if (m_process.state() == QProcess::NotRunning)
            return false;
        QThread::msleep(20);
    }
    return false;
}

// Before the server has written anything, or if the file cannot be opened, the result is empty.
QString OwnFtpServer::log() const {
    QFile f(m_dir.filePath(QStringLiteral("server.log")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void OwnFtpServer::kill() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill(); // SIGKILL ends a stopped process too
    m_process.waitForFinished(10000);
    // Clearing m_paused lets a restarted process be paused again.
    m_paused = false;
}

// processId() is taken while the process is running, so the signal goes to this server's own pid.
void OwnFtpServer::pause() {
    if (m_process.state() != QProcess::NotRunning && !m_paused) {
        ::kill(static_cast<pid_t>(m_process.processId()), SIGSTOP);
        m_paused = true;
    }
}

void OwnFtpServer::resume() {
    if (m_process.state() != QProcess::NotRunning && m_paused) {
        ::kill(static_cast<pid_t>(m_process.processId()), SIGCONT);
        m_paused = false;
    }
}
