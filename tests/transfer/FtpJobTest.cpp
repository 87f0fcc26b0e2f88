#include "FtpTestSupport.h"
#include "LoopbackPorts.h"

#include "transfer/FtpWindow.h"
#include "transfer/SWFTPc.h"

#include "platform/util/ProgramSettings.h"
#include "platform/util/RunMode.h"
#include "platform/util/WorkGuard.h"
#include "transfer/cFTP.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>
#include <filesystem>
#include <iterator>
#include <set>

namespace {

TEST(FtpJobParse, ReadsWholeKeysInAnyCaseAndTakesValuesExactly) {
    struct Case {
        const char* what;
        QString text;
        FtpJob expected;
    } cases[] = {
        {"the writers' form",
         "DOWNLOAD=NO;SERVER=ftp1;USUARIO=u;PASSWORD=p;ARCHIVO=ComandosI.txt;DIRWEB=img;DIRDESTINO=C:\\pics\\;",
         {"NO", "ftp1", "u", "p", "", "ComandosI.txt", "img", "C:\\pics\\", "", ""}},
        {"lower-case keys",
         "download=si;server=s;usuario=u;password=p;puerto=2121;archivo=a;",
         {"si", "s", "u", "p", "2121", "a", "", "", "", ""}},
        {"a key word inside a value hijacks nothing",
         "DIRDESTINO=/x/Puerto=9/;PUERTO=21;SERVER=s;",
         {"", "s", "", "", "21", "", "", "/x/Puerto=9/", "", ""}},
        {"PROXYPASS without PROXY", "PROXYPASS=abc;", {"", "", "", "", "", "", "", "", "", "abc"}},
        {"blanks kept in values, around keys dropped",
         " SERVER =  s ;PUERTO=  ;",
         {"", "  s ", "", "", "  ", "", "", "", "", ""}},
        {"a value holding '=' keeps it", "PASSWORD=a=b;", {"", "", "", "a=b", "", "", "", "", "", ""}},
        {"the last pair may end the text", "SERVER=s;ARCHIVO=x.txt", {"", "s", "", "", "", "x.txt", "", "", "", ""}},
        {"a key given twice keeps its first value", "SERVER=a;SERVER=b;", {"", "a", "", "", "", "", "", "", "", ""}},
        {"unknown keys and pairs without '=' are passed over",
         "FOO=1;SERVER;SERVERX=2;",
         {"", "", "", "", "", "", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FtpJob j = FtpJob::parse(c.text);
        const FtpJob& e = c.expected;
        EXPECT_EQ(j.download, e.download);
        EXPECT_EQ(j.server, e.server);
        EXPECT_EQ(j.user, e.user);
        EXPECT_EQ(j.password, e.password);
        EXPECT_FALSE(j.files) << "a job string names its files through its list file only";
        EXPECT_EQ(j.port, e.port);
        EXPECT_EQ(j.archivo, e.archivo);
        EXPECT_EQ(j.dirWeb, e.dirWeb);
        EXPECT_EQ(j.dirDestino, e.dirDestino);
        EXPECT_EQ(j.proxy, e.proxy);
        EXPECT_EQ(j.proxyPass, e.proxyPass);
    }
}

struct WindowCalls {
    QStringList calls;
};

class RecordingFtpWindow : public FtpWindow {
public:
    explicit RecordingFtpWindow(std::shared_ptr<WindowCalls> calls) : m_calls(std::move(calls)) {}
    void showWindow() override { m_calls->calls << QStringLiteral("mostrar"); }
    void closeWindow() override { m_calls->calls << QStringLiteral("cerrar"); }

private:
    std::shared_ptr<WindowCalls> m_calls;
};

class FtpJobRun : public FtpTest {
protected:
    void SetUp() override {
        FtpTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_window = std::make_shared<WindowCalls>();
        auto calls = m_window;
        FtpWindow::seam().setFactory([calls] { return std::make_unique<RecordingFtpWindow>(calls); });
        m_port.emplace("EM_TAVELIN_FTP_PORT", QByteArray::number(m_server.port));
        QDir().mkpath(path("pics"));
    }
    void TearDown() override {
        m_port.reset();
        FtpTest::TearDown();
    }

    /// The job string of the writers, on the test server (its port from EM_TAVELIN_FTP_PORT), uploading
    /// the list file from the test's pics folder into `dirWeb`.
    QString job(const QString& dirWeb, const QString& archivo = QStringLiteral("ComandosI.txt"),
                const QString& download = QStringLiteral("NO"), const FtpServer* server = nullptr) const {
        const FtpServer& s = server ? *server : m_server;
        return QStringLiteral("DOWNLOAD=%1;SERVER=%2;USUARIO=%3;PASSWORD=%4;ARCHIVO=%5;DIRWEB=%6;DIRDESTINO=%7;")
            .arg(download, s.host, s.user, s.password, archivo, dirWeb, path("pics/"));
    }
    /// The same upload into "img" on a server of the test's own, its port given with it.
    FtpJob jobOn(const FtpServer& server) const {
        FtpJob j =
            FtpJob::parse(job(QStringLiteral("img"), QStringLiteral("ComandosI.txt"), QStringLiteral("NO"), &server));
        j.port = QString::number(server.port);
        return j;
    }
    void writeList(const QByteArray& lines) { writeFile(path("ComandosI.txt"), lines); }
    /// Pictures n.bmp for n = 1..count in the pics folder, of the given size.
    void makePictures(int count, int64_t size) {
        for (int n = 1; n <= count; ++n)
            writeFile(path(QStringLiteral("pics/%1.bmp").arg(n)), patternBytes(size, n));
    }

    std::shared_ptr<WindowCalls> m_window;
    std::optional<EnvGuard> m_port;
};

TEST_F(FtpJobRun, ListJobUploadsEveryListedFileIntoTheRemoteFolder) {
    makePictures(2, 3000);
    writeList("1.bmp\r\n\r\n2.bmp\r\n");
    const QString dirWeb = remote("img").mid(1); // without its leading "/"
    const FtpJobResult r = EjecutarTrabajoFTP(job(dirWeb));

    EXPECT_TRUE(r.connected);
    EXPECT_TRUE(r.ok()) << r.errors.join(u'\n').toStdString();
    EXPECT_EQ(r.done(), (QStringList{"1.bmp", "2.bmp"}));
    for (const char* name : {"1.bmp", "2.bmp"})
        EXPECT_EQ(fileBytes(onServer(remote("img/") + QLatin1String(name))),
                  fileBytes(path("pics/") + QLatin1String(name)));
    const ShownTexts& shown = m_windows->shown();
    EXPECT_EQ(shown.with(QStringLiteral("titulo:")), (QStringList{"Subiendo 1 de 3", "Subiendo 3 de 3"}));
    EXPECT_EQ(shown.with(QStringLiteral("info:")), (QStringList{"Subiendo 1.bmp", "Subiendo 2.bmp"}));
    EXPECT_EQ(shown.with(QStringLiteral("caption:")).value(0), u"||FTP Subiendo||");
    EXPECT_EQ(shown.events.last(), u"close");
    EXPECT_EQ(m_window->calls, QStringList{"cerrar"});
}

// Every connection a job opens is closed by its end, among them each upload's data connection, kept after its last
// byte is handed over to watch what the server still takes: a publication of a thousand images runs nowhere near the
// limit of open files, however many jobs it takes.
TEST_F(FtpJobRun, JobsLeaveNoConnectionOpenBehindThem) {
    makePictures(20, 4096);
    QByteArray list;
    for (int n = 1; n <= 20; ++n)
        list += QByteArray::number(n) + ".bmp\n";
    writeList(list);
    const auto openFiles = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                             std::filesystem::directory_iterator());
    };
    // What the first job sets up once for the whole process stays.
    ASSERT_TRUE(EjecutarTrabajoFTP(job(remote("0"))).ok());
    const auto before = openFiles();
    for (const char* folder : {"1", "2", "3"}) {
        const FtpJobResult r = EjecutarTrabajoFTP(job(remote(QLatin1String(folder))));
        EXPECT_TRUE(r.ok()) << r.errors.join(u'\n').toStdString();
        EXPECT_EQ(r.done().size(), 20);
    }
    EXPECT_EQ(openFiles(), before) << "60 uploads later";
}

// A list of many files shows its progress at the notification's pace, here once an hour: the first file and the
// last one are shown, and a failed file always, with its retry; the others go by without a showing of their own.
TEST_F(FtpJobRun, AJobOfManyFilesShowsTheFirstTheLastAndEveryFailure) {
    makePictures(40, 100);
    QByteArray list;
    for (int n = 1; n <= 40; ++n)
        list += (n == 20 ? QByteArray("nada.bmp\n") : QByteArray()) + QByteArray::number(n) + ".bmp\n";
    writeList(list);
    m_windows->shown().interval = std::chrono::hours(1);
    const FtpJobResult r = EjecutarTrabajoFTP(job(remote("img")));

    EXPECT_EQ(r.done().size(), 40);
    EXPECT_EQ(r.failed(), QStringList{"nada.bmp"});
    const ShownTexts& shown = m_windows->shown();
    EXPECT_EQ(shown.with(QStringLiteral("info:")),
              (QStringList{"Subiendo 1.bmp", "** FALLO  nada.bmp", "** REINTENTANDO  nada.bmp", "** FALLO  nada.bmp",
                           "Subiendo 40.bmp"}));
    EXPECT_EQ(shown.with(QStringLiteral("titulo:")).first(), u"Subiendo 1 de 41");
    EXPECT_EQ(shown.with(QStringLiteral("titulo:")).last(), u"Subiendo 41 de 41");
    EXPECT_EQ(shown.events.count(QStringLiteral("show")), 3);
    EXPECT_EQ(shown.events.last(), u"close");
}

// A file that starts too soon after the one before to be shown at once is named once the notification's interval is
// over, while it travels; the bytes shown with it are the latest the server has taken, not those of its first moment.
// What the server wrote by then may be ahead of the bar by what it read since the transfer's last look at the
// connection (a pass of the wait, less than a second of its pace), never by the whole file.
TEST_F(FtpJobRun, TheNotificationNamesTheFileThatTravelsWithItsLatestBytes) {
    OwnFtpServer::Options options;
    options.throttle = 32 * 1024; // the middle file takes about 2 s to be read
    OwnFtpServer own(options);
    const FtpServer s = own.server();
    constexpr int64_t Middle = 96 * 1024;
    writeFile(path("pics/1.bmp"), patternBytes(1000, 1));
    writeFile(path("pics/2.bmp"), patternBytes(Middle, 2));
    writeFile(path("pics/3.bmp"), patternBytes(1000, 3));
    writeList("1.bmp\n2.bmp\n3.bmp\n");
    m_windows->shown().interval = std::chrono::milliseconds(1000);
    int64_t barWhenNamed = -1;
    int64_t writtenWhenNamed = -1;
    m_windows->shown().onEvent = [&](const QString& e) {
        if (e != u"info:Subiendo 2.bmp")
            return;
        const QStringList bar = m_windows->shown().with(QStringLiteral("valor:"));
        barWhenNamed = bar.isEmpty() ? -1 : bar.last().toLongLong();
        const QFileInfoList travelling = QDir(s.local(QStringLiteral("/img")))
                                             .entryInfoList({QStringLiteral(".2.bmp.*")}, QDir::Files | QDir::Hidden);
        writtenWhenNamed = travelling.isEmpty() ? 0 : travelling.first().size();
    };
    const FtpJob j = jobOn(s);
    const FtpJobResult r = EjecutarTrabajoFTP(j);
    m_windows->shown().onEvent = nullptr;
    EXPECT_TRUE(r.ok()) << r.errors.join(u'\n').toStdString();
    EXPECT_EQ(m_windows->shown().with(QStringLiteral("info:")),
              (QStringList{"Subiendo 1.bmp", "Subiendo 2.bmp", "Subiendo 3.bmp"}));
    EXPECT_GT(writtenWhenNamed, 0) << "the server was reading the file by then";
    EXPECT_GT(barWhenNamed, 0);
    EXPECT_GE(barWhenNamed, writtenWhenNamed - options.throttle);
}

// The notification follows what the server has taken of a file, not what was handed to the network: a server that
// reads slowly is seen reading, the bar below the file's end and rising while it reads, never going back, never past
// the end.
TEST_F(FtpJobRun, TheNotificationFollowsWhatTheServerHasTaken) {
    OwnFtpServer::Options options;
    options.throttle = 64 * 1024; // the server reads the file in some seconds, its kernel a second of it ahead
    OwnFtpServer own(options);
    const FtpServer s = own.server();
    constexpr int64_t Size = 512 * 1024;
    writeFile(path("pics/1.bmp"), patternBytes(Size, 1));
    writeList("1.bmp\n");
    // Each bar value shown, and what the server had written of the file by then.
    struct Seen {
        int64_t shown;
        int64_t written;
    };
    std::vector<Seen> seen;
    m_windows->shown().onEvent = [&](const QString& e) {
        if (!e.startsWith(u"valor:"))
            return;
        int64_t written = 0;
        for (const QFileInfo& f : QDir(s.local(QStringLiteral("/img"))).entryInfoList(QDir::Files | QDir::Hidden))
            written = std::max<int64_t>(written, f.size());
        seen.push_back({e.mid(6).toLongLong(), written});
    };
    const FtpJob j = jobOn(s);
    const FtpJobResult r = EjecutarTrabajoFTP(j);
    m_windows->shown().onEvent = nullptr;
    ASSERT_TRUE(r.ok()) << r.errors.join(u'\n').toStdString();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().shown, Size);
    std::set<int64_t> belowTheEnd;
    int64_t writtenAtLastRise = 0;
    for (size_t i = 0; i < seen.size(); ++i) {
        const Seen& x = seen[i];
        SCOPED_TRACE(testing::Message() << "shown " << x.shown << ", written " << x.written);
        EXPECT_GE(x.shown, i > 0 ? seen[i - 1].shown : 0) << "never going back";
        EXPECT_LE(x.shown, Size);
        if (x.written < Size / 2) {
            EXPECT_LT(x.shown, Size) << "the server had less than half of the file";
        }
        if (x.shown > 0 && x.shown < Size && belowTheEnd.insert(x.shown).second)
            writtenAtLastRise = x.written;
    }
    EXPECT_GE(belowTheEnd.size(), 3u) << "the bar rises while the server reads";
    EXPECT_GE(writtenAtLastRise, Size / 4) << "and still rises once the server has read some of the file";
}

