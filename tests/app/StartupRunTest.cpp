// The real executable on a generated ERP: how an unattended start ends, that it never waits, and that an
// interactive start shows the publication window.
#include "HttpFake.h"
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
    // A process that never started or already ended is left alone; otherwise terminate gets five
    // seconds before kill, and the last wait has no limit because a killed process ends.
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
    // Without Xvfb on the PATH m_display stays empty, and callers skip their test on an empty
    // name().
    PrivateDisplay() {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return;
        // Display numbers 90 to 189 are tried in turn, skipping any whose lock file or socket
        // already exists; the loop stops at the first server that reports itself ready.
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
            // Standard output is read in 50 ms slices for at most ten seconds, until a newline
            // arrives or the server exits.
            while (t.elapsed() < 10000 && m_server.state() != QProcess::NotRunning && !ready.contains('\n')) {
                m_server.waitForReadyRead(50);
                ready += m_server.readAllStandardOutput();
            }
            // With -displayfd 1 the server prints its display number; it is accepted only when the
            // trimmed text equals n, e.g. "93\n" for n = 93, otherwise the server is stopped and
            // the next number tried.
            if (m_server.state() == QProcess::Running && ready.trimmed() == QByteArray::number(n))
                m_display = QStringLiteral(":%1").arg(n);
            else
                stop(m_server);
        }
    }
    ~PrivateDisplay() { stop(m_server); }
    // Copying is deleted because the object owns a running server process that only its destructor
    // stops.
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
    // A program that cannot start gives an empty string as well: waitForFinished returns false,
    // and stop then finds nothing running.
    if (!p.waitForFinished(10000)) {
        stop(p);
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Each test gets a sample ERP with five articles whose program folder is home(), and a tmp folder
// that the runs use as TMPDIR.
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

    // home() is handed to the program as EM_TAVELIN_HOME; server() is the "sqlite:" prefix plus
    // the erp folder, used both on the command line and for the access queries.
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
        // The display variables and the platform override are removed so the program finds no
        // screen unless a display is passed in.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("XDG_RUNTIME_DIR")); // as under cron
        // With a display given, only DISPLAY is put back, so the start sees an X display and
        // nothing else.
        if (!display.isEmpty())
            env.insert(QStringLiteral("DISPLAY"), display);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(EM_TAVELIN_EXECUTABLE), QProcess::splitCommand(commandLine));
        Run r;
        // After a minute the program is killed and the failure reported; r then keeps exitCode -1
        // and an empty standardError.
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "the program did not end within a minute: it waits for something";
            return r;
        }
        // A crash gives -1, so it never matches an expected exit code.
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.standardError = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    // The unattended starts in these tests use "1|AUTOMATICO" as the additional parameter, while
    // the interactive starts below pass "1" alone.
    QString line(const QString& user, const QString& password) const {
        return QStringLiteral("@server=%1; @dbname=DEMO; @usuario=%2; @Password=%3; @ParametroAdicional=1|AUTOMATICO; "
                              "orvo@")
            .arg(server(), user, password);
    }
    // Each row comes back as "Usuario|Formulario|Tarea", e.g. "SUPERVISOR|EM_TAVELIN|PUBLICAR
    // CATALOGO WEB", so a whole table compares as one list.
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
    // The program writes its log into TMPDIR, which run() sets to the tmp folder.
    QString errorLog() const { return readAll(path("tmp/KXERR.LOG")); }
};

