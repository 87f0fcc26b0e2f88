// The FTP upload on hosts set up as hosting companies set up theirs: one connection per address, no dot names, no
// rename or delete right, a server that reads slowly, listings that never end. Each runs on a pyftpdlib server of
// the test's own, set up that way.
#include "FtpTestSupport.h"

#include "transfer/SWFTPc.h"
#include "transfer/cFTP.h"

#include "platform/util/WorkGuard.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

namespace {

using namespace std::chrono_literals;

class FtpHosts : public FtpTest {
protected:
    /// A list job of the pictures `names` (in the test's pics folder) into `dirWeb` on `server`.
    FtpJobResult send(const FtpServer& server, const QStringList& names, const QString& dirWeb,
                      const FtpRunOptions& options = {}) {
        FtpJob job;
        job.download = QStringLiteral("NO");
        job.server = server.host;
        job.user = server.user;
        job.password = server.password;
        job.port = QString::number(server.port);
        job.archivo = QStringLiteral("ComandosI.txt");
        job.files = names;
        job.dirWeb = dirWeb;
        job.dirDestino = path("pics/");
        return EjecutarTrabajoFTP(job, QString(), options);
    }
    /// Logs `ftp` in on `server`, held to `limits`, binary and passive as every job.
    static bool logIn(cFTP& ftp, const FtpServer& server, const FtpTimeouts& limits) {
        ftp.setTimeouts(limits);
        ftp.SetTransferBinary();
        ftp.SetModePassive();
        return ftp.OpenConnection(server.host, server.user, server.password, QString::number(server.port));
    }
    /// Pictures 1.bmp … n.bmp of `size` bytes, and their names.
    QStringList pictures(int n, int64_t size) {
        QStringList names;
        for (int i = 1; i <= n; ++i) {
            names << QStringLiteral("%1.bmp").arg(i);
            writeFile(path(QStringLiteral("pics/%1.bmp").arg(i)), patternBytes(size, i));
        }
        return names;
    }
    /// Every name in `folder` of the server that begins with a dot.
    static QStringList hidden(const FtpServer& server, const QString& folder) {
        return QDir(server.local(folder)).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression("^\\."));
    }
    void expectArrived(const FtpServer& server, const QStringList& names, const QString& folder) {
        for (const QString& name : names)
            EXPECT_EQ(fileBytes(server.local(folder + u'/' + name)), fileBytes(path(QStringLiteral("pics/") + name)))
                << name.toStdString();
        EXPECT_EQ(hidden(server, folder), QStringList());
    }
    QString errorLog() const { return readAll(path("KXERR.LOG")); }
    /// What an upload into `folder` (absolute) of `server` left when it was cut off, under the folder's lock's mark,
    /// as a later run of this computer finds it: its remote path; empty when it could not be made. Takes pics/1.bmp.
    QString leaveCutUpload(const FtpServer& server, const QString& folder) {
        cFTP writer;
        if (!writer.OpenConnection(server.host, server.user, server.password, QString::number(server.port)))
            return QString();
        writer.FtpCreaArbolDirectorios(folder);
        if (!writer.FTPUploadFile(path("pics/1.bmp"), folder + QStringLiteral("/1.bmp")))
            return QString();
        const QString left = writer.partName(folder + QStringLiteral("/9.bmp"));
        writer.CloseConnection();
        writeFile(server.local(left), "cut");
        return left;
    }
    /// How often the server's log says `text`, once it said it `expected` times or a moment has passed: it writes a
    /// reply to its log after sending it.
    static qsizetype logged(const OwnFtpServer& own, const QString& text, qsizetype expected) {
        QElapsedTimer waited;
        waited.start();
        while (own.log().count(text) < expected && waited.elapsed() < 2000)
            QThread::msleep(20);
        return own.log().count(text);
    }
};

// A login the host refuses for the moment ("421 Service not available", or its one connection per address held by
// another run of the shop a little longer) costs a short pause and one more login, never the job: every file arrives.
TEST_F(FtpHosts, ALoginRefusedForTheMomentIsTriedAgainAfterAPause) {
    const struct Case {
        const char* what;
        int refuseFirstLogins;
        int maxConsPerIp;
    } cases[] = {
        {"421 to the greeting of the job's first connection", 1, 0},
        {"the one connection of the address held by another client a moment", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OwnFtpServer::Options options;
        options.refuseFirstLogins = c.refuseFirstLogins;
        options.maxConsPerIp = c.maxConsPerIp;
        OwnFtpServer own(options);
        const FtpServer& s = own.server();
        cFTP other;
        if (c.maxConsPerIp > 0) {
            ASSERT_TRUE(other.OpenConnection(s.host, s.user, s.password, QString::number(s.port)));
            QTimer::singleShot(300, [&other] { other.CloseConnection(); });
        }
        const QStringList names = pictures(3, 2000);
        FtpRunOptions run;
        run.timeouts.stall = 2s;
        const FtpRunMemory memory;
        FtpJobResult r;
        {
            const TestDeadline bounded(20s);
            r = send(s, names, QStringLiteral("/img"), run);
        }
        EXPECT_TRUE(r.ok()) << r.errors.join(u'\n').toStdString();
        EXPECT_TRUE(r.connected);
        EXPECT_FALSE(r.unanswered);
        EXPECT_EQ(r.done(), names);
        expectArrived(s, names, QStringLiteral("/img"));
    }
}

// A host that refuses every login (it is down, or busy for longer) gets one pause and one more login, no more: the job
// then fails its files, each logged, and the run's later jobs to that host log in once each, without the pause.
// "Cancelar" during the pause ends the job at once.
TEST_F(FtpHosts, AHostThatRefusesEveryLoginCostsOnePauseARun) {
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled during the pause" : "refused twice");
        QFile::remove(path("KXERR.LOG"));
        OwnFtpServer::Options options;
        options.refuseEveryLogin = 1;
        OwnFtpServer own(options);
        const QStringList names = pictures(3, 2000);
        FtpRunOptions run;
        run.timeouts.stall = 2s;
        const FtpRunMemory memory;
        const WorkGuard work;
        if (cancel)
            QTimer::singleShot(500, [] { WorkGuard::requestStop(); });
        QElapsedTimer took;
        took.start();
        FtpJobResult r;
        {
            const TestDeadline bounded(20s);
            r = send(own.server(), names, QStringLiteral("/img"), run);
        }
        WorkGuard::clearStop();
        EXPECT_FALSE(r.connected);
        EXPECT_EQ(r.failed(), names);
        EXPECT_EQ(r.cancelled, cancel);
        EXPECT_FALSE(r.unanswered) << "a refusal is an answer";
        EXPECT_EQ(logged(own, QStringLiteral("Service not available, try later."), cancel ? 1 : 2), cancel ? 1 : 2)
            << own.log().toStdString();
        EXPECT_EQ(own.logins(), 0);
        if (cancel) {
            EXPECT_LT(took.elapsed(), 1500);
            continue;
        }
        EXPECT_GE(took.elapsed(), 1000) << "a pause before the second login";
        EXPECT_LT(took.elapsed(), 6000);
        // The notification said so while it paused: the refusal and the time of the next login.
        const QStringList& shown = m_windows->shown().events;
        const qsizetype said = shown.indexOf(QStringLiteral("titulo:El servidor FTP rechazo el ingreso"));
        ASSERT_GE(said, 0) << shown.join(u'|').toStdString();
        EXPECT_TRUE(shown.value(said + 1).contains(
            QRegularExpression(QStringLiteral("^info:Se intenta otra vez a las \\d\\d:\\d\\d:\\d\\d$"))))
            << shown.join(u'|').toStdString();
        EXPECT_EQ(shown.value(said + 2), u"show");
        for (const QString& name : names)
            EXPECT_TRUE(errorLog().contains(name + QStringLiteral(": fallo"))) << errorLog().toStdString();

        took.restart();
        r = send(own.server(), names, QStringLiteral("/img/next"), run);
        EXPECT_EQ(r.failed(), names);
        EXPECT_LT(took.elapsed(), 1000) << "no second pause in the run";
        EXPECT_EQ(logged(own, QStringLiteral("Service not available, try later."), 3), 3) << own.log().toStdString();
    }
}