TEST_F(FtpJobRun, ModesFollowArchivoAndDownload) {
    struct Case {
        const char* what;
        QString archivo;
        QString download;
        std::function<void()> before;
        QStringList done;
        std::function<void()> after;
    };
    const QString dir = remote();
    Case cases[] = {
        {"every local file",
         "TODOS",
         "NO",
         [&] { makePictures(2, 10); },
         {"1.bmp", "2.bmp"},
         [&] { EXPECT_EQ(fileBytes(onServer(dir + "/2.bmp")), patternBytes(10, 2)); }},
        {"every remote file, folders left out",
         "todos",
         "si",
         [&] {
             writeFile(onServer(dir + "/r1.txt"), "one");
             writeFile(onServer(dir + "/r2.txt"), "two");
             QDir().mkpath(onServer(dir + "/sub"));
         },
         {"r1.txt", "r2.txt"},
         [&] { EXPECT_EQ(fileBytes(path("pics/r2.txt")), "two"); }},
        {"the list file found without regard to case",
         "comandosi.txt",
         "NO",
         [&] {
             makePictures(1, 10);
             writeList("1.bmp");
         },
         {"1.bmp"},
         [] {}},
        {"one file up",
         "x.txt",
         "no",
         [&] { writeFile(path("pics/x.txt"), "x"); },
         {"x.txt"},
         [&] { EXPECT_EQ(fileBytes(onServer(dir + "/x.txt")), "x"); }},
        {"one file down",
         "r.txt",
         "Si",
         [&] { writeFile(onServer(dir + "/r.txt"), "down"); },
         {"r.txt"},
         [&] { EXPECT_EQ(fileBytes(path("pics/r.txt")), "down"); }},
        {"one file deleted",
         "del.txt",
         "BORRAR",
         [&] { writeFile(onServer(dir + "/del.txt"), "d"); },
         {"del.txt"},
         [&] { EXPECT_FALSE(QFile::exists(onServer(dir + "/del.txt"))); }},
        {"an unknown direction does nothing",
         "y.txt",
         "QUIZAS",
         [&] { writeFile(path("pics/y.txt"), "y"); },
         {},
         [&] { EXPECT_FALSE(QFile::exists(onServer(dir + "/y.txt"))); }},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(onServer(dir)).removeRecursively();
        QDir(path("pics")).removeRecursively();
        QDir().mkpath(path("pics"));
        c.before();
        const FtpJobResult r = EjecutarTrabajoFTP(job(dir, c.archivo, c.download));
        EXPECT_TRUE(r.connected);
        QStringList done = r.done();
        done.sort(); // a folder's files come in the server's order
        EXPECT_EQ(done, c.done);
        EXPECT_TRUE(r.failed().isEmpty()) << r.failed().join(u',').toStdString();
        c.after();
    }
}