TEST_F(StartupRunTest, AGoodStartRecordsTheAccessAndReachesThePublication) {
    const Run r =
        run(line(QString::fromLatin1(SampleAdministrator.name), QString::fromLatin1(SampleAdministrator.password)));
    // Because the sample has no web shop row, a good start ends with code 3 and that reason both
    // on standard error and in the log.
    EXPECT_EQ(r.exitCode, 3) << r.standardError.toStdString();
    EXPECT_TRUE(r.standardError.contains(QStringLiteral("no tiene la fila de la tienda web")));
    EXPECT_TRUE(errorLog().contains(QStringLiteral("no tiene la fila de la tienda web")));
    EXPECT_EQ(accessRows(), QStringList{QStringLiteral("SUPERVISOR|EM_TAVELIN|PUBLICAR CATALOGO WEB")});
    // The start leaves consultas.klb in home with exactly the byte size expected here, and exactly
    // one access row for the administrator.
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
    // Masking with 0777 drops the file type bits, so a regular file with mode 0100600 compares as
    // 0600.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(StartupRunTest, AWrongPasswordEndsWithItsReasonAndNoAccess) {
    // The sample's plain user with a wrong password must end with code 2 and both reasons in the
    // log.
    const Run r = run(line(QString::fromLatin1(SamplePlainUser.name), QStringLiteral("equivocada")));
    EXPECT_EQ(r.exitCode, 2) << r.standardError.toStdString();
    const QString log = errorLog();
    EXPECT_TRUE(log.contains(QStringLiteral("El usuario o clave en la base de datos es incorrecto!")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("El usuario VENDEDOR no pudo ingresar"))) << log.toStdString();
    EXPECT_TRUE(r.standardError.contains(QStringLiteral("nadie puede escribir otro")));
    // Besides the reasons, the log must never hold the password text that was typed.
    EXPECT_FALSE(log.contains(QStringLiteral("equivocada"))) << "the password reached the log";
    EXPECT_TRUE(accessRows().isEmpty());
    EXPECT_EQ(foreignLines(r.standardError), QStringList()) << r.standardError.toStdString();
}

TEST_F(StartupRunTest, AnInteractiveStartOnADisplayNobodyServesEndsWithItsReason) {
    QString unserved;
    // Numbers 1900 to 1999 are tried for a display with neither socket nor lock file, so that
    // nothing serves the display picked.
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
    // The reason must be the first thing on standard error, behind the program's "EM_Tavelin: "
    // prefix.
    EXPECT_TRUE(r.standardError.startsWith(QStringLiteral("EM_Tavelin: ") + reason)) << r.standardError.toStdString();
    EXPECT_TRUE(errorLog().contains(reason)) << errorLog().toStdString();
    EXPECT_TRUE(accessRows().isEmpty());

    // Unattended, the same screen is no screen: the run goes on without one.
    const Run unattended =
        run(line(QString::fromLatin1(SampleAdministrator.name), QString::fromLatin1(SampleAdministrator.password)),
            unserved);
    // The unattended line on that same display ends as the good start does, with code 3 and only
    // the program's own lines on standard error.
    EXPECT_EQ(unattended.exitCode, 3) << unattended.standardError.toStdString();
    EXPECT_EQ(foreignLines(unattended.standardError), QStringList()) << unattended.standardError.toStdString();
}

TEST_F(StartupRunTest, AnInteractiveStartShowsThePublicationWindow) {
    const QString xwininfo = QStandardPaths::findExecutable(QStringLiteral("xwininfo"));
    const QString import = QStandardPaths::findExecutable(QStringLiteral("import"));
    PrivateDisplay display;
    // The test is skipped rather than failed when the private display or either tool is
    // unavailable.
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
    // The program's standard error goes straight to the test's own, so its messages show in the
    // test output while it runs.
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString commandLine =
        QStringLiteral("@server=%1; @dbname=DEMO; @usuario=%2; @Password=%3; @ParametroAdicional=1; orvo@")
            .arg(server(), QString::fromLatin1(SampleAdministrator.name),
                 QString::fromLatin1(SampleAdministrator.password));
    p.start(QStringLiteral(EM_TAVELIN_EXECUTABLE), QProcess::splitCommand(commandLine));

    // The window comes once the user is logged in, and the program waits for the person.
    const QRegularExpression window(QStringLiteral(R"((0x[0-9a-f]+) "Publicar Catalogo")"));
    // The pattern matches xwininfo tree lines such as 0x400005 "Publicar Catalogo" and captures
    // the id.
    QString id;
    QElapsedTimer t;
    t.start();
    // The tree is polled for up to 30 seconds; waitForFinished(200) serves as a pause that also
    // ends early if the program exits.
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
    // The interactive program must still be running after the window shows, because it waits for
    // the person.
    EXPECT_EQ(p.state(), QProcess::Running);

    const QString shot = QDir::currentPath() + QStringLiteral("/screenshots/EM_Tavelin-interactive.png");
    QDir().mkpath(QFileInfo(shot).absolutePath());
    // Any old screenshot is removed first, so a failed capture leaves no image, QImage loads
    // nothing, and the width check fails instead of passing on a stale file.
    QFile::remove(shot);
    output(import, {QStringLiteral("-display"), display.name(), QStringLiteral("-window"), id, shot});
    const QImage picture(shot);
    EXPECT_EQ(picture.width(), 683) << shot.toStdString();
    // The program is stopped before the access table is read.
    stop(p);
    EXPECT_EQ(accessRows(), QStringList{QStringLiteral("SUPERVISOR|EM_TAVELIN|PUBLICAR CATALOGO WEB")});
}

