#include "FtpTestSupport.h"
#include "LoopbackPorts.h"

#include "transfer/FtpFolderLock.h"
#include "transfer/cFTP.h"

#include "platform/util/ProgramSettings.h"
#include "platform/util/WorkGuard.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <unistd.h>

namespace {

class FtpClient : public FtpTest {
protected:
    bool connect(cFTP& ftp) {
        return ftp.OpenConnection(m_server.host, m_server.user, m_server.password, QString::number(m_server.port));
    }
};

struct TransferCase {
    int64_t size;
    bool passive;
};

class FtpClientTransfer : public FtpClient, public ::testing::WithParamInterface<TransferCase> {};

TEST_P(FtpClientTransfer, SendsAndFetchesByteIdenticalFilesAndEndsProgressWithTheTotal) {
    const TransferCase c = GetParam();
    // Active mode runs on a server of its own: a data connection the server opens towards this test stays
    // between the two of them.
    std::optional<OwnFtpServer> own;
    if (!c.passive) {
        own.emplace();
        m_server = own->server();
        QDir().mkpath(onServer(remote()));
    }
    const QByteArray bytes = patternBytes(c.size, static_cast<int>(c.size));
    writeFile(path("up.bin"), bytes);

    cFTP ftp;
    ProgressLog progress;
    ftp.setObserver(&progress);
    ftp.SetTransferBinary();
    c.passive ? ftp.SetModePassive() : ftp.SetModeActive();
    ASSERT_TRUE(connect(ftp)) << ftp.GetLastErrorMessage().toStdString();
    ASSERT_TRUE(ftp.SetFTPDirectory(remote()));

    ASSERT_TRUE(ftp.FTPUploadFile(path("up.bin"), QStringLiteral("f.bin"))) << ftp.GetLastErrorMessage().toStdString();
    EXPECT_EQ(fileBytes(onServer(remote("f.bin"))), bytes);
    ASSERT_FALSE(progress.calls.empty());
    EXPECT_EQ(progress.calls.back(), std::make_pair(c.size, c.size));
    if (c.size == 510) { // two whole blocks, then the end
        EXPECT_EQ(progress.calls.front(), std::make_pair(int64_t(255), int64_t(510)));
    }
    EXPECT_EQ(ftp.GetFTPFileSize(QStringLiteral("f.bin")), c.size);

    progress.calls.clear();
    writeFile(path("down.bin"), "older");
    const bool fetched = ftp.FTPDownloadFile(path("down.bin"), QStringLiteral("f.bin"));
    if (c.size == 0) {
        // An empty remote file is not fetched, and says so; the local file stays.
        EXPECT_FALSE(fetched);
        EXPECT_TRUE(ftp.GetLastErrorMessage().contains(u"empty")) << ftp.GetLastErrorMessage().toStdString();
        EXPECT_EQ(fileBytes(path("down.bin")), "older");
        return;
    }
    ASSERT_TRUE(fetched) << ftp.GetLastErrorMessage().toStdString();
    EXPECT_EQ(fileBytes(path("down.bin")), bytes);
    ASSERT_FALSE(progress.calls.empty());
    EXPECT_EQ(progress.calls.back(), std::make_pair(c.size, c.size));
}

INSTANTIATE_TEST_SUITE_P(SizesAndModes, FtpClientTransfer,
                         ::testing::Values(TransferCase{0, true}, TransferCase{255, true}, TransferCase{510, true},
                                           TransferCase{2 * 1024 * 1024, true}, TransferCase{0, false},
                                           TransferCase{255, false}, TransferCase{510, false},
                                           TransferCase{2 * 1024 * 1024, false}),
                         [](const auto& param) {
                             return (param.param.passive ? std::string("Passive") : std::string("Active")) +
                                    std::to_string(param.param.size);
                         });

TEST_F(FtpClient, FolderTreeMakesTheMissingLevelsAndEndsInTheDeepest) {
    QDir().mkpath(onServer(remote("Clientes")));
    cFTP ftp;
    ASSERT_TRUE(connect(ftp));
    ftp.FtpCreaArbolDirectorios(remote("Clientes/0001234/3/imagenes"));
    EXPECT_TRUE(QFileInfo(onServer(remote("Clientes/0001234/3/imagenes"))).isDir());
    EXPECT_EQ(ftp.GetFTPDirectory(), remote("Clientes/0001234/3/imagenes"));

    // Empty parts add no levels.
    ftp.FtpCreaArbolDirectorios(QStringLiteral("/") + remote() + QStringLiteral("///a//b/"));
    EXPECT_EQ(ftp.GetFTPDirectory(), remote("a/b"));
    QStringList levels = QDir(onServer(remote())).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    levels.sort();
    EXPECT_EQ(levels, (QStringList{"Clientes", "a"}));

    // Relative names and ".." are the server's to resolve.
    ASSERT_TRUE(ftp.SetFTPDirectory(QStringLiteral("..")));
    EXPECT_EQ(ftp.GetFTPDirectory(), remote("a"));
    EXPECT_FALSE(ftp.SetFTPDirectory(QStringLiteral("missing")));
    EXPECT_EQ(ftp.GetFTPDirectory(), remote("a"));
}

TEST_F(FtpClient, FailuresKeepTheStepAndTheServersReplyButNeverThePassword) {
    ClosedPort closed;
    cFTP refused;
    EXPECT_FALSE(
        refused.OpenConnection(m_server.host, m_server.user, m_server.password, QString::number(closed.port())));
    EXPECT_TRUE(refused.GetLastErrorMessage().startsWith(u"InternetConnect error code: 12029"))
        << refused.GetLastErrorMessage().toStdString();
    EXPECT_FALSE(refused.isConnected());
    EXPECT_FALSE(refused.FTPUploadFile(path("x"), QStringLiteral("x")));

    cFTP wrong;
    const QString badPassword = QStringLiteral("not-the-password-Zq9");
    EXPECT_FALSE(wrong.OpenConnection(m_server.host, m_server.user, badPassword, QString::number(m_server.port)));
    EXPECT_TRUE(wrong.GetLastErrorMessage().startsWith(u"530 ")) << wrong.GetLastErrorMessage().toStdString();
    EXPECT_EQ(wrong.lastErrorCode(), 12003);
    EXPECT_FALSE(wrong.GetLastErrorMessage().contains(badPassword));

    for (const char* port : {"70000", "-1", "x21"}) {
        cFTP ftp;
        EXPECT_FALSE(ftp.OpenConnection(m_server.host, m_server.user, m_server.password, QString::fromLatin1(port)));
        EXPECT_TRUE(ftp.GetLastErrorMessage().startsWith(u"InternetConnect error code: 87")) << port;
    }

    cFTP ftp;
    ASSERT_TRUE(connect(ftp));
    ASSERT_TRUE(ftp.SetFTPDirectory(remote()));
    struct Case {
        const char* what;
        std::function<bool()> step;
    } cases[] = {
        {"delete", [&] { return ftp.DeleteFTPFile(QStringLiteral("missing.bmp")); }},
        {"rename", [&] { return ftp.RenameFTPFile(QStringLiteral("missing.bmp"), QStringLiteral("b.bmp")); }},
        {"remove folder", [&] { return ftp.RemoveFTPDirectory(QStringLiteral("missing")); }},
        {"open for download", [&] { return ftp.SimpleFTPGetFile(path("g"), QStringLiteral("missing.bmp")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.step());
        EXPECT_TRUE(ftp.GetLastErrorMessage().startsWith(u"550 ") || ftp.GetLastErrorMessage().contains(u"missing"))
            << ftp.GetLastErrorMessage().toStdString();
        EXPECT_FALSE(ftp.GetLastErrorMessage().contains(m_server.password));
    }
    // A reply the server refused shows in the progress window unless the notification is in use.
    EXPECT_FALSE(m_windows->shown().with(QStringLiteral("archivo:550 ")).isEmpty());
}

TEST_F(FtpClient, CommandsNeverCarryALineBreakToTheServer) {
    writeFile(onServer(remote("keep.bmp")), "k");
    cFTP ftp;
    ASSERT_TRUE(connect(ftp));
    ASSERT_TRUE(ftp.SetFTPDirectory(remote()));
    EXPECT_FALSE(ftp.DeleteFTPFile(QStringLiteral("x\r\nDELE keep.bmp")));
    EXPECT_EQ(ftp.lastErrorCode(), 123);
    EXPECT_FALSE(ftp.CreateFTPDirectory(QStringLiteral("a\nb")));
    EXPECT_TRUE(QFile::exists(onServer(remote("keep.bmp"))));
    EXPECT_FALSE(ftp.OpenConnection(m_server.host, m_server.user + QStringLiteral("\r\nDELE x"), m_server.password,
                                    QString::number(m_server.port)));
}

TEST_F(FtpClient, UploadOfAnUnreadableLocalFileLeavesTheRemoteFileAlone) {
    writeFile(onServer(remote("a.bmp")), "remote");
    cFTP ftp;
    ASSERT_TRUE(connect(ftp));
    ASSERT_TRUE(ftp.SetFTPDirectory(remote()));
    EXPECT_FALSE(ftp.FTPUploadFile(path("missing.bmp"), QStringLiteral("a.bmp")));
    EXPECT_TRUE(ftp.GetLastErrorMessage().contains(u"missing.bmp")) << ftp.GetLastErrorMessage().toStdString();
    QDir().mkpath(path("folder.bmp"));
    EXPECT_FALSE(ftp.FTPUploadFile(path("folder.bmp"), QStringLiteral("a.bmp")));
    EXPECT_EQ(fileBytes(onServer(remote("a.bmp"))), "remote");
    EXPECT_FALSE(ftp.FTPUploadFile(QStringLiteral("  "), QStringLiteral("a.bmp")));
}

TEST_F(FtpClient, NamesWithBlanksAndAccentsTravelAsTheyAre) {
    const QString name = QString::fromUtf8("año #1 100%.bmp");
    writeFile(path("l.bmp"), "ñ");
    cFTP ftp;
    ftp.SetTransferBinary();
    ASSERT_TRUE(connect(ftp));
    ASSERT_TRUE(ftp.SetFTPDirectory(remote()));
    ASSERT_TRUE(ftp.FTPUploadFile(path("l.bmp"), name)) << ftp.GetLastErrorMessage().toStdString();
    EXPECT_EQ(fileBytes(onServer(remote(name))), "ñ");
    ASSERT_TRUE(ftp.RenameFTPFile(name, QStringLiteral("b c.bmp")));
    EXPECT_TRUE(QFile::exists(onServer(remote("b c.bmp"))));
    ASSERT_TRUE(ftp.DeleteFTPFile(QStringLiteral("b c.bmp")));
    EXPECT_FALSE(QFile::exists(onServer(remote("b c.bmp"))));
    EXPECT_EQ(ftp.GetFTPFileSize(QStringLiteral("b c.bmp")), -1);
    ASSERT_TRUE(ftp.CreateFTPDirectory(QStringLiteral("sub dir")));
    ASSERT_TRUE(ftp.RemoveFTPDirectory(QStringLiteral("sub dir")));
}

TEST_F(FtpClient, NotificationGetsTheBarAndTheLastProgressLineOnlyWhenAskedTo) {
    writeFile(path("up.bin"), patternBytes(600000));
    cFTP ftp;
    ftp.SetTransferBinary();
    ASSERT_TRUE(connect(ftp));
    ASSERT_TRUE(ftp.SetFTPDirectory(remote()));
    ASSERT_TRUE(ftp.FTPUploadFile(path("up.bin"), QStringLiteral("quiet.bin")));
    EXPECT_TRUE(m_windows->shown().events.isEmpty()) << m_windows->shown().events.join(u'|').toStdString();

    ftp.OcultarMsg = true;
    ASSERT_TRUE(ftp.FTPUploadFile(path("up.bin"), QStringLiteral("shown.bin")));
    const ShownTexts& shown = m_windows->shown();
    EXPECT_EQ(shown.with(QStringLiteral("rango:")).value(0), u"0-600000");
    EXPECT_EQ(shown.with(QStringLiteral("valor:")).last(), u"600000");
    EXPECT_EQ(shown.with(QStringLiteral("progreso:")).last(), cFTP::MuestraMB(600000, 600000));
    // A refusal with the notification in use stays out of the progress window.
    EXPECT_FALSE(ftp.DeleteFTPFile(QStringLiteral("missing")));
    EXPECT_TRUE(shown.with(QStringLiteral("archivo:")).isEmpty());
}

TEST(FtpMuestraMB, WritesMegabytesWithTwoDecimalsInTheUsersSettings) {
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
    EXPECT_EQ(cFTP::MuestraMB(524288, 2097152), u",50 de 2,00 MB");
    EXPECT_EQ(cFTP::MuestraMB(5000LL * 1024 * 1024, 5000LL * 1024 * 1024), u"5.000,00 de 5.000,00 MB");
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(cFTP::MuestraMB(0, 1572864), u".00 de 1.50 MB");
    QLocale::setDefault(QLocale::system());
}

class FtpListing : public FtpClient {
protected:
    void fill() {
        QDir().mkpath(onServer(remote("Fotos")));
        writeFile(onServer(remote("A.BMP")), "12345");
        writeFile(onServer(remote("a.bmp")), "123");
        writeFile(onServer(remote(QString::fromUtf8("año.txt"))), "1");
    }
    void check(cFTP& ftp) {
        ASSERT_TRUE(ftp.SetFTPDirectory(remote()));
        const cDirList* all = ftp.GetDirectoryListing(QStringLiteral("*.*"));
        ASSERT_NE(all, nullptr) << ftp.GetLastErrorMessage().toStdString();
        ASSERT_EQ(all->Count(), 4);
        EXPECT_TRUE(all->Item(Variant(QStringLiteral("Fotos"))).Directory);
        EXPECT_EQ(all->Item(Variant(QStringLiteral("A.BMP"))).FileSize, 5);
        EXPECT_EQ(all->Item(Variant(QStringLiteral("a.bmp"))).FileSize, 3);
        EXPECT_TRUE(all->Item(Variant(QStringLiteral("a.bmp"))).Normal);
        EXPECT_TRUE(all->find(QString::fromUtf8("año.txt")));
        const QDateTime written = all->Item(Variant(QStringLiteral("a.bmp"))).LastWriteTime;
        EXPECT_LT(qAbs(written.secsTo(QDateTime::currentDateTime())), 3600);

        const cDirList* bmps = ftp.GetDirectoryListing(QStringLiteral("*.bmp"));
        ASSERT_NE(bmps, nullptr);
        EXPECT_EQ(bmps->Count(), 2);
        const QString before = ftp.GetLastErrorMessage();
        EXPECT_EQ(ftp.GetDirectoryListing(QStringLiteral("*.gif")), nullptr);
        EXPECT_EQ(ftp.Directory().Count(), 0);
        EXPECT_EQ(ftp.GetLastErrorMessage(), before);
        const cDirList* inside = ftp.GetDirectoryListing(remote("Fotos/*"));
        EXPECT_EQ(inside, nullptr);
    }
};

TEST_F(FtpListing, ListsWithMlsd) {
    fill();
    cFTP ftp;
    ASSERT_TRUE(connect(ftp));
    check(ftp);
}

TEST_F(FtpListing, ListsWithListWhereTheServerHasNoMlsd) {
    OwnFtpServer own(OwnFtpServer::Options{false, QString()});
    m_server = own.server();
    QDir().mkpath(onServer(remote()));
    fill();
    cFTP ftp;
    ASSERT_TRUE(connect(ftp));
    check(ftp);
}

TEST_F(FtpClient, ADownloadThatFailsLeavesTheOldLocalFile) {
    writeFile(path("keep.bin"), "old");
    cFTP ftp;
    ASSERT_TRUE(connect(ftp));
    ASSERT_TRUE(ftp.SetFTPDirectory(remote()));
    EXPECT_FALSE(ftp.FTPDownloadFile(path("keep.bin"), QStringLiteral("missing.bin")));
    EXPECT_FALSE(ftp.GetLastErrorMessage().isEmpty());
    EXPECT_EQ(fileBytes(path("keep.bin")), "old");
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{"keep.bin"});
}

TEST_F(FtpClient, AStalledServerFailsTheTransferInsteadOfHanging) {
    OwnFtpServer own;
    writeFile(path("big.bin"), patternBytes(8 * 1024 * 1024));
    cFTP ftp;
    ftp.setTimeouts({std::chrono::milliseconds(2000), std::chrono::milliseconds(1000)});
    ftp.SetTransferBinary();
    ASSERT_TRUE(ftp.OpenConnection(own.server().host, own.server().user, own.server().password,
                                   QString::number(own.server().port)));
    ProgressLog progress;
    struct PauseOnFirstBlock : FtpTransferObserver {
        OwnFtpServer* server;
        void FileTransferProgress(int64_t, int64_t) override { server->pause(); }
    } pauser;
    pauser.server = &own;
    ftp.setObserver(&pauser);
    EXPECT_FALSE(ftp.FTPUploadFile(path("big.bin"), QStringLiteral("big.bin")));
    EXPECT_EQ(ftp.lastErrorCode(), 12002) << ftp.GetLastErrorMessage().toStdString();
    ftp.setObserver(nullptr);
    {
        // The connection is given up: the next steps fail at once instead of waiting for the server each time
        // (a folder tree of four levels is a dozen commands).
        const TestDeadline atOnce(std::chrono::seconds(5));
        EXPECT_FALSE(ftp.isConnected());
        ftp.FtpCreaArbolDirectorios(QStringLiteral("/a/b/c/d"));
        EXPECT_FALSE(ftp.SetFTPDirectory(QStringLiteral("/a/b/c/d")));
        EXPECT_EQ(ftp.lastErrorCode(), 12002) << ftp.GetLastErrorMessage().toStdString();
        EXPECT_EQ(ftp.GetDirectoryListing(QStringLiteral("*")), nullptr);
        EXPECT_FALSE(ftp.FTPUploadFile(path("big.bin"), QStringLiteral("big.bin")));
        EXPECT_EQ(ftp.lastErrorCode(), 12002) << ftp.GetLastErrorMessage().toStdString();
    }
    // Logging in to a server that does not answer fails too.
    EXPECT_FALSE(ftp.OpenConnection(own.server().host, own.server().user, own.server().password,
                                    QString::number(own.server().port)));
    EXPECT_EQ(ftp.lastErrorCode(), 12002) << ftp.GetLastErrorMessage().toStdString();
    own.resume();
}

// An upload is written under a hidden name and takes its own name only once whole.
TEST_F(FtpClient, AnUploadCutOffLeavesThePreviousFileWholeUnderItsName) {
    OwnFtpServer own;
    const FtpServer& s = own.server();
    const QByteArray previous = patternBytes(3000, 1);
    writeFile(s.local(QStringLiteral("/pic.bmp")), previous);
    const QByteArray next = patternBytes(8 * 1024 * 1024, 2);
    writeFile(path("pic.bmp"), next);
    cFTP ftp;
    ftp.setTimeouts({std::chrono::milliseconds(3000), std::chrono::milliseconds(3000)});
    ftp.SetTransferBinary();
    ASSERT_TRUE(ftp.OpenConnection(s.host, s.user, s.password, QString::number(s.port)));
    struct KillAfterABlock : FtpTransferObserver {
        OwnFtpServer* server;
        int64_t seen = 0;
        void FileTransferProgress(int64_t current, int64_t) override {
            if (current >= 64 * 1024 && seen == 0) {
                seen = current;
                server->kill();
            }
        }
    } killer;
    killer.server = &own;
    ftp.setObserver(&killer);
    EXPECT_FALSE(ftp.FTPUploadFile(path("pic.bmp"), QStringLiteral("/pic.bmp")));
    ftp.setObserver(nullptr);
    ASSERT_GT(killer.seen, 0);

    const QStringList hidden = QDir(s.root).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression("^\\."));
    EXPECT_EQ(fileBytes(s.local(QStringLiteral("/pic.bmp"))), previous) << "a cut upload changed the file";
    ASSERT_EQ(hidden.size(), 1) << hidden.join(u' ').toStdString();
    // The first upload of a login learns whether it may rename: its hidden name is the folder's, with the lock's mark.
    EXPECT_EQ(hidden[0], QStringLiteral(".EM_Tavelin.") +
                             FtpFolderLock(s.host, s.port, s.user, QStringLiteral("/")).mark() +
                             QStringLiteral(".part"));
    EXPECT_LT(QFileInfo(s.root + u'/' + hidden[0]).size(), next.size());

    // Sent again once the server is back: the whole file takes the name, and the hidden one is gone.
    ASSERT_TRUE(own.start());
    ASSERT_TRUE(ftp.OpenConnection(s.host, s.user, s.password, QString::number(s.port)));
    ASSERT_TRUE(ftp.FTPUploadFile(path("pic.bmp"), QStringLiteral("/pic.bmp")))
        << ftp.GetLastErrorMessage().toStdString();
    EXPECT_EQ(fileBytes(s.local(QStringLiteral("/pic.bmp"))), next);
    EXPECT_EQ(QDir(s.root).entryList(QDir::Files | QDir::Hidden), QStringList{"pic.bmp"});
}

// Renaming is the last step of every upload. Servers that will not rename onto an existing file (IIS, for one)
// still get the new file, and so do logins that may not rename at all (the file then goes straight to its name);
// a name that cannot be taken fails the upload and leaves nothing hidden behind.
TEST_F(FtpClient, AnUploadTakesItsNameByRenamingOrFailsTruthfully) {
    const struct Case {
        const char* what;
        bool renameOver;
        bool rename;
    } cases[] = {
        {"a server that renames onto a file", true, true},
        {"a server that will not", false, true},
        {"a login that may not rename", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OwnFtpServer::Options options;
        options.renameOver = c.renameOver;
        options.rename = c.rename;
        OwnFtpServer own(options);
        const FtpServer& s = own.server();
        writeFile(s.local(QStringLiteral("/old.bmp")), "old");
        QDir().mkpath(s.local(QStringLiteral("/folder.bmp")));
        writeFile(s.local(QStringLiteral("/folder.bmp/inside.txt")), "keep");
        writeFile(path("new.bmp"), "new image");
        cFTP ftp;
        ftp.SetTransferBinary();
        ASSERT_TRUE(ftp.OpenConnection(s.host, s.user, s.password, QString::number(s.port)));

        EXPECT_TRUE(ftp.FTPUploadFile(path("new.bmp"), QStringLiteral("/fresh.bmp")))
            << ftp.GetLastErrorMessage().toStdString();
        EXPECT_TRUE(ftp.FTPUploadFile(path("new.bmp"), QStringLiteral("/old.bmp")))
            << ftp.GetLastErrorMessage().toStdString();
        EXPECT_EQ(fileBytes(s.local(QStringLiteral("/fresh.bmp"))), "new image");
        EXPECT_EQ(fileBytes(s.local(QStringLiteral("/old.bmp"))), "new image");
        EXPECT_EQ(ftp.straightUploads() == StraightUploads::RenamesRefused, !c.rename);

        EXPECT_FALSE(ftp.FTPUploadFile(path("new.bmp"), QStringLiteral("/folder.bmp")));
        EXPECT_TRUE(ftp.GetLastErrorMessage().startsWith(u"550 ")) << ftp.GetLastErrorMessage().toStdString();
        EXPECT_EQ(fileBytes(s.local(QStringLiteral("/folder.bmp/inside.txt"))), "keep");
        QStringList left = QDir(s.root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        left.sort();
        EXPECT_EQ(left, (QStringList{"folder.bmp", "fresh.bmp", "old.bmp"}));
        EXPECT_TRUE(ftp.isConnected());
    }
}

// What a cut upload leaves goes only when no client that could still be writing it holds the folder's lock, and
// only names this program writes under that lock: never another client's file in flight, nor anybody else's. A file
// moved aside by a replacement that was cut off comes back where the file is missing.
TEST_F(FtpClient, LeftoverUploadsGoOnlyWhenNoClientCanStillBeWritingThem) {
    OwnFtpServer own;
    const FtpServer& s = own.server();
    QDir().mkpath(s.local(QStringLiteral("/img/sub")));
    writeFile(path("a.bmp"), "a");
    auto open = [&](cFTP& ftp) {
        ftp.SetTransferBinary();
        return ftp.OpenConnection(s.host, s.user, s.password, QString::number(s.port));
    };
    auto hidden = [&] {
        QStringList names = QDir(s.local(QStringLiteral("/img"))).entryList(QDir::Files | QDir::Hidden);
        names.sort();
        return names;
    };
    // A client whose transfer was cut off, as the name it wrote under shows it.
    QString cut;
    {
        cFTP gone;
        ASSERT_TRUE(open(gone));
        ASSERT_TRUE(gone.FTPUploadFile(path("a.bmp"), QStringLiteral("/img/a.bmp")));
        cut = gone.partName(QStringLiteral("/img/7.bmp"));
    }
    // A client writing right now.
    cFTP writing;
    ASSERT_TRUE(open(writing));
    ASSERT_TRUE(writing.FTPUploadFile(path("a.bmp"), QStringLiteral("/img/a.bmp")));
    const QString inFlight = writing.partName(QStringLiteral("/img/8.bmp"));
    EXPECT_NE(cut.section(u'.', -2, -2), inFlight.section(u'.', -2, -2)) << "each client writes names of its own";
    const QString mark = inFlight.section(u'-', -1).chopped(5);
    const QStringList foreign{".7.bmp.part",
                              ".7.bmp.4711-1a2b3c4d.part",
                              ".7.bmp.4711-1a2b3c4d-00000000.part",
                              ".7.bmp.4711-1a2b3c4d-00000000.old",
                              ".7.bmp.00000000.part",
                              "7.bmp.4711-1a2b3c4d-" + mark + ".part",
                              "7.bmp." + mark + ".part",
                              "a.bmp"};
    for (const QString& name : foreign)
        writeFile(s.local(QStringLiteral("/img/") + name), "not this program's to remove");
    for (const QString& name : {cut, inFlight})
        writeFile(s.local(name), "part");
    // What moves aside cut off left: the file itself went missing (8.bmp), or is there again (a.bmp).
    const QString asideAlone = QStringLiteral("/img/.8.bmp.4711-1a2b3c4d-") + mark + QStringLiteral(".old");
    const QString asideOfAFile = QStringLiteral("/img/.a.bmp.4711-1a2b3c4d-") + mark + QStringLiteral(".old");
    writeFile(s.local(asideAlone), "the old 8");
    writeFile(s.local(asideOfAFile), "the old a");
    // What an upload that learned the login's rights left: named by its image and the lock's mark alone.
    const QString learning = QStringLiteral("/img/.6.bmp.") + mark + QStringLiteral(".part");
    writeFile(s.local(learning), "part");
    QDir().mkpath(s.local(QStringLiteral("/img/.9.bmp.4711-1a2b3c4d-") + mark + QStringLiteral(".part")));

    cFTP cleaner;
    ASSERT_TRUE(open(cleaner));
    EXPECT_EQ(cleaner.removeLeftoverUploads(QStringLiteral("/img")), -1) << "another client holds the lock";
    EXPECT_TRUE(QFile::exists(s.local(cut)));
    EXPECT_TRUE(QFile::exists(s.local(inFlight)));

    writing.CloseConnection();
    cFTP later;
    ASSERT_TRUE(open(later));
    EXPECT_EQ(later.removeLeftoverUploads(QStringLiteral("/img")), 5);
    QStringList expected = foreign;
    expected << QStringLiteral("8.bmp");
    expected.sort();
    EXPECT_EQ(hidden(), expected);
    EXPECT_EQ(fileBytes(s.local(QStringLiteral("/img/8.bmp"))), "the old 8") << "a file moved aside comes back";
    EXPECT_EQ(fileBytes(s.local(QStringLiteral("/img/a.bmp"))), "not this program's to remove");
    EXPECT_TRUE(
        QFileInfo(s.local(QStringLiteral("/img/.9.bmp.4711-1a2b3c4d-") + mark + QStringLiteral(".part"))).isDir());
    // The cleaner now writes into the folder itself: the names it makes carry the same lock's mark.
    EXPECT_TRUE(later.partName(QStringLiteral("/img/7.bmp")).endsWith(u'-' + mark + QStringLiteral(".part")));
    EXPECT_FALSE(later.partName(QStringLiteral("/img/sub/7.bmp")).contains(mark)) << "another folder, another lock";
}

// Until a login is known to rename, an upload's hidden name is fixed by its folder and the folder lock's mark, so a
// login that may neither rename nor delete keeps one copy there, which the next such upload writes over, whatever its
// image. Only a client that found the folder's lock free writes such names there: another client that writes into the
// folder meanwhile uses names of its own, and so does the first once it has renamed.
TEST_F(FtpClient, AnUploadThatLearnsTheLoginsRightsIsNamedByItsFolderOnlyWhileItsClientWritesThereAlone) {
    OwnFtpServer own;
    const FtpServer& s = own.server();
    QDir().mkpath(s.local(QStringLiteral("/img")));
    writeFile(path("a.bmp"), "a");
    const QString mark = FtpFolderLock(s.host, s.port, s.user, QStringLiteral("/img")).mark();
    auto open = [&](cFTP& ftp) {
        ftp.SetTransferBinary();
        return ftp.OpenConnection(s.host, s.user, s.password, QString::number(s.port));
    };
    // The hidden names of `name`'s uploads; with `fixed`, the folder's one name.
    auto stored = [&](const QString& name, bool fixed) {
        const QString hidden =
            (fixed ? QStringLiteral("\\.EM_Tavelin\\.")
                   : QRegularExpression::escape(u'.' + name + u'.') + QStringLiteral("[0-9]+-[0-9a-f]{8}-")) +
            mark + QStringLiteral("\\.part");
        return own.log().count(
            QRegularExpression(QStringLiteral("STOR \\S*/img/") + hidden + QStringLiteral(" completed=1")));
    };
    {
        cFTP first;
        ASSERT_TRUE(open(first));
        ASSERT_TRUE(first.FTPUploadFile(path("a.bmp"), QStringLiteral("/img/a.bmp")));
        cFTP second;
        ASSERT_TRUE(open(second));
        ASSERT_TRUE(second.FTPUploadFile(path("a.bmp"), QStringLiteral("/img/b.bmp")));
        ASSERT_TRUE(first.FTPUploadFile(path("a.bmp"), QStringLiteral("/img/c.bmp")));
    }
    cFTP later;
    ASSERT_TRUE(open(later));
    ASSERT_TRUE(later.FTPUploadFile(path("a.bmp"), QStringLiteral("/img/d.bmp")));
    EXPECT_EQ(stored(QString(), true), 2) << "a.bmp, then d.bmp\n" << own.log().toStdString();
    EXPECT_EQ(stored(QStringLiteral("a.bmp"), false) + stored(QStringLiteral("d.bmp"), false), 0);
    EXPECT_EQ(stored(QStringLiteral("b.bmp"), false), 1) << "another client writes there";
    EXPECT_EQ(stored(QStringLiteral("c.bmp"), false), 1) << "the login renamed";
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp"})
        EXPECT_EQ(fileBytes(s.local(QStringLiteral("/img/") + QLatin1String(name))), "a");
}

// Another user of a shared temporary folder may put a file of theirs (held locked), or a link, where a folder's lock
// goes: it is not used. The upload goes on at once, its hidden name without the lock's mark (so no clean-up ever takes
// it for a leftover), nothing is written through the link, and the log says so once, naming what it found; where the
// log is refused too, standard error says it.
TEST_F(FtpClient, ALockFileAnotherUserPutInTheTemporaryFolderIsNotUsed) {
    writeFile(path("a.bmp"), patternBytes(3000, 1));
    writeFile(path("victim"), "untouched");
    int held = -1;
    const auto giveAway = [](const QString& file) {
        ASSERT_EQ(lchown(QFile::encodeName(file).constData(), 65534, 65534), 0);
    };
    const struct Case {
        const char* what;
        std::function<void(const QString& lock)> plant;
        const char* found;
        bool shared; ///< the temporary folder is one every user writes (sticky, as /tmp), the log refused too
        bool needsRoot;
    } cases[] = {
        {"another user's file, held",
         [&held, &giveAway](const QString& lock) {
             writeFile(lock, "");
             chmod(QFile::encodeName(lock).constData(), 0666);
             giveAway(lock);
             held = ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CLOEXEC);
             ASSERT_EQ(flock(held, LOCK_EX), 0);
         },
         "(es de otro usuario)", false, true},
        {"a link to a file of this user",
         [this](const QString& lock) { ASSERT_TRUE(QFile::link(path("victim"), lock)); }, "(es un enlace)", false,
         false},
        {"another user's links in a shared folder, the log's too",
         [this, &giveAway](const QString& lock) {
             const QString log = QFileInfo(lock).path() + QStringLiteral("/KXERR.LOG");
             for (const QString& planted : {lock, log}) {
                 ASSERT_TRUE(QFile::link(path("victim"), planted));
                 giveAway(planted);
             }
         },
         "(es un enlace)", true, true},
    };
    FtpTimeouts limits;
    limits.stall = std::chrono::seconds(5);
    for (const Case& c : cases) {
        if (c.needsRoot && geteuid() != 0)
            continue; // only the superuser can give a file away
        SCOPED_TRACE(c.what);
        std::optional<EnvGuard> sharedTemp;
        if (c.shared) {
            QDir().mkpath(path("shared"));
            chmod(QFile::encodeName(path("shared")).constData(), 01777);
            sharedTemp.emplace("TMPDIR", QFile::encodeName(path("shared")));
        }
        const QString folder = remote(QString::fromLatin1(c.what).section(u' ', 0, 0));
        const FtpFolderLock lock(m_server.host, m_server.port, m_server.user, folder);
        c.plant(lock.path());
        cFTP ftp;
        ftp.setTimeouts(limits);
        ASSERT_TRUE(connect(ftp));
        ftp.FtpCreaArbolDirectorios(folder);
        testing::internal::CaptureStderr();
        QElapsedTimer took;
        took.start();
        for (const char* name : {"/a.bmp", "/b.bmp"})
            EXPECT_TRUE(ftp.FTPUploadFile(path("a.bmp"), folder + QLatin1String(name)))
                << ftp.GetLastErrorMessage().toStdString();
        EXPECT_LT(took.elapsed(), 4000) << "the upload waited for the other user's lock";
        const QString said = QString::fromStdString(testing::internal::GetCapturedStderr());
        EXPECT_EQ(fileBytes(onServer(folder + QStringLiteral("/b.bmp"))), fileBytes(path("a.bmp")));
        EXPECT_FALSE(ftp.partName(folder + QStringLiteral("/c.bmp")).contains(lock.mark()));
        EXPECT_EQ(ftp.removeLeftoverUploads(folder), -1);
        const QString told = c.shared ? said : readAll(path("KXERR.LOG"));
        EXPECT_EQ(told.count(lock.path()), 1) << told.toStdString();
        EXPECT_TRUE(told.contains(lock.path() + QStringLiteral("\" ") + QLatin1String(c.found) +
                                  QStringLiteral(": las subidas a esa carpeta no llevan su marca")))
            << told.toStdString();
        EXPECT_EQ(readAll(path("victim")), QStringLiteral("untouched"));
    }
    if (held >= 0)
        ::close(held);
}

// A server that trickles its data never pauses long enough for the pause limit; the transfer as a whole is bounded.
TEST_F(FtpClient, ATransferSlowerThanItsLimitFailsWithItsReason) {
    OwnFtpServer::Options options;
    options.throttle = 4096;
    OwnFtpServer own(options);
    const FtpServer& s = own.server();
    writeFile(s.local(QStringLiteral("/slow.bin")), patternBytes(64 * 1024));
    writeFile(path("slow.bin"), "old");
    cFTP ftp;
    FtpTimeouts limits;
    limits.connect = std::chrono::milliseconds(3000);
    limits.stall = std::chrono::milliseconds(4000);
    limits.minimumRate = 1024 * 1024; // the 64 KB may take the pause limit and a few milliseconds more
    ftp.setTimeouts(limits);
    ftp.SetTransferBinary();
    ASSERT_TRUE(ftp.OpenConnection(s.host, s.user, s.password, QString::number(s.port)));
    {
        // At 4 KB a second the whole file would take some 16 s.
        const TestDeadline bounded(std::chrono::seconds(12));
        EXPECT_FALSE(ftp.FTPDownloadFile(path("slow.bin"), QStringLiteral("/slow.bin")));
    }
    EXPECT_EQ(ftp.lastErrorCode(), 12002) << ftp.GetLastErrorMessage().toStdString();
    EXPECT_TRUE(ftp.GetLastErrorMessage().contains(u"la transferencia tardo mas de"))
        << ftp.GetLastErrorMessage().toStdString();
    EXPECT_EQ(fileBytes(path("slow.bin")), "old");
    EXPECT_FALSE(ftp.isConnected()) << "the connection is given up, as after a pause";
}

class FtpSettings : public PromptTest {};

TEST_F(FtpSettings, TheTransferLimitComesFromTheMinimumRateSetting) {
    const struct Case {
        const char* value;
        int64_t rate;
    } cases[] = {{nullptr, 4 * 1024}, {"8", 8 * 1024},       {" 1 ", 1024},     {"0", 4 * 1024},
                 {"-5", 4 * 1024},    {"1048577", 4 * 1024}, {"1.5", 4 * 1024}, {"abc", 4 * 1024}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "unset");
        ProgramSettings::instance().setValue(QStringLiteral("FtpStallSeconds"), QStringLiteral("10"));
        ProgramSettings::instance().setValue(QStringLiteral("FtpMinimumRate"),
                                             c.value ? QString::fromLatin1(c.value) : QString());
        const FtpTimeouts t = FtpTimeouts::configured();
        EXPECT_EQ(t.minimumRate, c.rate);
        EXPECT_EQ(t.transferLimit(c.rate * 3), std::chrono::milliseconds(13000));
    }
}

// The busy banner's "Cancelar" ends a wait on a silent server at once, not at the pause limit; while the stop
// holds, nothing more is sent.
TEST_F(FtpClient, AStopFromTheOperatorEndsAStalledTransferAtOnce) {
    OwnFtpServer own;
    const FtpServer& s = own.server();
    writeFile(path("big.bin"), patternBytes(8 * 1024 * 1024));
    const WorkGuard work;
    cFTP ftp;
    ftp.setTimeouts({std::chrono::milliseconds(3000), std::chrono::milliseconds(60000)});
    ftp.SetTransferBinary();
    ASSERT_TRUE(ftp.OpenConnection(s.host, s.user, s.password, QString::number(s.port)));
    struct PauseThenCancel : FtpTransferObserver {
        OwnFtpServer* server;
        bool armed = false;
        void FileTransferProgress(int64_t, int64_t) override {
            if (armed)
                return;
            armed = true;
            server->pause();
            QTimer::singleShot(200, [] { WorkGuard::requestStop(); }); // the button, pressed a moment later
        }
    } canceller;
    canceller.server = &own;
    ftp.setObserver(&canceller);
    {
        const TestDeadline atOnce(std::chrono::seconds(10));
        EXPECT_FALSE(ftp.FTPUploadFile(path("big.bin"), QStringLiteral("/big.bin")));
        EXPECT_EQ(ftp.lastErrorCode(), 12017) << ftp.GetLastErrorMessage().toStdString();
        EXPECT_FALSE(ftp.SetFTPDirectory(QStringLiteral("/")));
        EXPECT_EQ(ftp.lastErrorCode(), 12017) << ftp.GetLastErrorMessage().toStdString();
    }
    ftp.setObserver(nullptr);
    own.resume();
    EXPECT_FALSE(QFile::exists(s.local(QStringLiteral("/big.bin"))));
}

// The test server serves many clients at once. The socket of a finished active-mode data connection is closed,
// and the next connection the server accepts gets its descriptor; when the first client then says goodbye, the
// newer session must still be answered. A server of its own makes that descriptor reuse certain.
TEST_F(FtpClient, ASessionStaysAnsweredAfterAnotherClientsActiveTransferAndGoodbye) {
    OwnFtpServer own;
    const FtpServer& s = own.server();
    writeFile(path("a.bin"), patternBytes(1000));
    cFTP first;
    first.SetTransferBinary();
    first.SetModeActive();
    ASSERT_TRUE(first.OpenConnection(s.host, s.user, s.password, QString::number(s.port)));
    ASSERT_TRUE(first.FTPUploadFile(path("a.bin"), QStringLiteral("/a.bin")))
        << first.GetLastErrorMessage().toStdString();

    cFTP second;
    second.setTimeouts({std::chrono::milliseconds(5000), std::chrono::milliseconds(3000)});
    ASSERT_TRUE(second.OpenConnection(s.host, s.user, s.password, QString::number(s.port)));
    first.CloseConnection();
    EXPECT_TRUE(second.SetFTPDirectory(QStringLiteral("/"))) << second.GetLastErrorMessage().toStdString();
    EXPECT_TRUE(second.DeleteFTPFile(QStringLiteral("/a.bin"))) << second.GetLastErrorMessage().toStdString();
}

} // namespace