TEST_F(FtpJobRun, ListedNamesThatLeaveTheirFolderFail) {
    makePictures(1, 10);
    writeFile(path("evil.bmp"), "evil");
    writeList("../evil.bmp\nsub/1.bmp\n..\n..\\evil.bmp\n1.bmp\n");
    const FtpJobResult r = EjecutarTrabajoFTP(job(remote("in")));
    EXPECT_EQ(r.done(), QStringList{"1.bmp"});
    EXPECT_EQ(r.failed(), (QStringList{"../evil.bmp", "sub/1.bmp", "..", "..\\evil.bmp"}));
    EXPECT_EQ(QDir(onServer(remote())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"in"});
    EXPECT_EQ(QDir(onServer(remote("in"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"1.bmp"});
}

TEST_F(FtpJobRun, ARemoteFolderThatCannotBeEnteredSendsNothing) {
    makePictures(2, 10);
    writeList("1.bmp\n2.bmp\n");
    writeFile(onServer(remote("blocker")), "a file, not a folder");
    FtpRunOptions shortPause; // the folder is tried once more after a pause no longer than the pause limit
    shortPause.timeouts.stall = std::chrono::seconds(1);
    const FtpJobResult r = EjecutarTrabajoFTP(job(remote("blocker/img")), QString(), shortPause);
    EXPECT_FALSE(r.connected);
    EXPECT_EQ(r.failed(), (QStringList{"1.bmp", "2.bmp"}));
    EXPECT_TRUE(r.done().isEmpty());
    EXPECT_EQ(QDir(onServer(remote())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"blocker"});
}

TEST_F(FtpJobRun, ARefusedServerFailsEveryFileQuietlyUnlessAFallbackIsSet) {
    makePictures(1, 10);
    writeList("1.bmp\n");
    FtpServer refusing = m_server;
    refusing.host = QStringLiteral("127.0.0.2"); // nothing listens there
    FtpRunOptions shortPause; // a refused login is tried again after a pause no longer than the pause limit
    shortPause.timeouts.stall = std::chrono::seconds(1);
    FtpJobResult r = EjecutarTrabajoFTP(job(remote(), QStringLiteral("ComandosI.txt"), QStringLiteral("NO"), &refusing),
                                        QString(), shortPause);
    EXPECT_FALSE(r.connected);
    EXPECT_EQ(r.failed(), QStringList{"1.bmp"});
    EXPECT_TRUE(r.errors.value(0).startsWith(u"InternetConnect error code: ")) << r.errors.join(u'\n').toStdString();
    // No box: the notification only says that the server refused and when the login is tried again.
    EXPECT_EQ(m_windows->shown().with(QStringLiteral("titulo:")), QStringList{"El servidor FTP rechazo el ingreso"});
    EXPECT_TRUE(prompts().records().empty());

    ASSERT_TRUE(ProgramSettings::instance().setValue(QStringLiteral("FtpServidorAlternativo"), m_server.host));
    r = EjecutarTrabajoFTP(job(remote(), QStringLiteral("ComandosI.txt"), QStringLiteral("NO"), &refusing), QString(),
                           shortPause);
    EXPECT_TRUE(r.connected);
    EXPECT_EQ(r.done(), QStringList{"1.bmp"});
    const QString log = readAll(path("KXERR.LOG"));
    EXPECT_TRUE(log.contains(u"127.0.0.2") && log.contains(u"servidor alternativo 127.0.0.1")) << log.toStdString();
    EXPECT_FALSE(log.contains(m_server.password));
}

TEST_F(FtpJobRun, AnEmptyJobShowsTheFtpWindowAndSendsNothing) {
    const FtpJobResult r = EjecutarTrabajoFTP(QStringLiteral("  "));
    EXPECT_EQ(m_window->calls, QStringList{"mostrar"});
    EXPECT_TRUE(r.files.empty());
    EXPECT_TRUE(m_windows->shown().events.isEmpty());
}

TEST_F(FtpJobRun, AnUnreadableListAsksAtencionAndFollowsTheAnswer) {
    makePictures(1, 10);
    const QString text = job(remote());
    // Retry after the list appeared: the job goes on.
    prompts().onPrompt = [this](const PromptRecord&) { writeList("1.bmp\n"); };
    prompts().answer(mb::Retry);
    FtpJobResult r = EjecutarTrabajoFTP(text);
    ASSERT_EQ(prompts().records().size(), 1u);
    EXPECT_EQ(prompts().records()[0].title, u"Atencion");
    EXPECT_EQ(prompts().records()[0].style, mb::AbortRetryIgnore);
    EXPECT_TRUE(prompts().records()[0].text.startsWith(u"Error No se encontro el archivo"));
    EXPECT_TRUE(prompts().records()[0].text.contains(u"\r\nArchivo:ComandosI.txt\r\nDest: "));
    EXPECT_EQ(r.done(), QStringList{"1.bmp"});

    // Ignore: nothing more is done, and the job ends as usual.
    prompts().onPrompt = nullptr;
    QFile::remove(path("ComandosI.txt"));
    prompts().answer(mb::Ignore);
    r = EjecutarTrabajoFTP(text);
    EXPECT_FALSE(r.aborted);
    EXPECT_TRUE(r.files.empty());
    EXPECT_EQ(m_windows->shown().events.last(), u"close");
}

TEST_F(FtpJobRun, UnattendedAFailingJobAbortsAndLogsNoPassword) {
    std::optional<SeamOverride<Prompter>> unattended;
    unattended.emplace(Prompter::seam(), std::make_unique<UnattendedPrompter>());
    const FtpJob j = FtpJob::parse(job(remote()));
    ::testing::internal::CaptureStderr();
    const FtpJobResult r = EjecutarTrabajoFTP(j);
    const QString err = QString::fromStdString(::testing::internal::GetCapturedStderr());
    unattended.reset();

    EXPECT_TRUE(r.aborted);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(err.contains(u"Atencion")) << err.toStdString();
    const QString log = readAll(path("KXERR.LOG"));
    EXPECT_TRUE(log.contains(u"Archivo:ComandosI.txt")) << log.toStdString();
    EXPECT_FALSE(err.contains(j.password));
    EXPECT_FALSE(log.contains(j.password));
    for (const QString& e : r.errors)
        EXPECT_FALSE(e.contains(j.password));
    // Left at once: the notification is not closed, nor the FTP window.
    EXPECT_FALSE(m_windows->shown().events.contains(u"close"));
    EXPECT_TRUE(m_window->calls.isEmpty());
}

// Unattended, every failed file is one line on standard error (which cron mails), whatever its name holds: a line
// break in an article code is a blank there, as in KXERR.LOG, and makes up no line of its own.
TEST_F(FtpJobRun, UnattendedEachFailedFileIsOneLineOnStandardError) {
    runmode::set(RunMode::Unattended);
    FtpJob j = FtpJob::parse(job(remote()));
    j.files = QStringList{QStringLiteral("a\nEM_Tavelin: publicado.bmp"), QStringLiteral("b\r\nc.bmp"),
                          QStringLiteral("d\re.bmp")};
    ::testing::internal::CaptureStderr();
    const FtpJobResult r = EjecutarTrabajoFTP(j);
    const QString err = QString::fromStdString(::testing::internal::GetCapturedStderr());
    EXPECT_EQ(r.failed().size(), 3);
    EXPECT_FALSE(err.contains(u'\r')) << err.toStdString();
    const QStringList lines = err.split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.filter(QStringLiteral(": fallo en el servidor FTP")).size(), 3) << err.toStdString();
    for (const QString& line : lines)
        EXPECT_FALSE(line.startsWith(u"EM_Tavelin: publicado")) << err.toStdString();
    EXPECT_TRUE(err.contains(u"a EM_Tavelin: publicado.bmp: fallo")) << err.toStdString();
}

TEST_F(FtpJobRun, APasswordHoldingASemicolonTravelsInTheJobValues) {
    OwnFtpServer own(OwnFtpServer::Options{true, QStringLiteral("a;b=c d")});
    makePictures(1, 10);
    writeList("1.bmp\n");
    FtpJob j;
    j.download = QStringLiteral("NO");
    j.server = own.server().host;
    j.user = own.server().user;
    j.password = own.server().password;
    j.port = QString::number(own.server().port);
    j.archivo = QStringLiteral("ComandosI.txt");
    j.dirWeb = QStringLiteral("img");
    j.dirDestino = path("pics/");
    const FtpJobResult r = EjecutarTrabajoFTP(j);
    EXPECT_EQ(r.done(), QStringList{"1.bmp"}) << r.errors.join(u'\n').toStdString();
    EXPECT_TRUE(QFile::exists(own.server().local(QStringLiteral("/img/1.bmp"))));
}

// An upload whose names travel with the job: a list file left in the folder by another job is not read.
TEST_F(FtpJobRun, AJobGivenItsFilesSendsThoseAndNoListFile) {
    makePictures(3, 500);
    writeList("2.bmp\n");
    FtpJob j = FtpJob::parse(job(remote("img").mid(1)));
    j.files = QStringList{QStringLiteral("1.bmp"), QStringLiteral(" 3.bmp "), QString(), QStringLiteral("../2.bmp")};
    const FtpJobResult r = EjecutarTrabajoFTP(j);
    EXPECT_EQ(r.done(), (QStringList{"1.bmp", "3.bmp"})) << r.errors.join(u'\n').toStdString();
    EXPECT_EQ(r.failed(), QStringList{"../2.bmp"}) << "a name that leaves its folder is not sent";
    EXPECT_EQ(fileBytes(onServer(remote("img/3.bmp"))), fileBytes(path("pics/3.bmp")));
    EXPECT_FALSE(QFile::exists(onServer(remote("img/2.bmp"))));
    EXPECT_EQ(m_windows->shown().with(QStringLiteral("info:")).mid(0, 2),
              (QStringList{"Subiendo 1.bmp", "Subiendo 3.bmp"}));
}

// The local folder of a job given as its values is a path of this system: a "\" in a folder's name (the program
// folder's, say) is part of the name. A job string's DIRDESTINO may still be written with Windows separators, and its
// list file is read from the program folder as it is named.
TEST_F(FtpJobRun, AJobsLocalFolderIsTakenAsItIsAndAJobStringsIsReadWithWindowsSeparators) {
    struct Case {
        const char* what;
        QString folder; ///< the local folder, under the test's folder
        bool asString;  ///< the job as a job string, its DIRDESTINO with "\" separators; else as its values
        QString home;   ///< the program folder, under the test's folder; empty: the test's folder
    } cases[] = {
        {"values, a plain folder", QStringLiteral("pics/"), false, QString()},
        {"values, a folder whose name holds backslashes", QStringLiteral("e\\x\\%y/"), false, QString()},
        {"values, backslashes at two levels", QStringLiteral("a\\b/c\\d/"), false, QString()},
        {"a job string", QStringLiteral("pics/"), true, QString()},
        {"a job string, its list file in a program folder whose name holds backslashes", QStringLiteral("pics/"), true,
         QStringLiteral("e\\x\\%y")},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString home = c.home.isEmpty() ? folder() : path(c.home);
        const EnvGuard programFolder("EM_TAVELIN_HOME", QFile::encodeName(home));
        writeFile(home + QStringLiteral("/ComandosI.txt"), "1.bmp\n");
        const QString dir = remote(QStringLiteral("img%1").arg(++n));
        writeFile(path(c.folder + QStringLiteral("1.bmp")), patternBytes(300, n));
        FtpJobResult r;
        if (c.asString) {
            const QString windows = QString(path(c.folder)).replace(u'/', u'\\');
            r = EjecutarTrabajoFTP(job(dir.mid(1))
                                       .replace(QStringLiteral("DIRDESTINO=") + path(QStringLiteral("pics/")),
                                                QStringLiteral("DIRDESTINO=") + windows));
        } else {
            FtpJob j = FtpJob::parse(job(dir.mid(1)));
            j.dirDestino = path(c.folder);
            j.files = QStringList{QStringLiteral("1.bmp")};
            r = EjecutarTrabajoFTP(j);
        }
        EXPECT_EQ(r.done(), QStringList{"1.bmp"}) << r.errors.join(u'\n').toStdString();
        EXPECT_EQ(fileBytes(onServer(dir + QStringLiteral("/1.bmp"))), patternBytes(300, n));
    }
}

// The server dies while file 7 of 20 is on its way, and comes back at once, a few files later, or never.
// A refused connection is no silent server: every later file reconnects and gets its try.
struct DropCase {
    const char* name;
    int restartAt; ///< the file whose failure brings the server back; 0: never
};

class FtpJobDrop : public FtpJobRun, public ::testing::WithParamInterface<DropCase> {};

TEST_P(FtpJobDrop, ReportsSentOnlyWhatArrivedAndLeavesNoPartUnderAName) {
    const int restartAt = GetParam().restartAt;
    OwnFtpServer own;
    const FtpServer s = own.server();
    m_port.emplace("EM_TAVELIN_FTP_PORT", QByteArray::number(s.port));
    constexpr int Files = 20;
    constexpr int Dropped = 7;
    makePictures(Files, 200 * 1024);
    QByteArray list;
    for (int n = 1; n <= Files; ++n)
        list += QByteArray::number(n) + ".bmp\r\n";
    writeList(list);

    bool inDropped = false;
    bool killed = false;
    m_windows->shown().onEvent = [&](const QString& e) {
        if (e == QStringLiteral("info:Subiendo %1.bmp").arg(Dropped))
            inDropped = true;
        if (inDropped && !killed && e.startsWith(u"valor:") && e != u"valor:0") {
            own.kill();
            killed = true;
        }
        if (restartAt > 0 && e == QStringLiteral("info:** FALLO  %1.bmp").arg(restartAt)) {
            ASSERT_TRUE(own.start());
        }
    };
    FtpRunOptions options;
    options.timeouts = {std::chrono::milliseconds(3000), std::chrono::milliseconds(3000)};
    const FtpJobResult r = EjecutarTrabajoFTP(
        job(QStringLiteral("img"), QStringLiteral("ComandosI.txt"), QStringLiteral("NO"), &s), QString(), options);
    m_windows->shown().onEvent = nullptr;
    ASSERT_TRUE(killed);

    QStringList expectDone, expectFailed;
    for (int n = 1; n <= Files; ++n)
        ((n < Dropped || (restartAt > 0 && n >= restartAt)) ? expectDone : expectFailed)
            << QStringLiteral("%1.bmp").arg(n);
    EXPECT_EQ(r.done(), expectDone);
    EXPECT_EQ(r.failed(), expectFailed);
    EXPECT_FALSE(r.unanswered);
    // Nothing is reported sent that is not whole on the server, and nothing failed sits there cut short.
    for (const QString& name : r.done()) {
        EXPECT_EQ(fileBytes(s.local(QStringLiteral("/img/") + name)), fileBytes(path("pics/") + name))
            << name.toStdString();
    }
    for (const QString& name : r.failed())
        EXPECT_FALSE(QFile::exists(s.local(QStringLiteral("/img/") + name))) << name.toStdString();
    const QString log = readAll(path("KXERR.LOG"));
    for (const QString& name : r.failed())
        EXPECT_TRUE(log.contains(name + QStringLiteral(": fallo en el servidor FTP"))) << log.toStdString();
    if (restartAt > 0) {
        EXPECT_TRUE(m_windows->shown().events.contains(QStringLiteral("info:** OK  %1.bmp").arg(restartAt)));
        EXPECT_TRUE(r.files[restartAt - 1].retried);
    } else {
        EXPECT_TRUE(m_windows->shown().events.contains(QStringLiteral("info:** FALLO  %1.bmp").arg(Files)));
    }
}

INSTANTIATE_TEST_SUITE_P(Restart, FtpJobDrop,
                         ::testing::Values(DropCase{"RestartedAtOnce", 7}, DropCase{"RestartedLater", 10},
                                           DropCase{"StaysDown", 0}),
                         [](const auto& param) { return std::string(param.param.name); });

// SIGSTOP while file 2 of 40 is on its way: nothing answers, yet the job ends after two waits (the transfer and
// the reconnection's greeting), failing and logging every remaining file as it goes.
TEST_F(FtpJobRun, AStalledServerFailsTheRestOfTheJobAtOnceAndLogsEachFile) {
    OwnFtpServer own;
    const FtpServer s = own.server();
    constexpr int Files = 40;
    for (int n = 1; n <= Files; ++n)
        writeFile(path(QStringLiteral("pics/%1.bmp").arg(n)), patternBytes(n <= 2 ? 4 * 1024 * 1024 : 100, n));
    QByteArray list;
    for (int n = 1; n <= Files; ++n)
        list += QByteArray::number(n) + ".bmp\n";
    writeList(list);
    bool inSecond = false;
    QStringList notLoggedInTime;
    m_windows->shown().onEvent = [&](const QString& e) {
        if (e == u"info:Subiendo 2.bmp")
            inSecond = true;
        if (inSecond && e.startsWith(u"valor:") && e != u"valor:0")
            own.pause();
        // When a file shows its failure, every file before it is in the log already.
        static const QRegularExpression failed(QStringLiteral("^info:\\*\\* FALLO  (\\d+)\\.bmp$"));
        const QRegularExpressionMatch m = failed.match(e);
        if (m.hasMatch() && m.captured(1).toInt() > 2) {
            const QString earlier = QStringLiteral("%1.bmp: fallo").arg(m.captured(1).toInt() - 1);
            if (!readAll(path("KXERR.LOG")).contains(earlier))
                notLoggedInTime << earlier;
        }
    };
    FtpRunOptions options;
    options.timeouts = {std::chrono::milliseconds(1000), std::chrono::milliseconds(1000)};
    const FtpJob j = jobOn(s);
    FtpJobResult r;
    {
        // One wait per remaining file (the old way) would take over half a minute.
        const TestDeadline bounded(std::chrono::seconds(15));
        r = EjecutarTrabajoFTP(j, QString(), options);
    }
    m_windows->shown().onEvent = nullptr;
    own.resume();

    EXPECT_EQ(r.done(), QStringList{"1.bmp"});
    ASSERT_EQ(r.failed().size(), Files - 1);
    EXPECT_TRUE(r.connected);
    EXPECT_TRUE(r.unanswered);
    EXPECT_TRUE(r.files[1].error.contains(u"12002")) << r.files[1].error.toStdString();
    EXPECT_TRUE(r.files[2].error.contains(u"no responde")) << r.files[2].error.toStdString();
    EXPECT_TRUE(notLoggedInTime.isEmpty()) << notLoggedInTime.join(u' ').toStdString();
    const QString log = readAll(path("KXERR.LOG"));
    for (const QString& name : r.failed())
        EXPECT_TRUE(log.contains(name + QStringLiteral(": fallo en el servidor FTP 127.0.0.1"))) << name.toStdString();
    EXPECT_TRUE(log.contains(u"no responde: el resto del trabajo fallo")) << log.toStdString();
    EXPECT_FALSE(log.contains(s.password));
    EXPECT_FALSE(QFile::exists(s.local(QStringLiteral("/img/2.bmp"))));
}

// Within one run (a publication holds the scope) a later job does not wait again for a server that did not
// answer; outside it, the server is tried afresh.
TEST_F(FtpJobRun, AServerThatStoppedAnsweringIsNotWaitedForAgainInTheSameRun) {
    OwnFtpServer own;
    const FtpServer s = own.server();
    makePictures(2, 10);
    writeList("1.bmp\n2.bmp\n");
    FtpRunOptions options;
    options.timeouts = {std::chrono::milliseconds(1000), std::chrono::milliseconds(1000)};
    const FtpJob j = jobOn(s);
    own.pause();
    {
        const FtpRunMemory run;
        const FtpJobResult first = EjecutarTrabajoFTP(j, QString(), options);
        EXPECT_FALSE(first.connected);
        EXPECT_TRUE(first.unanswered);
        EXPECT_EQ(first.failed(), (QStringList{"1.bmp", "2.bmp"}));
        EXPECT_TRUE(first.files[0].error.contains(u"12002")) << first.files[0].error.toStdString();

        const FtpJobResult second = EjecutarTrabajoFTP(j, QString(), options);
        EXPECT_TRUE(second.unanswered);
        EXPECT_EQ(second.failed(), (QStringList{"1.bmp", "2.bmp"}));
        EXPECT_TRUE(second.files[0].error.contains(u"no respondio antes en esta publicacion"))
            << second.files[0].error.toStdString();
        EXPECT_EQ(FtpRunMemory::current(), &run);
    }
    EXPECT_EQ(FtpRunMemory::current(), nullptr);
    own.resume();
    const FtpJobResult later = EjecutarTrabajoFTP(j, QString(), options);
    EXPECT_TRUE(later.ok()) << later.errors.join(u'\n').toStdString();
}

} // namespace

