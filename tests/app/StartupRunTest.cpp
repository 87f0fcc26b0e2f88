// The real executable on a generated ERP: how an unattended start ends, that it never waits, and that an
// interactive start shows the publication window.
#include "SampleErp.h"
#include "StandardError.h"
#include "TestSupport.h"

#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <sys/stat.h>

namespace {

/// Stops a process at the end of the scope: politely first, then for good.
void stop(QProcess& p) {
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished();
    }
}

/// A private X server (Xvfb) on a display nobody else uses, stopped at the end of the scope.
class PrivateDisplay {
public:
    PrivateDisplay() {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return;
        for (int n = 90; n < 190 && m_display.isEmpty(); ++n) {
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) || QFile::exists(socket))
                continue;
            // The server writes its display number on its standard output once it takes clients (its socket
            // file comes earlier), and without a reset when its last client leaves it never turns a client
            // away while the test polls it.
            m_server.start(xvfb, {QStringLiteral(":%1").arg(n), QStringLiteral("-screen"), QStringLiteral("0"),
                                  QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                  QStringLiteral("-noreset"), QStringLiteral("-displayfd"), QStringLiteral("1")});
            QByteArray ready;
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 10000 && m_server.state() != QProcess::NotRunning && !ready.contains('\n')) {
                m_server.waitForReadyRead(50);
                ready += m_server.readAllStandardOutput();
            }
            if (m_server.state() == QProcess::Running && ready.trimmed() == QByteArray::number(n))
                m_display = QStringLiteral(":%1").arg(n);
            else
                stop(m_server);
        }
    }
    ~PrivateDisplay() { stop(m_server); }
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;
    /// ":N", or empty when no server could be started.
    QString name() const { return m_display; }

private:
    QProcess m_server;
    QString m_display;
};

/// What a program writes on its standard output (empty when it cannot run within ten seconds).
QString output(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(10000)) {
        stop(p);
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

class StartupRunTest : public PromptTest {
protected:
    void SetUp() override {
        PromptTest::SetUp();
        SampleErp::Options o;
        o.articles = 5;
        o.programFolder = home();
        // Without the web shop's row the publication ends before sending anything.
        o.webStoreRow = false;
        SampleErp::create(path("erp/DEMO.sqlite"), o);
        QDir().mkpath(path("tmp"));
    }

    QString home() const { return path("home"); }
    QString server() const { return QStringLiteral("sqlite:") + path("erp"); }

    struct Run {
        int exitCode = -1;
        QString standardError;
    };
    /// Runs the program with the suite's command line, split as a shell splits it, with no screen (or the
    /// X display `display` names).
    Run run(const QString& commandLine, const QString& display = QString()) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("EM_TAVELIN_HOME"), home());
        env.insert(QStringLiteral("TMPDIR"), path("tmp"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("XDG_RUNTIME_DIR")); // as under cron
        if (!display.isEmpty())
            env.insert(QStringLiteral("DISPLAY"), display);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(EM_TAVELIN_EXECUTABLE), QProcess::splitCommand(commandLine));
        Run r;
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "the program did not end within a minute: it waits for something";
            return r;
        }
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.standardError = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    QString line(const QString& user, const QString& password) const {
        return QStringLiteral("@server=%1; @dbname=DEMO; @usuario=%2; @Password=%3; @ParametroAdicional=1|AUTOMATICO; "
                              "orvo@")
            .arg(server(), user, password);
    }
    QStringList accessRows() {
        Connection cn;
        cn.open(QStringLiteral("PROVIDER=SQLOLEDB;Server=%1;Database=DEMO;").arg(server()));
        QStringList rows;
        for (Recordset rs = cn.execute(QStringLiteral("SELECT Usuario, Formulario, Tarea FROM Control_Acceso"));
             !rs.eof(); rs.moveNext())
            rows << rs.value(QStringLiteral("Usuario")).toString() + u'|' +
                        rs.value(QStringLiteral("Formulario")).toString() + u'|' +
                        rs.value(QStringLiteral("Tarea")).toString();
        return rows;
    }
    QString errorLog() const { return readAll(path("tmp/KXERR.LOG")); }
};

TEST_F(StartupRunTest, AGoodStartRecordsTheAccessAndReachesThePublication) {
    const Run r =
        run(line(QString::fromLatin1(SampleAdministrator.name), QString::fromLatin1(SampleAdministrator.password)));
    EXPECT_EQ(r.exitCode, 3) << r.standardError.toStdString();
    EXPECT_TRUE(r.standardError.contains(QStringLiteral("no tiene la fila de la tienda web")));
    EXPECT_TRUE(errorLog().contains(QStringLiteral("no tiene la fila de la tienda web")));
    EXPECT_EQ(accessRows(), QStringList{QStringLiteral("SUPERVISOR|EM_TAVELIN|PUBLICAR CATALOGO WEB")});
    EXPECT_EQ(QFileInfo(home() + QStringLiteral("/consultas.klb")).size(), 13222);
    EXPECT_FALSE(r.standardError.contains(QStringLiteral("EM_Tavelin.defaults"))) << r.standardError.toStdString();
    // Unattended, standard error carries the program's reasons only.
    EXPECT_EQ(foreignLines(r.standardError), QStringList()) << r.standardError.toStdString();
}

