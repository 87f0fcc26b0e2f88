#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

/// Where the private test FTP server is (see scripts/servers.sh), read from the EM_TAVELIN_TEST_FTP_* variables.
struct FtpServer {
    QString host;
    int port = 0;
    QString user;
    QString password;
    QString root; ///< the local folder the server shows as "/"

    /// The running test server; nullopt when scripts/servers.sh did not start one.
    static std::optional<FtpServer> fromEnvironment();
    /// The local path of a remote path ("/a/b" -> root + "/a/b").
    QString local(const QString& remote) const { return root + remote; }

    /// The reason a test cannot run without the server.
    static QString missingReason();
    /// True under CI (CI=true): a missing server is then a failure, not a skip.
    static bool required();
};

/// A folder of the running test's own on a test FTP server, for what the test sends there: made on the server's root
/// (a folder of this machine) exclusively, with a random part in its name, so that nothing an earlier test left counts
/// for this one; removed with all in it when the object goes. A name made of the process id is no such name: ids come
/// round within minutes on a busy machine, and a test that ended by its deadline leaves its folder behind.
class OwnRemoteFolder {
public:
    /// Makes `parent`/`prefix`<12 random hex digits>`suffix` on `server`; `parent` is remote and absolute ("" for the
    /// root, made if missing). name() is empty when no folder could be made.
    OwnRemoteFolder(const FtpServer& server, const QString& prefix, const QString& suffix = QString(),
                    const QString& parent = QString());
    ~OwnRemoteFolder();
    OwnRemoteFolder(const OwnRemoteFolder&) = delete;
    OwnRemoteFolder& operator=(const OwnRemoteFolder&) = delete;

    /// The folder's own name, without its parent.
    const QString& name() const { return m_name; }

private:
    QString m_name;
    QString m_local;
};

/// In a test body: `FtpServer server; REQUIRE_FTP(server);` gives the server, or skips the test with the reason
/// (fails it when CI=true).
#define REQUIRE_FTP(var)                                                                                               \
    do {                                                                                                               \
        auto found_ = FtpServer::fromEnvironment();                                                                    \
        if (!found_) {                                                                                                 \
            if (FtpServer::required())                                                                                 \
                FAIL() << FtpServer::missingReason().toStdString();                                                    \
            GTEST_SKIP() << FtpServer::missingReason().toStdString();                                                  \
        }                                                                                                              \
        var = *found_;                                                                                                 \
    } while (0)

/// A private FTP server of the test's own (scripts/ftp-server.py on 127.0.0.1), for tests that kill, pause or
/// restart it. Its root and password file live in a folder of its own; the password never reaches a command line.
class OwnFtpServer {
public:
    struct Options {
        bool mlsd = true;       ///< false: the server lists with LIST only
        QString password;       ///< empty: a made-up one
        bool renameOver = true; ///< false: renaming onto an existing name is refused (as IIS does)
        bool rename = true;     ///< false: the user has no right to rename (RNFR is refused)
        bool remove = true;     ///< false: the user has no right to delete
        bool dotNames = true;   ///< false: storing a name that begins with a dot is refused (553)
        int maxConsPerIp = 0;   ///< control connections one address may hold; 0: no limit
        int renameDelayMs = 0;  ///< how late each RNTO is answered
        int rnfrDelayMs = 0;    ///< how late each RNFR is answered
        int throttle = 0;       ///< bytes a second each way; 0: no limit
        QString listing{};      ///< "endless" or "trickle": every listing never ends; empty: real listings
        /// Commands whose first use is refused as busy: "RNFR,DELE" (550), "RNTO:450" (the code given); "CWD:250-200@4"
        /// answers the fourth CWD, not carried out, with a reply of two lines whose last carries another number.
        QString busyOnce{};
        /// Files every write onto which (STOR, RNTO) is refused: "3.bmp,5.bmp:450" (a 550, no right to write them, or
        /// the code given), "2.bmp~2000" (a busy 550 for that many milliseconds from the first refusal, and to the
        /// first three writes however late they come).
        QString refusedNames{};
        /// Bytes of each upload taken before the server stops reading it and never answers; 0: every byte.
        int stopAfter = 0;
        bool size = true;             ///< false: the server knows no SIZE command
        int refuseFirstLogins = 0;    ///< the first N connections get "421 Service not available" to their greeting
        int refuseEveryLogin = 0;     ///< every Nth connection gets that 421; 0: none
        int dropRenameConnection = 0; ///< the Nth connection is closed without a word when it asks to rename
        int vanishBeforeRename = 0;   ///< the file the Nth RNFR names is removed first, as by another client
    };
    OwnFtpServer() : OwnFtpServer(Options{}) {}
    explicit OwnFtpServer(Options options);
    ~OwnFtpServer();
    OwnFtpServer(const OwnFtpServer&) = delete;
    OwnFtpServer& operator=(const OwnFtpServer&) = delete;

    /// Starts the server (on the port it had, after a kill); false when it did not come up in time.
    bool start();
    /// Ends it at once (SIGKILL), as a crash would.
    void kill();
    /// Stops / continues the process (SIGSTOP / SIGCONT): connections stay open and nothing answers.
    void pause();
    void resume();

    /// The server as FtpServer (host, port, user, password, root).
    const FtpServer& server() const { return m_server; }
    /// What the server logged: a line per login, command refused and transfer.
    QString log() const;
    /// The server's process id; 0 when it is not running.
    qint64 processId() const { return m_process.processId(); }
    /// The logins it has seen.
    int logins() const { return static_cast<int>(log().count(QStringLiteral(" logged in."))); }

    /// The interpreter and script that run the server.
    static QString python();
    static QString script();

private:
    Options m_options;
    QTemporaryDir m_dir;
    QProcess m_process;
    FtpServer m_server;
    bool m_paused = false;
};