namespace {

/// The hidden files in a folder of the server.
QStringList hiddenIn(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression("^\\."));
    names.sort();
    return names;
}

// A cut upload leaves its hidden file; the next job into the folder removes it. A job that runs while another
// client writes into the folder leaves that client's file alone.
TEST_F(FtpJobRun, ALaterJobRemovesWhatACutUploadLeftButNotAFileInFlight) {
    OwnFtpServer own;
    const FtpServer s = own.server();
    m_port.emplace("EM_TAVELIN_FTP_PORT", QByteArray::number(s.port));
    makePictures(2, 4 * 1024 * 1024);
    writeList("1.bmp\n2.bmp\n");
    bool inSecond = false;
    bool killed = false;
    m_windows->shown().onEvent = [&](const QString& e) {
        if (e == u"info:Subiendo 2.bmp")
            inSecond = true;
        if (inSecond && !killed && e.startsWith(u"valor:") && e != u"valor:0") {
            own.kill();
            killed = true;
        }
    };
    FtpRunOptions options;
    options.timeouts = {std::chrono::milliseconds(3000), std::chrono::milliseconds(3000)};
    const QString text = job(QStringLiteral("img"), QStringLiteral("ComandosI.txt"), QStringLiteral("NO"), &s);
    FtpJobResult r = EjecutarTrabajoFTP(text, QString(), options);
    m_windows->shown().onEvent = nullptr;
    ASSERT_TRUE(killed);
    EXPECT_EQ(r.failed(), QStringList{"2.bmp"});
    const QString img = s.local(QStringLiteral("/img"));
    ASSERT_EQ(hiddenIn(img).size(), 1) << "the cut transfer left its hidden file";

    ASSERT_TRUE(own.start());
    writeList("1.bmp\n");
    r = EjecutarTrabajoFTP(text, QString(), options);
    EXPECT_TRUE(r.ok()) << r.errors.join(u'\n').toStdString();
    EXPECT_EQ(hiddenIn(img), QStringList()) << "a later job removes what was left";

    // Another client sends a large file into the folder; a job runs in the middle of that transfer.
    writeFile(path("big.bin"), patternBytes(8 * 1024 * 1024, 9));
    cFTP writing;
    writing.SetTransferBinary();
    ASSERT_TRUE(writing.OpenConnection(s.host, s.user, s.password, QString::number(s.port)));
    struct JobMidway : FtpTransferObserver {
        std::function<void()> job;
        QStringList seen;
        void FileTransferProgress(int64_t current, int64_t) override {
            if (current < 1024 * 1024 || !job)
                return;
            const auto run = std::move(job);
            job = nullptr;
            run();
        }
    } midway;
    QStringList hiddenMeanwhile;
    midway.job = [&] {
        hiddenMeanwhile = hiddenIn(img);
        r = EjecutarTrabajoFTP(text, QString(), options);
    };
    writing.setObserver(&midway);
    EXPECT_TRUE(writing.FTPUploadFile(path("big.bin"), QStringLiteral("/img/big.bin")))
        << writing.GetLastErrorMessage().toStdString();
    writing.setObserver(nullptr);
    ASSERT_EQ(hiddenMeanwhile.size(), 1) << "the other client's file was on its way";
    EXPECT_TRUE(r.ok()) << r.errors.join(u'\n').toStdString();
    EXPECT_EQ(fileBytes(s.local(QStringLiteral("/img/big.bin"))), fileBytes(path("big.bin")));
    EXPECT_EQ(hiddenIn(img), QStringList());
    // The writer's hidden file was left alone: it took its name by renaming, sent once and not again.
    EXPECT_EQ(writing.straightUploads(), StraightUploads::No);
    EXPECT_EQ(own.log().count(QRegularExpression("STOR \\S* completed=1 bytes=8388608")), 1) << own.log().toStdString();
}