TEST(BuiltProgram, ItsDefaultsWithTheirSecretsAreReadableByTheOwnerOnly) {
    const QString defaults =
        QFileInfo(QStringLiteral(EM_TAVELIN_EXECUTABLE)).absolutePath() + QStringLiteral("/EM_Tavelin.defaults");
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(defaults).constData(), &st), 0) << defaults.toStdString();
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(StartupRunTest, AWrongPasswordEndsWithItsReasonAndNoAccess) {
    const Run r = run(line(QString::fromLatin1(SamplePlainUser.name), QStringLiteral("equivocada")));
    EXPECT_EQ(r.exitCode, 2) << r.standardError.toStdString();
    const QString log = errorLog();
    EXPECT_TRUE(log.contains(QStringLiteral("El usuario o clave en la base de datos es incorrecto!")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("El usuario VENDEDOR no pudo ingresar"))) << log.toStdString();
    EXPECT_TRUE(r.standardError.contains(QStringLiteral("nadie puede escribir otro")));
    EXPECT_FALSE(log.contains(QStringLiteral("equivocada"))) << "the password reached the log";
    EXPECT_TRUE(accessRows().isEmpty());
    EXPECT_EQ(foreignLines(r.standardError), QStringList()) << r.standardError.toStdString();
}

TEST_F(StartupRunTest, AnInteractiveStartOnADisplayNobodyServesEndsWithItsReason) {
    QString unserved;
    for (int n = 1900; n < 2000 && unserved.isEmpty(); ++n)
        if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) &&
            !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            unserved = QStringLiteral(":%1").arg(n);
    ASSERT_FALSE(unserved.isEmpty());
    const QString reason = QStringLiteral("no se puede abrir la pantalla \"%1\" de DISPLAY").arg(unserved);

    // Qt would abort the process (a core dump, status 134); the start ends as one without a screen does.
    const QString interactive =
        QStringLiteral("@server=%1; @dbname=DEMO; @usuario=%2; @Password=%3; @ParametroAdicional=1; orvo@")
            .arg(server(), QString::fromLatin1(SampleAdministrator.name),
                 QString::fromLatin1(SampleAdministrator.password));
    const Run r = run(interactive, unserved);
    EXPECT_EQ(r.exitCode, 2) << r.standardError.toStdString();
    EXPECT_TRUE(r.standardError.startsWith(QStringLiteral("EM_Tavelin: ") + reason)) << r.standardError.toStdString();
    EXPECT_TRUE(errorLog().contains(reason)) << errorLog().toStdString();
    EXPECT_TRUE(accessRows().isEmpty());

    // Unattended, the same screen is no screen: the run goes on without one.
    const Run unattended =
        run(line(QString::fromLatin1(SampleAdministrator.name), QString::fromLatin1(SampleAdministrator.password)),
            unserved);
    EXPECT_EQ(unattended.exitCode, 3) << unattended.standardError.toStdString();
    EXPECT_EQ(foreignLines(unattended.standardError), QStringList()) << unattended.standardError.toStdString();
}

TEST_F(StartupRunTest, AnInteractiveStartShowsThePublicationWindow) {
    const QString xwininfo = QStandardPaths::findExecutable(QStringLiteral("xwininfo"));
    const QString import = QStandardPaths::findExecutable(QStringLiteral("import"));
    PrivateDisplay display;
    if (display.name().isEmpty() || xwininfo.isEmpty() || import.isEmpty())
        GTEST_SKIP() << "needs Xvfb, xwininfo and import (scripts/install.sh installs them)";

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("EM_TAVELIN_HOME"), home());
    env.insert(QStringLiteral("TMPDIR"), path("tmp"));
    env.insert(QStringLiteral("DISPLAY"), display.name());
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString commandLine =
        QStringLiteral("@server=%1; @dbname=DEMO; @usuario=%2; @Password=%3; @ParametroAdicional=1; orvo@")
            .arg(server(), QString::fromLatin1(SampleAdministrator.name),
                 QString::fromLatin1(SampleAdministrator.password));
    p.start(QStringLiteral(EM_TAVELIN_EXECUTABLE), QProcess::splitCommand(commandLine));

    // The window comes once the user is logged in, and the program waits for the person.
    const QRegularExpression window(QStringLiteral(R"((0x[0-9a-f]+) "Publicar Catalogo")"));
    QString id;
    QElapsedTimer t;
    t.start();
    while (id.isEmpty() && t.elapsed() < 30000 && p.state() != QProcess::NotRunning) {
        const QRegularExpressionMatch m = window.match(output(
            xwininfo, {QStringLiteral("-display"), display.name(), QStringLiteral("-root"), QStringLiteral("-tree")}));
        if (m.hasMatch())
            id = m.captured(1);
        else
            p.waitForFinished(200);
    }
    ASSERT_FALSE(id.isEmpty()) << "the publication window did not show; the program "
                               << (p.state() == QProcess::NotRunning ? "ended" : "runs on");
    p.waitForFinished(1000); // the first paint
    EXPECT_EQ(p.state(), QProcess::Running);

    const QString shot = QDir::currentPath() + QStringLiteral("/screenshots/EM_Tavelin-interactive.png");
    QDir().mkpath(QFileInfo(shot).absolutePath());
    QFile::remove(shot);
    output(import, {QStringLiteral("-display"), display.name(), QStringLiteral("-window"), id, shot});
    const QImage picture(shot);
    EXPECT_EQ(picture.width(), 683) << shot.toStdString();
    stop(p);
    EXPECT_EQ(accessRows(), QStringList{QStringLiteral("SUPERVISOR|EM_TAVELIN|PUBLICAR CATALOGO WEB")});
}

} // namespace

TEST(ProgramFiles, TheIconTheShortcutNamesStandsBesideTheProgram) {
    // What a desktop shortcut's Icon key names must be a picture a desktop can draw.
    const QImage icon(QFileInfo(QStringLiteral(EM_TAVELIN_EXECUTABLE)).absolutePath() +
                      QStringLiteral("/EM_Tavelin.png"));
    ASSERT_FALSE(icon.isNull());
    EXPECT_GE(icon.width(), 48);
    EXPECT_EQ(icon.width(), icon.height());
}