// With the other server set, a main server that refuses every login is left once a run: the switch is logged once,
// and the run's later jobs go to the other server at once, without asking the main one again.
TEST_F(FtpHosts, TheRunRemembersItsSwitchToTheOtherServer) {
    OwnFtpServer own;
    FtpServer refusing = own.server();
    refusing.host = QStringLiteral("127.0.0.2"); // nothing listens there: every login is refused
    const QStringList names = pictures(2, 2000);
    FtpRunOptions run;
    run.timeouts.stall = 1s;
    run.fallbackServer = own.server().host;
    const FtpRunMemory memory;
    for (int job = 1; job <= 3; ++job) {
        SCOPED_TRACE(job);
        const FtpJobResult r = send(refusing, names, QStringLiteral("/img/%1").arg(job), run);
        EXPECT_TRUE(r.ok()) << r.errors.join(u'\n').toStdString();
        expectArrived(own.server(), names, QStringLiteral("/img/%1").arg(job));
        if (job > 1) {
            EXPECT_TRUE(r.errors.isEmpty())
                << "the main server is not asked again: " << r.errors.join(u'\n').toStdString();
        }
    }
    EXPECT_EQ(errorLog().count(u"servidor alternativo 127.0.0.1"), 1) << errorLog().toStdString();
}