/// The ids of the windows whose title is `title` in the display's window tree (xwininfo), in the tree's order.
QStringList windowsTitled(const QString& xwininfo, const QString& display, const QString& title) {
    // Each tree line yields an id and its quoted title; titles are compared whole, so a window
    // whose title only contains the wanted one is not returned.
    const QRegularExpression line(QStringLiteral(R"re((0x[0-9a-f]+) "([^"]*)")re"));
    QStringList ids;
    const QString tree =
        output(xwininfo, {QStringLiteral("-display"), display, QStringLiteral("-root"), QStringLiteral("-tree")});
    for (auto it = line.globalMatch(tree); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(2) == title)
            ids << m.captured(1);
    }
    return ids;
}

/// A window property as xprop prints it ("" when it cannot be read); `id` empty: the root window's.
QString windowProperty(const QString& xprop, const QString& display, const QString& id, const QString& property) {
    QStringList arguments{QStringLiteral("-display"), display};
    // An empty id queries the root window with -root; otherwise -id names the window.
    arguments << (id.isEmpty() ? QStringList{QStringLiteral("-root")} : QStringList{QStringLiteral("-id"), id});
    arguments << property;
    return output(xprop, arguments).trimmed();
}

/// The window ids a property of the root window lists (_NET_CLIENT_LIST_STACKING: bottom to top), as numbers.
std::vector<qulonglong> rootWindowList(const QString& xprop, const QString& display, const QString& property) {
    std::vector<qulonglong> ids;
    const QString text = windowProperty(xprop, display, QString(), property);
    const QRegularExpression number(QStringLiteral("0x[0-9a-f]+"));
    // Only the text after the first '#' is scanned, so nothing in the property's name counts as an
    // id; each hex id is parsed in base 16, and an unreadable property gives an empty vector.
    for (auto it = number.globalMatch(text.section(u'#', 1)); it.hasNext();)
        ids.push_back(it.next().captured(0).toULongLong(nullptr, 16));
    return ids;
}

// A box of the program that opens while the person works in another program (here the box that says the maker's
// service failed the window's link, 10 s after the window showed, the person having turned to another window
// meanwhile): on a desktop with a window manager (openbox) the box and its window are in front of the other program,
// and the program's window asks for attention.
TEST_F(StartupRunTest, ABoxThatOpensBehindAnotherProgramComesToTheFrontAndAsksForAttention) {
    const QString xwininfo = QStandardPaths::findExecutable(QStringLiteral("xwininfo"));
    const QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
    const QString xmessage = QStandardPaths::findExecutable(QStringLiteral("xmessage"));
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    const QString import = QStandardPaths::findExecutable(QStringLiteral("import"));
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    PrivateDisplay display;
    // The test is skipped when the private display or any of the six tools is unavailable.
    if (display.name().isEmpty() || xwininfo.isEmpty() || xprop.isEmpty() || xmessage.isEmpty() || openbox.isEmpty() ||
        import.isEmpty() || xdotool.isEmpty())
        GTEST_SKIP() << "needs Xvfb, xwininfo, xprop, xmessage, import, xdotool and openbox (scripts/install.sh "
                        "installs them)";
    HttpFake service(HttpFake::Scheme::Https);
    ASSERT_TRUE(service.running());
    // The fake HTTPS service answers 500 only after a delay, so the box cannot appear before the
    // person has turned away; the check on the "Aviso" title further down asserts this.
    service.setAnswers({FakeAnswer({}, 500, "fallo").withDelay(10)});
    {
        Connection cn;
        cn.open(QStringLiteral("PROVIDER=SQLOLEDB;Server=%1;Database=DEMO;").arg(server()));
        for (const auto& [key, value] :
             {std::pair{QStringLiteral("CATALOGOS-ConfigurarWeb"), QStringLiteral("SI")},
              std::pair{QStringLiteral("CATALOGOS-RutaWeb"), service.url(QStringLiteral("/tienda/demo/45/"))}}) {
            // Each key is deleted before it is inserted, so the configuration holds exactly one
            // row per key whatever the sample already had.
            cn.execute(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE = '%1'").arg(key));
            cn.execute(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', '%1', '%2')")
                           .arg(key, value));
        }
    }
    {
        // Beside the key the sample's passwords were stored with.
        QFile conf(home() + QStringLiteral("/EM_Tavelin.conf"));
        // Appending to EM_Tavelin.conf points the program at the fake service's CA file.
        ASSERT_TRUE(conf.open(QIODevice::Append));
        conf.write(QStringLiteral("\nOrvoCoreCaFile=\"%1\"\n").arg(service.caFile()).toUtf8());
    }

    // This environment carries only the display, and it serves the window manager, the other
    // program and the click; the program gets home and TMPDIR on top of it.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display.name());
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    QProcess windowManager;
    windowManager.setProcessEnvironment(env);
    windowManager.start(openbox, {});
    ASSERT_TRUE(windowManager.waitForStarted(10000));
    QElapsedTimer t;
    t.start();
    // The loop waits up to ten seconds for the root window's _NET_SUPPORTING_WM_CHECK to name a
    // window; it does not assert on timeout, but openbox must still be running afterwards.
    while (t.elapsed() < 10000 &&
           !windowProperty(xprop, display.name(), QString(), QStringLiteral("_NET_SUPPORTING_WM_CHECK"))
                .contains(QStringLiteral("window id")))
        QThread::msleep(100);
    ASSERT_EQ(windowManager.state(), QProcess::Running);

    QProcess program;
    QProcessEnvironment programEnv = env;
    programEnv.insert(QStringLiteral("EM_TAVELIN_HOME"), home());
    programEnv.insert(QStringLiteral("TMPDIR"), path("tmp"));
    program.setProcessEnvironment(programEnv);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(
        QStringLiteral(EM_TAVELIN_EXECUTABLE),
        QProcess::splitCommand(
            QStringLiteral("@server=%1; @dbname=DEMO; @usuario=%2; @Password=%3; @ParametroAdicional=1; orvo@")
                .arg(server(), QString::fromLatin1(SampleAdministrator.name),
                     QString::fromLatin1(SampleAdministrator.password))));
    QStringList window;
    t.restart();
    // The window list is polled for up to 30 seconds, with waitForFinished(100) as a pause that
    // ends early if the program exits.
    while (window.isEmpty() && t.elapsed() < 30000 && program.state() != QProcess::NotRunning) {
        window = windowsTitled(xwininfo, display.name(), QStringLiteral("Publicar Catalogo"));
        program.waitForFinished(100);
    }
    ASSERT_FALSE(window.isEmpty()) << "the publication window did not show";

    // The person turns to another program: it comes in front, and he clicks in it.
    QProcess other;
    other.setProcessEnvironment(env);
    other.start(xmessage, {QStringLiteral("-name"), QStringLiteral("otro"), QStringLiteral("-title"),
                           QStringLiteral("Otro programa"), QStringLiteral("Otro programa en uso")});
    ASSERT_TRUE(other.waitForStarted(10000));
    QStringList otherWindow;
    qulonglong active = 0;
    t.restart();
    // The loop waits up to ten seconds until _NET_ACTIVE_WINDOW equals the other window's id; ids
    // are compared as numbers, and an unreadable property counts as 0.
    while (t.elapsed() < 10000) {
        otherWindow = windowsTitled(xwininfo, display.name(), QStringLiteral("Otro programa"));
        const std::vector<qulonglong> a = rootWindowList(xprop, display.name(), QStringLiteral("_NET_ACTIVE_WINDOW"));
        active = a.empty() ? 0 : a.front();
        if (!otherWindow.isEmpty() && active == otherWindow.front().toULongLong(nullptr, 16))
            break;
        QThread::msleep(100);
    }
    ASSERT_FALSE(otherWindow.isEmpty());
    const qulonglong otherId = otherWindow.front().toULongLong(nullptr, 16);
    ASSERT_EQ(active, otherId) << "the other program did not come in front";
    QProcess click;
    click.setProcessEnvironment(env);
    // xdotool moves the pointer to 5,5 inside the other window and clicks there, as the person
    // would.
    click.start(xdotool, {QStringLiteral("mousemove"), QStringLiteral("--window"), otherWindow.front(),
                          QStringLiteral("5"), QStringLiteral("5"), QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(click.waitForFinished(10000));
    // The box must not exist yet; if it did, the service's delay did not hold and the test would
    // prove nothing about a box opening behind another program.
    ASSERT_TRUE(windowsTitled(xwininfo, display.name(), QStringLiteral("Aviso")).isEmpty())
        << "the box came before the person turned away: the service answered early";

    QStringList box;
    t.restart();
    // The loop waits up to 30 seconds for the box; it needs the service's delayed answer first.
    while (box.isEmpty() && t.elapsed() < 30000 && program.state() != QProcess::NotRunning) {
        box = windowsTitled(xwininfo, display.name(), QStringLiteral("Aviso"));
        QThread::msleep(100);
    }
    ASSERT_FALSE(box.isEmpty()) << "no box";
    QThread::msleep(1500); // the window manager's turn
    const qulonglong boxId = box.front().toULongLong(nullptr, 16);
    const std::vector<qulonglong> stacking =
        rootWindowList(xprop, display.name(), QStringLiteral("_NET_CLIENT_LIST_STACKING"));
    // The stacking list runs bottom to top, so a larger index is further in front; an id missing
    // from the list gets the list's size.
    const auto place = [&](qulonglong id) {
        return std::find(stacking.begin(), stacking.end(), id) - stacking.begin();
    };
    EXPECT_GT(place(boxId), place(otherId)) << "the box is behind the other program";
    EXPECT_GT(place(window.front().toULongLong(nullptr, 16)), place(otherId))
        << "the program's window stayed behind the other program";
    // Besides being in front, the program's window must carry the demands-attention state in
    // _NET_WM_STATE.
    EXPECT_TRUE(windowProperty(xprop, display.name(), window.front(), QStringLiteral("_NET_WM_STATE"))
                    .contains(QStringLiteral("_NET_WM_STATE_DEMANDS_ATTENTION")))
        << "the program's window does not ask for attention";

    const QString shot = QDir::currentPath() + QStringLiteral("/screenshots/EM_Tavelin-box-behind-another.png");
    QDir().mkpath(QFileInfo(shot).absolutePath());
    QFile::remove(shot);
    // The whole root window is captured, so the screenshot shows the box, the program's window and
    // the other program together.
    output(import,
           {QStringLiteral("-display"), display.name(), QStringLiteral("-window"), QStringLiteral("root"), shot});
    // The other program and the program are stopped first, and the window manager last.
    stop(other);
    stop(program);
    stop(windowManager);
}

} // namespace

TEST(ProgramFiles, TheIconTheShortcutNamesStandsBesideTheProgram) {
    // What a desktop shortcut's Icon key names must be a picture a desktop can draw.
    const QImage icon(QFileInfo(QStringLiteral(EM_TAVELIN_EXECUTABLE)).absolutePath() +
                      QStringLiteral("/EM_Tavelin.png"));
    // The icon beside the executable must load as an image, be square and measure at least 48
    // pixels across.
    ASSERT_FALSE(icon.isNull());
    EXPECT_GE(icon.width(), 48);
    EXPECT_EQ(icon.width(), icon.height());
}