// A login that may not rename gets its files straight under their names, and the log says so once in a run, also
// where the server knows no SIZE to tell whether a hidden file is there; one that may not rename onto an existing file
// gets the old file moved aside. Either way each file arrives whole and nothing hidden stays.
TEST_F(FtpJobRun, EveryFileArrivesWhereRenamingIsRestricted) {
    const struct Case {
        const char* what;
        bool renameOver;
        bool rename;
        bool size;
    } cases[] = {
        {"a login that may not rename", true, false, true},
        {"a login that may not rename, on a server without SIZE", true, false, false},
        {"a server that will not rename onto a file", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(path("KXERR.LOG"));
        OwnFtpServer::Options options;
        options.renameOver = c.renameOver;
        options.rename = c.rename;
        options.size = c.size;
        OwnFtpServer own(options);
        const FtpServer s = own.server();
        m_port.emplace("EM_TAVELIN_FTP_PORT", QByteArray::number(s.port));
        makePictures(3, 20000);
        writeList("1.bmp\n2.bmp\n3.bmp\n");
        writeFile(s.local(QStringLiteral("/img/2.bmp")), "an older picture");
        const QString text = job(QStringLiteral("img"), QStringLiteral("ComandosI.txt"), QStringLiteral("NO"), &s);
        const FtpRunMemory run;
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            const FtpJobResult r = EjecutarTrabajoFTP(text);
            EXPECT_TRUE(r.ok()) << r.errors.join(u'\n').toStdString();
            EXPECT_EQ(r.done(), (QStringList{"1.bmp", "2.bmp", "3.bmp"}));
            for (const char* name : {"1.bmp", "2.bmp", "3.bmp"})
                EXPECT_EQ(fileBytes(s.local(QStringLiteral("/img/") + QLatin1String(name))),
                          fileBytes(path("pics/") + QLatin1String(name)));
            EXPECT_EQ(hiddenIn(s.local(QStringLiteral("/img"))), QStringList());
        }
        const QString log = readAll(path("KXERR.LOG"));
        EXPECT_EQ(log.count(u"no deja a este usuario renombrar"), c.rename ? 0 : 1) << log.toStdString();
        EXPECT_FALSE(log.contains(s.password));
    }
}