// A refusal of the job's folder that may pass (a 4xx to the MKD that makes a level of it, or a busy 550 to that MKD or
// to the CWD that enters it), or a reply to the CWD that ends out of step, costs a pause and one more try, never the
// job: every file arrives. While it pauses, the notification says when it tries again, and the log names the failed
// command and the server's answer, or what was wrong with it.
TEST_F(FtpHosts, AFolderRefusedForTheMomentIsTriedAgainAfterAPause) {
    const struct Case {
        const char* what;
        const char* busy;
        bool folderThere;
        const char* logged;
    } cases[] = {
        {"451 to the MKD", "MKD:451", false, "MKD /shop: 451 "},
        {"450 to the MKD", "MKD:450", false, "MKD /shop: 450 "},
        {"452 to the MKD", "MKD:452", false, "MKD /shop: 452 "},
        {"a busy 550 to the MKD", "MKD", false, "MKD /shop: 550 The process cannot access"},
        // The folder is there: the first CWD asks for it whole, the next two enter its levels, the fourth is the job's.
        {"a busy 550 to the CWD that enters the folder", "CWD@4", true, "CWD /shop/img: 550 The process cannot access"},
        {"a reply to the CWD that enters the folder ending under another number", "CWD:250-200@4", true,
         "(el servidor no respondio a todos los comandos)). Se intenta otra vez en 2 s."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(path("KXERR.LOG"));
        OwnFtpServer::Options options;
        options.busyOnce = QString::fromLatin1(c.busy);
        OwnFtpServer own(options);
        const FtpServer& s = own.server();
        if (c.folderThere)
            QDir().mkpath(s.local(QStringLiteral("/shop/img")));
        const QStringList names = pictures(2, 2000);
        FtpRunOptions run;
        run.timeouts.stall = 2s; // the pause
        const FtpRunMemory memory;
        m_windows->shown().events.clear();
        QElapsedTimer took;
        took.start();
        FtpJobResult r;
        {
            const TestDeadline bounded(20s);
            r = send(s, names, QStringLiteral("/shop/img"), run);
        }
        EXPECT_TRUE(r.ok()) << r.errors.join(u'\n').toStdString();
        EXPECT_EQ(r.done(), names);
        expectArrived(s, names, QStringLiteral("/shop/img"));
        EXPECT_GE(took.elapsed(), 1900) << "a pause before the second try\n" << own.log().toStdString();
        EXPECT_TRUE(errorLog().contains(QString::fromLatin1(c.logged))) << errorLog().toStdString();
        const QStringList info = m_windows->shown().with(QStringLiteral("info:"));
        EXPECT_EQ(info.filter(QRegularExpression(QStringLiteral("^/shop/img: se intenta otra vez a las "))).size(), 1)
            << info.join(u'|').toStdString();
    }
}

// A folder the server will not make (a file holds its name) is given its pause once a run: the job fails its files,
// naming the refused MKD and its answer, not the CWD after it, and the run's next job into that folder does not pause.
TEST_F(FtpHosts, AFolderThatCannotBeMadeCostsOnePauseARun) {
    OwnFtpServer own;
    const FtpServer& s = own.server();
    writeFile(s.local(QStringLiteral("/shop")), "a file, not a folder");
    const QStringList names = pictures(2, 2000);
    FtpRunOptions run;
    run.timeouts.stall = 2s;
    const FtpRunMemory memory;
    QElapsedTimer took;
    took.start();
    FtpJobResult r = send(s, names, QStringLiteral("/shop/img"), run);
    EXPECT_GE(took.elapsed(), 1900) << "a pause before the second try";
    EXPECT_FALSE(r.connected);
    EXPECT_FALSE(r.unanswered) << "a refusal is an answer";
    EXPECT_EQ(r.failed(), names);
    EXPECT_TRUE(r.files[0].error.startsWith(u"No se pudo entrar en la carpeta /shop/img: MKD /shop: 550"))
        << r.files[0].error.toStdString();
    EXPECT_EQ(own.log().count(QRegularExpression(QStringLiteral("MKD \\S*/shop 550"))), 2) << own.log().toStdString();

    took.restart();
    r = send(s, names, QStringLiteral("/shop/img"), run);
    EXPECT_LT(took.elapsed(), 1900) << "no second pause in the run";
    EXPECT_EQ(r.failed(), names);
    EXPECT_EQ(own.log().count(QRegularExpression(QStringLiteral("MKD \\S*/shop 550"))), 3) << own.log().toStdString();
}

// An upload refused with an answer that may pass (a 4xx, or a 550: a Windows host's busy one to the hidden name and to
// the name) waits the pause before its reconnection and second try, wherever the refusal is read: on the upload
// itself, or where its rename is settled on the second connection while the next file travels (the new name refused
// busy twice, then the file sent straight to its name refused with a 450), also where that is only as the job ends.
// Refused once, the file arrives; refused again, it fails after the pause, with the refused command and the server's
// answer, and the files after it are sent; a file gets two tries, never a third. A login whose uploads were refused
// again after their pause gets no further pause for a 4xx in the run until an image arrives under its name (a hidden
// upload whose rename is still pending has not, one whose second try lands as the job ends has), and none for a 550 in
// the run whatever arrives meanwhile; a file held for a moment gets its pause though an earlier one got its own. Only a
// refusal seen again after a pause the job took counts: a second try that went at once (after a failure that may not
// pass, or where the pause was skipped), or its rename settled behind it, takes no pause away. A refusal that the file
// can never be stored (552, 553) is no answer for the moment: the second try goes at once. The pause is the pause limit
// where that is shorter than the login's pause.
TEST_F(FtpHosts, AnUploadRefusedForTheMomentIsTriedAgainAfterAPause) {
    const struct Case {
        const char* what;
        const char* busy;
        const char* refused; ///< the file the first pause is for; without a pause, the file refused
        QStringList failed;
        const char* refusal; ///< how a failed file's reason starts (%1: its name)
        int pauses;
        const char* refusedNames = ""; ///< files whose every write is refused (OwnFtpServer::Options::refusedNames)
        const char* lastListed = "";   ///< a name listed after the pictures that leaves its folder, so is never sent
        const char* nextJob = "";      ///< pictures a later job of the run sends into the folder; they all arrive
    } cases[] = {
        {"a 450 once", "STOR:450", "1.bmp", {}, "", 1},
        {"a 421 once", "STOR:421", "1.bmp", {}, "", 1},
        {"a 452 once", "STOR:452", "1.bmp", {}, "", 1},
        {"a 552 to both names", "STOR:552@1,STOR:552@2", "1.bmp", {}, "", 0},
        {"a 553 to both names, twice",
         "STOR:553@1,STOR:553@2,STOR:553@3,STOR:553@4",
         "1.bmp",
         {"1.bmp"},
         "^STOR /img/%1: 553 ",
         0},
        {"a 450 twice to one file", "STOR:450@1,STOR:450@2", "1.bmp", {"1.bmp"}, "^STOR /img/\\.\\S+\\.part: 450 ", 1},
        {"a 450 twice to two files",
         "STOR:450@1,STOR:450@2,STOR:450@3,STOR:450@4",
         "1.bmp",
         {"1.bmp", "2.bmp"},
         "^STOR /img/\\.\\S+\\.part: 450 ",
         1},
        {"a 450 twice to one file, and to a later one after others got through",
         "STOR:450@1,STOR:450@2,STOR:450@5",
         "1.bmp",
         {"1.bmp"},
         "^STOR /img/\\.\\S+\\.part: 450 ",
         2},
        {"a busy 550 to the hidden name and to the name", "STOR@1,STOR@2", "1.bmp", {}, "", 1},
        {"a busy 550 to both names, twice",
         "STOR@1,STOR@2,STOR@3,STOR@4",
         "1.bmp",
         {"1.bmp"},
         "^STOR /img/%1: 550 ",
         1},
        // RNTO 1 is the first file's; STOR 4 the second file's straight one, after the third file's STOR.
        {"a 450 where the rename was settled", "RNTO@2,RNTO@3,STOR:450@4", "2.bmp", {}, "", 1},
        {"a 450 where the rename was settled, and to its second try",
         "RNTO@2,RNTO@3,STOR:450@4,STOR:450@5",
         "2.bmp",
         {"2.bmp"},
         "^STOR /img/\\.\\S+\\.part: 450 ",
         1},
        // RNTO 4 and STOR 5 are the fourth file's, settled only as the job ends: the name after it is never sent.
        {"a 450 where the rename was settled as the job ended",
         "RNTO@4,RNTO@5,STOR:450@5",
         "4.bmp",
         {"sub/5.bmp"},
         "",
         1,
         "",
         "sub/5.bmp"},
        {"a 450 where the rename was settled as the job ended, and to its second try",
         "RNTO@4,RNTO@5,STOR:450@5,STOR:450@6",
         "4.bmp",
         {"4.bmp", "sub/5.bmp"},
         "^STOR /img/\\.\\S+\\.part: 450 ",
         1,
         "",
         "sub/5.bmp"},
        // STOR 7 is the fourth file's hidden one, its rename refused busy twice; STOR 8 its straight one; STOR 9 its
        // second try, as the job ends, without the pause its login lost; STOR 10 the next job's.
        {"a 450 twice to three files, then a fourth file's second try as the job ended lands: the next job pauses "
         "again",
         "STOR:450@1,STOR:450@2,STOR:450@3,STOR:450@4,STOR:450@5,STOR:450@6,RNTO@1,RNTO@2,STOR:450@8,STOR:450@10",
         "1.bmp",
         {"1.bmp", "2.bmp", "3.bmp", "sub/5.bmp"},
         "^STOR /img/\\.\\S+\\.part: 450 ",
         2,
         "",
         "sub/5.bmp",
         "2.bmp"},
        // STOR 1 and 2 are the first file's hidden and straight ones, STOR 3 its second try, at once.
        {"a 552 to both names, then a 450 to the second try that went at once, and a 450 to the next file",
         "STOR:552@1,STOR:552@2,STOR:450@3,STOR:450@4",
         "2.bmp",
         {"1.bmp"},
         "^STOR /img/\\.\\S+\\.part: 450 ",
         1},
        // The second file's pause is skipped after the first's 4xx; its second try gets a busy 550 to both names, and
        // so does the third file.
        {"a 450 twice, then a 450 and a 550 to a file whose pause was skipped, then a busy 550 to the next file",
         "STOR:450@1,STOR:450@2,STOR:450@3,STOR@4,STOR@5,STOR@6,STOR@7",
         "1.bmp",
         {"1.bmp", "2.bmp"},
         "^STOR /img/\\S+: [45]50 ",
         2},
        // The first file's second try goes at once after a 552 to both names; its name, refused for good, is settled
        // behind the second file.
        {"a 552 to both names, then the name refused with a 450 for good behind the second try, and a 450 to a later "
         "file",
         "STOR:552@1,STOR:552@2,STOR:450@6",
         "3.bmp",
         {"1.bmp"},
         "^STOR /img/%1: 450 ",
         1,
         "1.bmp:450"},
        {"a 450 to the upload, then its name refused for good where its rename was settled after the second try",
         "STOR:450@1",
         "1.bmp",
         {"1.bmp"},
         "^STOR /img/%1: 450 ",
         1,
         "1.bmp:450"},
        {"a 450 to the first upload, then every name refused with a 450 for good, the first after its pause",
         "STOR:450@1",
         "1.bmp",
         {"1.bmp", "2.bmp", "3.bmp", "4.bmp"},
         "^STOR /img/%1: 450 ",
         1,
         "1.bmp:450,2.bmp:450,3.bmp:450,4.bmp:450"},
        {"every name refused with a 450 for good where the renames were settled",
         "",
         "1.bmp",
         {"1.bmp", "2.bmp", "3.bmp", "4.bmp"},
         "^STOR /img/%1: 450 ",
         1,
         "1.bmp:450,2.bmp:450,3.bmp:450,4.bmp:450"},
        {"a 550 for good to two files, one before and one after others that arrive",
         "",
         "1.bmp",
         {"1.bmp", "3.bmp"},
         "^STOR /img/%1: 550 ",
         1,
         "1.bmp,3.bmp"},
        {"two files each held for 2 s from the first write onto it, one after the other",
         "",
         "1.bmp",
         {},
         "",
         2,
         "1.bmp~2000,3.bmp~2000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row is bounded by itself, in place of the fixture's deadline: a row takes seconds, its pauses included,
        // so a minute still catches a hang while the whole table, on a loaded machine, may take minutes.
        m_deadline.emplace(60s, c.what);
        QFile::remove(path("KXERR.LOG"));
        OwnFtpServer::Options options;
        options.busyOnce = QString::fromLatin1(c.busy);
        options.refusedNames = QString::fromLatin1(c.refusedNames);
        OwnFtpServer own(options);
        const QStringList names = pictures(4, 3000);
        QStringList listed = names;
        if (*c.lastListed)
            listed << QString::fromLatin1(c.lastListed);
        FtpRunOptions run;
        run.timeouts.stall = 2s;
        const FtpRunMemory memory;
        m_windows->shown().events.clear();
        // From the notification's "se intenta otra vez" to the second try.
        QElapsedTimer clock;
        clock.start();
        std::vector<std::pair<qint64, qint64>> pauses;
        m_windows->shown().onEvent = [&](const QString& e) {
            if (e.startsWith(u"info:") && e.contains(u"se intenta otra vez"))
                pauses.emplace_back(clock.elapsed(), -1);
            else if (!pauses.empty() && pauses.back().second < 0 && e.startsWith(u"info:** REINTENTANDO"))
                pauses.back().second = clock.elapsed();
        };
        FtpJobResult r;
        FtpJobResult next;
        {
            const TestDeadline bounded(30s);
            r = send(own.server(), listed, QStringLiteral("/img"), run);
            if (*c.nextJob)
                next = send(own.server(), QString::fromLatin1(c.nextJob).split(u','), QStringLiteral("/img"), run);
        }
        m_windows->shown().onEvent = nullptr;
        if (*c.nextJob) {
            EXPECT_TRUE(next.ok()) << next.errors.join(u'\n').toStdString() << own.log().toStdString();
        }
        const QString refused = QString::fromLatin1(c.refused);
        EXPECT_EQ(r.failed(), c.failed) << r.errors.join(u'\n').toStdString() << own.log().toStdString();
        ASSERT_EQ(r.files.size(), size_t(listed.size()));
        EXPECT_TRUE(r.files[size_t(names.indexOf(refused))].retried);
        for (const FtpFileOutcome& f : r.files) {
            if (f.status == FtpFileStatus::Failed && names.contains(f.name)) {
                EXPECT_TRUE(f.error.contains(
                    QRegularExpression(QString::fromLatin1(c.refusal).arg(QRegularExpression::escape(f.name)))))
                    << f.name.toStdString() << ": " << f.error.toStdString();
            }
            EXPECT_EQ(errorLog().contains(f.name + QStringLiteral(": fallo")), f.status == FtpFileStatus::Failed)
                << f.name.toStdString() << '\n'
                << errorLog().toStdString();
        }
        for (const QString& name : r.done())
            EXPECT_EQ(fileBytes(own.server().local(QStringLiteral("/img/") + name)),
                      fileBytes(path(QStringLiteral("pics/") + name)))
                << name.toStdString();
        EXPECT_EQ(hidden(own.server(), QStringLiteral("/img")), QStringList());
        EXPECT_EQ(errorLog().contains(QStringLiteral("rechazo el envio de ") + refused +
                                      QStringLiteral(" por el momento: STOR /img/")),
                  c.pauses > 0)
            << errorLog().toStdString();
        const QStringList info = m_windows->shown().with(QStringLiteral("info:"));
        EXPECT_EQ(
            info.filter(QRegularExpression(QStringLiteral("^\\*\\* FALLO  ") + QRegularExpression::escape(refused) +
                                           QStringLiteral(": se intenta otra vez a las ")))
                .size(),
            c.pauses > 0 ? 1 : 0)
            << info.join(u'|').toStdString();
        EXPECT_EQ(info.filter(QStringLiteral("se intenta otra vez")).size(), c.pauses) << info.join(u'|').toStdString();
        ASSERT_EQ(pauses.size(), size_t(c.pauses));
        for (const auto& [from, to] : pauses) {
            EXPECT_GE(to - from, 1900) << "the pause, before the second try";
            EXPECT_LT(to - from, 4500) << "the pause limit (2 s) bounds it, not the login's pause of 5 s";
        }
    }
}

// On a host that will not rename onto an existing file (IIS), a file that replaces one moves the old one aside first,
// also where the SIZE asked after the first refused rename was busy: the rename is asked again, refused again, and the
// move aside follows. The new file never goes straight over the old one.
TEST_F(FtpHosts, AReplacedFileIsMovedAsideThoughTheSizeAfterTheRefusedRenameWasBusy) {
    OwnFtpServer::Options options;
    options.renameOver = false;
    options.busyOnce = QStringLiteral("SIZE");
    OwnFtpServer own(options);
    writeFile(own.server().local(QStringLiteral("/a.bmp")), "the old picture");
    writeFile(path("a.bmp"), patternBytes(4000, 1));
    cFTP ftp;
    FtpTimeouts limits;
    limits.stall = 5s;
    ASSERT_TRUE(logIn(ftp, own.server(), limits));
    EXPECT_TRUE(ftp.FTPUploadFile(path("a.bmp"), QStringLiteral("/a.bmp"))) << ftp.GetLastErrorMessage().toStdString();
    EXPECT_EQ(fileBytes(own.server().local(QStringLiteral("/a.bmp"))), fileBytes(path("a.bmp")));
    EXPECT_EQ(hidden(own.server(), QStringLiteral("/")), QStringList());
    const QString log = own.log();
    // Refused twice: the busy SIZE left the first refusal unexplained.
    EXPECT_EQ(log.count(QRegularExpression(QStringLiteral("RNTO \\S*/a\\.bmp 550"))), 2) << log.toStdString();
    EXPECT_EQ(log.count(QRegularExpression(QStringLiteral("RNTO \\S*/\\.a\\.bmp\\.\\S+\\.old 250"))), 1)
        << log.toStdString();
    EXPECT_EQ(log.count(QRegularExpression(QStringLiteral("STOR \\S*/a\\.bmp completed="))), 0)
        << "sent straight over the old file\n"
        << log.toStdString();
}

// "Cancelar" during an upload's pause, during its second try, or while its rename waits on the second connection: the
// file is told as stopped by the operator, in the person's words, never as the server's failure, and nothing more is
// tried.
TEST_F(FtpHosts, AStopDuringAPauseASecondTryOrAPendingRenameIsToldAsTheOperators) {
    const struct Case {
        const char* what;
        const char* busy;
        int renameDelayMs;
        const char* when;  ///< the notification's information line the stop comes at (its start)
        bool serverSilent; ///< the server stops answering then: the transfer is on its way when the stop comes
        bool retried;
    } cases[] = {
        {"during the pause before the second try", "STOR:450", 0, "info:** FALLO  1.bmp: se intenta otra vez", false,
         false},
        {"during the second try", "STOR:450", 0, "info:** REINTENTANDO  1.bmp", true, true},
        // The new name refused busy twice, then the file sent straight to its name refused with a 450.
        {"during the second try of a file whose refusal was read where its rename was settled",
         "RNTO@1,RNTO@2,STOR:450@2", 0, "info:** REINTENTANDO  1.bmp", true, true},
        {"while its rename waits on the second connection", "", 5000, "info:Subiendo 2.bmp", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(path("KXERR.LOG"));
        OwnFtpServer::Options options;
        options.busyOnce = QString::fromLatin1(c.busy);
        options.renameDelayMs = c.renameDelayMs;
        OwnFtpServer own(options);
        const QStringList names = pictures(3, 3000);
        FtpRunOptions run;
        run.timeouts.stall = 3s;
        const FtpRunMemory memory;
        const WorkGuard work;
        bool asked = false;
        m_windows->shown().onEvent = [&](const QString& e) {
            if (asked || !e.startsWith(QString::fromLatin1(c.when)))
                return;
            asked = true;
            if (c.serverSilent)
                own.pause();
            QTimer::singleShot(200, [] { WorkGuard::requestStop(); }); // the banner's button, a moment later
        };
        FtpJobResult r;
        {
            const TestDeadline bounded(20s);
            r = send(own.server(), names, QStringLiteral("/img"), run);
        }
        m_windows->shown().onEvent = nullptr;
        WorkGuard::clearStop();
        if (c.serverSilent)
            own.resume();
        ASSERT_TRUE(asked);
        EXPECT_TRUE(r.cancelled);
        ASSERT_FALSE(r.files.empty());
        EXPECT_EQ(r.files[0].status, FtpFileStatus::Failed);
        EXPECT_EQ(r.files[0].error, u"Se detuvo a pedido del operador antes de completarse.");
        EXPECT_EQ(r.files[0].retried, c.retried);
        EXPECT_FALSE(QFile::exists(own.server().local(QStringLiteral("/img/3.bmp"))));
        const QString log = errorLog();
        EXPECT_TRUE(log.contains(u"1.bmp: no se completo: se detuvo a pedido del operador.")) << log.toStdString();
        EXPECT_FALSE(log.contains(u"fallo en el servidor FTP")) << log.toStdString();
        EXPECT_FALSE(log.contains(u"canceled")) << log.toStdString();
        EXPECT_FALSE(log.contains(u"12017")) << log.toStdString();
    }
}

// The connection the renames go on while the next file travels breaks at its first rename: that rename, and every
// later one, goes on over the upload's own connection. Every file arrives with its name, and nothing hidden stays.
TEST_F(FtpHosts, ARenameBehindWhoseConnectionBreaksGoesOnOverTheMainConnection) {
    OwnFtpServer::Options options;
    options.dropRenameConnection = 2; // the job's second connection, the one behind
    OwnFtpServer own(options);
    const QStringList names = pictures(5, 3000);
    const FtpRunMemory run;
    FtpJobResult r;
    {
        const TestDeadline bounded(20s);
        r = send(own.server(), names, QStringLiteral("/img"), {});
    }
    EXPECT_TRUE(r.ok()) << r.errors.join(u'\n').toStdString();
    EXPECT_EQ(r.done(), names);
    expectArrived(own.server(), names, QStringLiteral("/img"));
    EXPECT_EQ(own.logins(), 2) << "the broken connection is not logged in again";
}

// What one job of a run learned of a login (its files go straight to their names) holds for the run's next job of the
// same login: that one stores no hidden name at all, and the log says it once.
TEST_F(FtpHosts, TheRunsStraightUploadsReachItsNextJobOfTheSameLogin) {
    OwnFtpServer::Options options;
    options.dotNames = false;
    OwnFtpServer own(options);
    const QStringList names = pictures(3, 1500);
    const FtpRunMemory run;
    ASSERT_TRUE(send(own.server(), names, QStringLiteral("/img")).ok());
    ASSERT_EQ(run.login(own.server().host, own.server().port, own.server().user).straight,
              StraightUploads::HiddenNamesRefused);
    const qsizetype before = own.log().size();
    ASSERT_TRUE(own.log().contains(u"Names beginning with a dot are not allowed")) << "the first job tried one";
    const FtpJobResult r = send(own.server(), names, QStringLiteral("/img/next"));
    EXPECT_TRUE(r.ok()) << r.errors.join(u'\n').toStdString();
    expectArrived(own.server(), names, QStringLiteral("/img/next"));
    const QString second = own.log().mid(before);
    EXPECT_FALSE(second.contains(u"Names beginning with a dot are not allowed")) << second.toStdString();
    EXPECT_EQ(errorLog().count(u"no acepta nombres de archivo que empiezan con punto"), 1) << errorLog().toStdString();
}

// A refused command (a folder that is not there yet, a file that exists) is an answer: the job keeps its login. A
// job of many files logs in once more, for the connection its renames go on while the next file travels.
TEST_F(FtpHosts, ARefusedCommandKeepsTheLogin) {
    OwnFtpServer own;
    const QStringList names = pictures(3, 2000);
    EXPECT_TRUE(send(own.server(), names.mid(0, 1), QStringLiteral("/a/b/c")).ok());
    EXPECT_EQ(own.logins(), 1);
    EXPECT_TRUE(send(own.server(), names, QStringLiteral("/a/b/d")).ok());
    EXPECT_EQ(own.logins(), 3);
    expectArrived(own.server(), names, QStringLiteral("/a/b/d"));
}

// Many hosts refuse to store a name that begins with a dot: the files go straight to their names, each arrives, and
// the log says why once.
TEST_F(FtpHosts, AHostThatRefusesDotNamesGetsTheFilesStraight) {
    OwnFtpServer::Options options;
    options.dotNames = false;
    OwnFtpServer own(options);
    const QStringList names = pictures(3, 1500);
    const FtpRunMemory run;
    FtpJobResult r = send(own.server(), names, QStringLiteral("/img"));
    EXPECT_TRUE(r.ok()) << r.errors.join(u'\n').toStdString();
    r = send(own.server(), names, QStringLiteral("/img"));
    EXPECT_TRUE(r.ok()) << r.errors.join(u'\n').toStdString();
    expectArrived(own.server(), names, QStringLiteral("/img"));
    EXPECT_EQ(errorLog().count(u"no acepta nombres de archivo que empiezan con punto"), 1) << errorLog().toStdString();
}

// A login that may neither rename nor delete keeps the hidden copy of a file sent while a run learned so: the run's
// first (the logo, sent while the shop's turn lock holds the clean-ups back, or the first of a job of many). Such a
// copy is named by its folder, whatever the image (the logo's name carries the day; another day's first article may
// be another), and the next file into the folder waits for its rename: after any number of runs, on any number of
// days, the host holds one hidden copy, and every run's clean-up is refused only that one. Nothing of the login is
// kept on this computer, where a reboot would clear it and anyone sharing the temporary folder could plant it.
TEST_F(FtpHosts, ALoginThatMayNeitherRenameNorDeleteKeepsAsManyHiddenCopiesAsAfterItsFirstRun) {
    for (const bool logoFirst : {true, false}) {
        SCOPED_TRACE(logoFirst ? "the logo of the day first, its clean-up held back, then the pictures"
                               : "a job of many pictures first, the first of them another each day");
        QFile::remove(path("KXERR.LOG"));
        OwnFtpServer::Options options;
        options.rename = false;
        options.remove = false;
        OwnFtpServer own(options);
        const QStringList names = pictures(3, 1000);
        constexpr int Runs = 6;
        for (int day = 1; day <= Runs; ++day) {
            SCOPED_TRACE(day);
            // The account code, then the day, the month and the year, as the shop's logo is named.
            const QString dated = QStringLiteral("DEMO01%11122026.bmp").arg(13 + day);
            writeFile(path(QStringLiteral("pics/") + dated), patternBytes(1200, day));
            const FtpRunMemory run;
            if (logoFirst) {
                const FtpRunMemory::HoldClearing turnLockHeld;
                const FtpJobResult logo = send(own.server(), {dated}, QStringLiteral("/img"));
                EXPECT_TRUE(logo.ok()) << logo.errors.join(u'\n').toStdString();
            }
            const QStringList job = logoFirst ? names : QStringList{dated} + names;
            const FtpJobResult r = send(own.server(), job, QStringLiteral("/img"));
            EXPECT_TRUE(r.ok()) << r.errors.join(u'\n').toStdString();
            clearHeldBackFolders();
            for (const QString& name : names + QStringList{dated})
                EXPECT_EQ(fileBytes(own.server().local(QStringLiteral("/img/") + name)),
                          fileBytes(path(QStringLiteral("pics/") + name)))
                    << name.toStdString();
            EXPECT_EQ(hidden(own.server(), QStringLiteral("/img")).size(), 1)
                << hidden(own.server(), QStringLiteral("/img")).join(u' ').toStdString();
        }
        EXPECT_EQ(errorLog().count(u"no deja a este usuario renombrar"), Runs) << errorLog().toStdString();
        for (const QString& kept : QDir(path(QString())).entryList({QStringLiteral("EM_Tavelin-ftp-*")}, QDir::Files))
            EXPECT_TRUE(kept.endsWith(QStringLiteral(".lock")))
                << kept.toStdString() << ": only the folder's lock is kept";
    }
}

// A refusal that may pass says nothing of the login's rights: a busy 550 (a Windows host's scanner holding the new
// file) to a rename and to what is asked after it, a 4xx to a rename however often, or to the STOR of a hidden name, a
// rename refused twice after another took its name (in the same job, or in an earlier job of the run, on the renames'
// own connection or the job's), hidden names refused after others were stored (in the same job or an earlier one).
// Every file arrives with its name, sent once, nothing is logged of the login, and the run's next job still sends
// through hidden names; only a file whose rename was refused twice, or whose hidden name was refused, goes straight to
// its name, alone.
TEST_F(FtpHosts, ARefusalThatMayPassIsNoConclusion) {
    const struct Case {
        const char* what;
        const char* busy;
        int firstFiles;    ///< files of the first job (the second sends four)
        int hiddenFirst;   ///< files the first job stores under hidden names
        int straightFirst; ///< files the first job sends straight to their names
        int hiddenLater;   ///< the same for the next job
        int straightLater;
    } cases[] = {
        {"a busy 550 to a rename and to the delete after it", "RNFR,DELE", 4, 4, 0, 4, 0},
        {"a busy 550 to a rename and to the size asked after it", "RNFR,SIZE", 4, 4, 0, 4, 0},
        {"a 450 to the old name", "RNFR:450", 4, 4, 0, 4, 0},
        {"a 450 to the new name", "RNTO:450", 4, 4, 0, 4, 0},
        {"a 450 to both asks of the old name", "RNFR:450@1,RNFR:450@2", 4, 4, 1, 4, 0},
        {"a 450 to both asks of the new name", "RNTO:450@1,RNTO:450@2", 4, 4, 1, 4, 0},
        {"a 450 to the STOR of a hidden name", "STOR:450", 4, 4, 0, 4, 0},
        {"a rename refused twice after another went through", "RNFR@2,RNFR@3", 4, 4, 1, 4, 0},
        {"a rename refused twice in the job after one whose renames went through", "RNFR@5,RNFR@6", 4, 4, 0, 4, 1},
        {"a rename refused twice in the job after one whose only file took its name", "RNFR@2,RNFR@3", 1, 1, 0, 4, 1},
        {"a hidden name refused after two were stored", "STOR@3", 4, 3, 1, 4, 0},
        {"two hidden names refused in the job after one that stored them", "STOR@5,STOR@7", 4, 4, 0, 2, 2},
    };
    const QRegularExpression hiddenStored(QStringLiteral("STOR \\S*/img/\\.\\S* completed=1"));
    const QRegularExpression straightStored(QStringLiteral("STOR \\S*/img/[^./]+\\.bmp completed=1"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(path("KXERR.LOG"));
        OwnFtpServer::Options options;
        options.busyOnce = QString::fromLatin1(c.busy);
        OwnFtpServer own(options);
        const QStringList names = pictures(4, 3000);
        const FtpRunMemory run;
        FtpJobResult r = send(own.server(), names.mid(0, c.firstFiles), QStringLiteral("/img"));
        EXPECT_TRUE(r.ok()) << r.errors.join(u'\n').toStdString();
        const QString first = own.log();
        EXPECT_EQ(first.count(hiddenStored), c.hiddenFirst) << first.toStdString();
        EXPECT_EQ(first.count(straightStored), c.straightFirst) << first.toStdString();
        r = send(own.server(), names, QStringLiteral("/img"));
        EXPECT_TRUE(r.ok()) << r.errors.join(u'\n').toStdString();
        expectArrived(own.server(), names, QStringLiteral("/img"));
        EXPECT_FALSE(errorLog().contains(u"van directo")) << errorLog().toStdString();
        const QString later = own.log().mid(first.size());
        EXPECT_EQ(later.count(hiddenStored), c.hiddenLater) << later.toStdString();
        EXPECT_EQ(later.count(straightStored), c.straightLater) << later.toStdString();
    }
}

// A refused rename is asked again only after a pause: a scanner that holds a new file lets it go within a moment, not
// within the few milliseconds of a reply.
TEST_F(FtpHosts, ARefusedRenameIsAskedAgainAfterAPause) {
    for (const char* busy : {"RNFR", "RNTO:450"}) {
        SCOPED_TRACE(busy);
        OwnFtpServer::Options options;
        options.busyOnce = QString::fromLatin1(busy);
        OwnFtpServer own(options);
        writeFile(path("a.bmp"), patternBytes(4000, 1));
        cFTP ftp;
        FtpTimeouts limits;
        limits.stall = 5s;
        ASSERT_TRUE(logIn(ftp, own.server(), limits));
        QElapsedTimer took;
        took.start();
        EXPECT_TRUE(ftp.FTPUploadFile(path("a.bmp"), QStringLiteral("/a.bmp")))
            << ftp.GetLastErrorMessage().toStdString();
        EXPECT_GE(took.elapsed(), 1000);
        EXPECT_EQ(fileBytes(own.server().local(QStringLiteral("/a.bmp"))), fileBytes(path("a.bmp")));
        EXPECT_EQ(own.log().count(QRegularExpression(QStringLiteral("STOR \\S* completed="))), 1)
            << own.log().toStdString();
        EXPECT_EQ(hidden(own.server(), QStringLiteral("/")), QStringList());
    }
}

// A rename refused because the hidden file is gone (renamed by a command whose reply was lost, removed by another
// client) says nothing of the login's rights: the file is sent again, and later files still go through hidden names.
TEST_F(FtpHosts, ARenameOfAHiddenFileThatIsGoneSendsTheFileAgain) {
    OwnFtpServer::Options options;
    options.vanishBeforeRename = 1;
    OwnFtpServer own(options);
    const FtpServer& s = own.server();
    writeFile(path("a.bmp"), patternBytes(4000, 1));
    cFTP ftp;
    ftp.SetTransferBinary();
    ASSERT_TRUE(ftp.OpenConnection(s.host, s.user, s.password, QString::number(s.port)));
    EXPECT_TRUE(ftp.FTPUploadFile(path("a.bmp"), QStringLiteral("/a.bmp"))) << ftp.GetLastErrorMessage().toStdString();
    ASSERT_TRUE(own.log().contains(QRegularExpression(QStringLiteral("RNFR \\S*/\\.\\S*\\.part 550"))))
        << own.log().toStdString();
    EXPECT_EQ(fileBytes(s.local(QStringLiteral("/a.bmp"))), fileBytes(path("a.bmp")));
    EXPECT_EQ(ftp.straightUploads(), StraightUploads::No);
    ASSERT_TRUE(ftp.FTPUploadFile(path("a.bmp"), QStringLiteral("/b.bmp")));
    // The server logs a command once it has answered it.
    const QRegularExpression renamed(QStringLiteral("RNTO \\S*/b\\.bmp 250"));
    QElapsedTimer waited;
    waited.start();
    while (!own.log().contains(renamed) && waited.elapsed() < 5000)
        QThread::msleep(20);
    EXPECT_EQ(own.log().count(renamed), 1) << own.log().toStdString();
}

// A file counts as sent once it has its name: one whose data arrived whole but whose name cannot be taken (a folder
// holds it) fails, and leaves nothing hidden; the files around it are sent.
TEST_F(FtpHosts, AFileWhoseNameCannotBeTakenFailsThoughItsDataArrived) {
    OwnFtpServer own;
    const QStringList names = pictures(3, 2000);
    QDir().mkpath(own.server().local(QStringLiteral("/img/2.bmp")));
    const FtpJobResult r = send(own.server(), names, QStringLiteral("/img"));
    EXPECT_EQ(r.done(), (QStringList{"1.bmp", "3.bmp"}));
    EXPECT_EQ(r.failed(), QStringList{"2.bmp"});
    EXPECT_EQ(hidden(own.server(), QStringLiteral("/img")), QStringList());
    EXPECT_TRUE(errorLog().contains(u"2.bmp: fallo")) << errorLog().toStdString();
}

// A server that reads slowly keeps the last bytes of an upload in this computer's send queue while the program waits
// for its word on the whole file. That wait lasts as long as the server keeps taking them, each byte it takes starting
// the pause limit again; the window's events run through it, and "Cancelar" ends it.
TEST_F(FtpHosts, AServerThatReadsSlowlyGetsWhatItsLimitsAllow) {
    OwnFtpServer::Options options;
    options.throttle = 64 * 1024;
    OwnFtpServer own(options);
    const FtpServer& s = own.server();
    writeFile(path("slow.bmp"), patternBytes(384 * 1024, 3));
    FtpTimeouts limits;
    limits.stall = 2s;
    limits.minimumRate = 16 * 1024; // the server needs some 6 s, most of them after the last byte was handed over
    cFTP ftp;
    ASSERT_TRUE(logIn(ftp, s, limits));
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(50);
    QElapsedTimer took;
    took.start();
    EXPECT_TRUE(ftp.FTPUploadFile(path("slow.bmp"), QStringLiteral("/slow.bmp")))
        << ftp.GetLastErrorMessage().toStdString();
    EXPECT_GT(took.elapsed(), 2 * 2000) << "the server read for less than twice the pause limit";
    EXPECT_EQ(fileBytes(s.local(QStringLiteral("/slow.bmp"))), fileBytes(path("slow.bmp")));
    EXPECT_GE(ticks, 2) << "the events ran while the server read";

    QElapsedTimer waited;
    waited.start();
    const WorkGuard work;
    QTimer::singleShot(1500, [] { WorkGuard::requestStop(); });
    EXPECT_FALSE(ftp.FTPUploadFile(path("slow.bmp"), QStringLiteral("/again.bmp")));
    WorkGuard::clearStop();
    EXPECT_EQ(ftp.lastErrorCode(), 12017) << ftp.GetLastErrorMessage().toStdString();
    EXPECT_LT(waited.elapsed(), 3500);
}

// A server that stops taking an upload's bytes mid-file (its disk full, its process hung) is given up once it has
// taken nothing for the pause limit, whatever this computer still holds queued for it: before the last byte is handed
// over and after it alike, however long the minimum rate would let the rest take. Its reason names the time waited.
// The progress shows what the server took, never what this computer's kernel only holds for it. The last file's rename,
// still under way on the second connection, is given up with it, and its reason says so.
TEST_F(FtpHosts, AServerThatStopsTakingBytesIsGivenUpAfterThePauseLimit) {
    constexpr int64_t Window = 256 * 1024; // the server's kernel takes this much ahead of what the server read
    constexpr int64_t StopAfter = 256 * 1024;
    const struct Case {
        const char* what;
        int64_t size;
        const char* reason;
        int64_t stopAfter = StopAfter;
        std::chrono::milliseconds stall = 1s;
        bool renameBehind = false; ///< a small file sent first takes its name on the second connection meanwhile
    } cases[] = {
        {"more than this computer holds queued", 16 * 1024 * 1024, "no llego nada del servidor en 1000 ms"},
        {"handed over whole, its end queued here", 1024 * 1024, "se entrego cada byte del archivo"},
        // The server stops taking bytes at once; the rename's first reply comes a second into the two the upload then
        // waits, its second long after.
        {"more than this computer holds queued, while the last file takes its name", 16 * 1024 * 1024,
         "no llego nada del servidor en 2000 ms", 4096, 2s, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OwnFtpServer::Options options;
        options.throttle = static_cast<int>(Window);
        options.stopAfter = static_cast<int>(c.stopAfter);
        if (c.renameBehind) {
            options.rnfrDelayMs = 1000;
            options.renameDelayMs = 4000;
        }
        OwnFtpServer own(options);
        const FtpServer& s = own.server();
        writeFile(path("big.bmp"), patternBytes(c.size, 4));
        FtpTimeouts limits;
        limits.stall = c.stall;
        limits.minimumRate = 1024; // what stays queued here would have minutes at this rate, the file hours
        cFTP ftp;
        ASSERT_TRUE(logIn(ftp, s, limits));
        int64_t shown = 0;
        struct Highest : FtpTransferObserver {
            int64_t* shown;
            void FileTransferProgress(int64_t current, int64_t) override { *shown = std::max(*shown, current); }
        } highest;
        highest.shown = &shown;
        if (c.renameBehind) {
            // Into another folder: the next upload into the same one would wait for the rename of the name they share
            // while the login's rights are learned.
            writeFile(path("small.bmp"), patternBytes(2000, 5));
            QDir().mkpath(s.local(QStringLiteral("/sub")));
            ftp.setRenameBehind(true);
            ASSERT_TRUE(ftp.FTPUploadFile(path("small.bmp"), QStringLiteral("/sub/small.bmp")))
                << ftp.GetLastErrorMessage().toStdString();
        }
        ftp.setObserver(&highest);
        QElapsedTimer waited;
        waited.start();
        {
            const TestDeadline bounded(60s);
            EXPECT_FALSE(ftp.FTPUploadFile(path("big.bmp"), QStringLiteral("/big.bmp")));
        }
        ftp.setObserver(nullptr);
        if (c.renameBehind) {
            const std::vector<cFTP::SettledUpload> settled = ftp.takeSettledUploads();
            ASSERT_EQ(settled.size(), 1u);
            EXPECT_FALSE(settled[0].ok);
            EXPECT_TRUE(settled[0].error.contains(u"se abandono la conexion, que dejo de responder"))
                << settled[0].error.toStdString();
        }
        // Reading up to its stop takes the server a second; the wait after it the pause limit, looked at about once a
        // second.
        EXPECT_LT(waited.elapsed(), 10 * 1000);
        const QString why = ftp.GetLastErrorMessage();
        EXPECT_EQ(ftp.lastErrorCode(), 12002) << why.toStdString();
        EXPECT_TRUE(why.contains(QString::fromLatin1(c.reason))) << why.toStdString();
        if (c.size == 1024 * 1024) {
            // The whole wait since the last byte was handed over, not the pause limit alone.
            const QRegularExpressionMatch since =
                QRegularExpression(QStringLiteral("en los (\\d+) ms esperados")).match(why);
            ASSERT_TRUE(since.hasMatch()) << why.toStdString();
            EXPECT_GE(since.captured(1).toLongLong(), 1000) << why.toStdString();
            EXPECT_LE(since.captured(1).toLongLong(), waited.elapsed()) << why.toStdString();
        }
        EXPECT_GE(shown, c.stopAfter - 255) << "what the server read";
        EXPECT_LE(shown, c.stopAfter + Window) << "bytes only queued on this computer were shown as taken";
        EXPECT_FALSE(QFile::exists(s.local(QStringLiteral("/big.bmp"))));
    }
}

// Slower than the limits allow (it keeps taking the data, too slowly), a transfer ends at its limit, and the job says
// the server was too slow, not that it did not answer.
TEST_F(FtpHosts, AServerSlowerThanTheLimitsIsToldAsSlow) {
    OwnFtpServer::Options options;
    options.throttle = 32 * 1024;
    OwnFtpServer own(options);
    const QStringList names = pictures(3, 512 * 1024);
    FtpRunOptions run;
    run.timeouts.stall = 4s;
    run.timeouts.minimumRate = 256 * 1024; // each file may take 6 s; the server needs 16
    FtpJobResult r;
    {
        const TestDeadline bounded(30s);
        r = send(own.server(), names, QStringLiteral("/img"), run);
    }
    EXPECT_TRUE(r.unanswered);
    EXPECT_TRUE(r.tooSlow);
    EXPECT_EQ(r.failed(), names);
    EXPECT_TRUE(r.files[0].error.contains(u"la transferencia tardo mas de")) << r.files[0].error.toStdString();
    EXPECT_TRUE(errorLog().contains(u"mas despacio que lo minimo admitido")) << errorLog().toStdString();
    EXPECT_FALSE(errorLog().contains(u"no responde")) << errorLog().toStdString();
}

// A listing is read within bounds: a server whose listing never ends costs its size cap, one that trickles it the
// minimum rate's time. The clean-ups of that server are then skipped for the run, said once in the log, and the
// files are sent all the same.
TEST_F(FtpHosts, AListingThatNeverEndsIsBounded) {
    for (const char* kind : {"endless", "trickle"}) {
        SCOPED_TRACE(kind);
        OwnFtpServer::Options options;
        options.listing = QString::fromLatin1(kind);
        OwnFtpServer own(options);
        const FtpServer& s = own.server();
        FtpTimeouts limits;
        limits.stall = 1s;
        limits.minimumRate = 1024;
        cFTP ftp;
        ASSERT_TRUE(logIn(ftp, s, limits));
        {
            const TestDeadline bounded(30s);
            EXPECT_EQ(ftp.GetDirectoryListing(QStringLiteral("*.*")), nullptr);
        }
        EXPECT_EQ(ftp.lastErrorCode(), std::string(kind) == "endless" ? 122 : 12002)
            << ftp.GetLastErrorMessage().toStdString();

        QFile::remove(path("KXERR.LOG"));
        const QStringList names = pictures(2, 1000);
        FtpRunOptions run;
        run.timeouts = limits;
        const FtpRunMemory memory;
        {
            const TestDeadline bounded(30s);
            EXPECT_TRUE(send(s, names, QStringLiteral("/img"), run).ok());
            EXPECT_TRUE(send(s, names, QStringLiteral("/img/other"), run).ok());
        }
        expectArrived(s, names, QStringLiteral("/img"));
        expectArrived(s, names, QStringLiteral("/img/other"));
        EXPECT_EQ(errorLog().count(u"No se limpiaron los archivos ocultos"), 1) << errorLog().toStdString();
    }
}

// A listing cut at one of its bounds (the size cap, the minimum rate, a clean-up's own limit) ends its data connection
// only: the reason names the bound that ended it, and the next operation goes on the same login.
TEST_F(FtpHosts, AListingCutByItsBoundsKeepsTheLogin) {
    const struct Case {
        const char* what;
        const char* listing;
        int throttle;
        bool cleanUp;
        const char* reason;
    } cases[] = {
        {"a listing that never ends", "endless", 0, false, "el listado paso de 33554432 bytes"},
        {"a listing a byte at a time", "trickle", 0, false, "el listado llego a menos de 1024 bytes por segundo"},
        {"a clean-up's listing past its own limit", "endless", 64 * 1024, true,
         "el listado tardo mas que su limite de 2000 ms"},
    };
    writeFile(path("a.bmp"), patternBytes(2000, 1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OwnFtpServer::Options options;
        options.listing = QString::fromLatin1(c.listing);
        options.throttle = c.throttle;
        OwnFtpServer own(options);
        const FtpServer& s = own.server();
        FtpTimeouts limits;
        limits.stall = 2s;
        limits.minimumRate = 1024;
        cFTP ftp;
        ASSERT_TRUE(logIn(ftp, s, limits));
        QString why;
        {
            const TestDeadline bounded(30s);
            if (c.cleanUp) {
                EXPECT_EQ(ftp.removeLeftoverUploads(QStringLiteral("/"), &why), -1);
            } else {
                EXPECT_EQ(ftp.GetDirectoryListing(QStringLiteral("*.*")), nullptr);
                why = ftp.GetLastErrorMessage();
            }
        }
        EXPECT_TRUE(why.contains(QString::fromLatin1(c.reason))) << why.toStdString();
        EXPECT_TRUE(ftp.isConnected());
        EXPECT_TRUE(ftp.FTPUploadFile(path("a.bmp"), QStringLiteral("/a.bmp")))
            << ftp.GetLastErrorMessage().toStdString();
        EXPECT_EQ(fileBytes(s.local(QStringLiteral("/a.bmp"))), fileBytes(path("a.bmp")));
        EXPECT_EQ(own.logins(), 1) << own.log().toStdString();
    }
}

// While clean-ups are held back (the shop's turn lock is held), a job leaves its folder's leftovers to the next job
// of the same login, which clears that folder besides its own.
TEST_F(FtpHosts, AHeldBackCleanUpIsDoneByTheNextJob) {
    OwnFtpServer own;
    const FtpServer& s = own.server();
    const QStringList names = pictures(1, 1000);
    const FtpRunMemory run;
    ASSERT_TRUE(send(s, names, QStringLiteral("/logos")).ok());
    const QString left = leaveCutUpload(s, QStringLiteral("/logos"));
    ASSERT_FALSE(left.isEmpty());
    {
        const FtpRunMemory outer;
        {
            const FtpRunMemory::HoldClearing held;
            ASSERT_TRUE(send(s, names, QStringLiteral("/logos")).ok());
        }
        EXPECT_TRUE(QFile::exists(s.local(left))) << "no listing while the clean-ups are held back";
        ASSERT_TRUE(send(s, names, QStringLiteral("/img")).ok());
    }
    EXPECT_FALSE(QFile::exists(s.local(left))) << "the next job cleared the logos folder too";
}

// A clean-up held back while the turn lock was held, and taken by no later job of the login (the run had no other
// image to send), is done at the run's end, once the clean-ups are no longer held.
TEST_F(FtpHosts, AHeldBackCleanUpNoLaterJobTookIsDoneAtTheRunsEnd) {
    OwnFtpServer own;
    const FtpServer& s = own.server();
    const QStringList names = pictures(1, 1000);
    const QString left = leaveCutUpload(s, QStringLiteral("/logos"));
    ASSERT_FALSE(left.isEmpty());
    const FtpRunMemory run;
    {
        const FtpRunMemory::HoldClearing held;
        ASSERT_TRUE(send(s, names, QStringLiteral("/logos")).ok());
        clearHeldBackFolders();
        EXPECT_TRUE(QFile::exists(s.local(left))) << "nothing is listed while the clean-ups are held back";
    }
    const int logins = own.logins();
    clearHeldBackFolders();
    EXPECT_FALSE(QFile::exists(s.local(left)));
    EXPECT_EQ(own.logins(), logins + 1);
    clearHeldBackFolders();
    EXPECT_EQ(own.logins(), logins + 1) << "a folder is cleared once a run";
}

} // namespace