// "Cancelar" while a file is on its way to a server that went silent: the job ends at once, with no reconnection,
// no second try and no further file, and says it was stopped by the person, not that the server failed.
TEST_F(FtpJobRun, AStopEndsTheJobWithoutReconnectingRetryingOrSendingAnother) {
    OwnFtpServer own;
    const FtpServer s = own.server();
    makePictures(3, 4 * 1024 * 1024);
    writeList("1.bmp\n2.bmp\n3.bmp\n");
    const WorkGuard work;
    bool stopped = false;
    m_windows->shown().onEvent = [&](const QString& e) {
        if (!stopped && e.startsWith(u"valor:") && e != u"valor:0") {
            stopped = true;
            own.pause();
            QTimer::singleShot(200, [] { WorkGuard::requestStop(); }); // the banner's button, a moment later
        }
    };
    FtpRunOptions options;
    options.timeouts = {std::chrono::milliseconds(3000), std::chrono::milliseconds(60000)};
    const FtpJob j = jobOn(s);
    FtpJobResult r;
    {
        const TestDeadline atOnce(std::chrono::seconds(10));
        r = EjecutarTrabajoFTP(j, QString(), options);
    }
    m_windows->shown().onEvent = nullptr;
    own.resume();
    ASSERT_TRUE(stopped);
    EXPECT_TRUE(r.cancelled);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.failed(), (QStringList{"1.bmp", "2.bmp", "3.bmp"}));
    EXPECT_FALSE(r.files[0].retried);
    EXPECT_EQ(r.files[0].error, u"Se detuvo a pedido del operador antes de completarse.");
    const QStringList info = m_windows->shown().with(QStringLiteral("info:"));
    // Nothing more is put on the notification for the stopped file: the job's end closes it at once.
    EXPECT_EQ(info.filter(u"1.bmp").last(), u"Subiendo 1.bmp") << info.join(u'|').toStdString();
    EXPECT_EQ(m_windows->shown().events.last(), u"close") << m_windows->shown().events.join(u'|').toStdString();
    EXPECT_FALSE(info.contains(u"** FALLO  1.bmp")) << info.join(u'|').toStdString();
    EXPECT_FALSE(info.contains(u"** REINTENTANDO  1.bmp")) << info.join(u'|').toStdString();
    EXPECT_FALSE(info.contains(u"Subiendo 2.bmp")) << info.join(u'|').toStdString();
    EXPECT_TRUE(prompts().records().empty());
    const QString log = readAll(path("KXERR.LOG"));
    EXPECT_EQ(log.count(u"no se enviaron los archivos siguientes"), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(u"1.bmp: no se completo: se detuvo a pedido del operador.")) << log.toStdString();
    EXPECT_FALSE(log.contains(u"fallo en el servidor FTP")) << log.toStdString();
    EXPECT_FALSE(log.contains(u"canceled")) << log.toStdString();
    EXPECT_FALSE(log.contains(u"2.bmp")) << "files not tried are not each logged";
    EXPECT_FALSE(QFile::exists(s.local(QStringLiteral("/img/1.bmp"))));
}

} // namespace
