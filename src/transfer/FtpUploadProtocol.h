#pragma once

#include "FtpLoginFacts.h"
#include "FtpOutcome.h"
#include "FtpTimeouts.h"
#include "cDirItem.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class FtpFolderLock;
class FtpSession;
class QFile;
struct FtpOperation;

/// How one step of the FTP client ended, as the client reports it: nothing, or the failure's number (ftpcode), the
/// step it names and its detail; for a refusal by the server (ftpcode::ExtendedError), the server's reply.
struct FtpStep {
    int number = 0;
    QString routine;
    QString detail;
    QString reply;
    QString command; ///< the command the server refused, with its argument ("STOR 1.bmp"); empty for other failures
    bool tooSlow = false; ///< a transfer slower than its limit (number ftpcode::Timeout), not a silent server

    bool ok() const { return number == 0; }
    static FtpStep done() { return {}; }
    /// A failed operation: its number from the outcome, its reply, and `detail` (libcurl's text when empty).
    static FtpStep failed(const FtpOutcome& out, const QString& routine, const QString& detail = QString());
    static FtpStep failed(int number, const QString& routine, const QString& detail = QString());
};

/// How an upload reaches its name on an FTP server, so that a cut transfer never leaves a truncated file under it:
/// the data goes to a hidden name beside the remote name (partName), and only a whole file is renamed to it.
///
/// - A server that will not rename onto an existing file (IIS) gets that file moved aside first
///   (".<name>.<tag>.old") and put back when the new one cannot take its place.
/// - A refused rename may pass: a 4xx always does, and a Windows host whose scanner holds the new file gives a 550.
///   The rename is asked once more after a short pause. A login that may not rename is concluded only from a refusal
///   about the right (5xx) to both, of a hidden file that is there (or where the server knows no SIZE to tell), and
///   never for a login known to have renamed (FtpLoginFacts: in this session, or in an earlier job of the run):
///   its files then go straight under their names from then on. A file whose rename is refused twice otherwise goes
///   straight to its name, alone. A refused RNFR whose hidden file is gone after the second ask (a rename done whose
///   reply was lost, a file another client removed) sends the file again. A server that will not store a hidden name
///   (5xx) gets that file straight to its name; the second such refusal, for a login that has stored no hidden name,
///   sends the later files straight as well.
/// - What is known of the login comes from the owner at login (setLoginFacts) and goes back to it after each upload
///   (loginFacts): the run keeps it for its later jobs; nothing of it is kept beyond the run.
/// - Until the login is known to have renamed, an upload learns whether it may: its hidden name is fixed by the folder
///   (".EM_Tavelin.<mark>.part", while this client was the only one of this computer writing into the folder when it
///   took the folder's lock), and the next upload into the folder waits for its rename. So a login that may neither
///   rename nor delete keeps one hidden copy in that folder, which the next run writes over whatever it sends first
///   (the logo's name carries the day), not one more a run or a day. Any other upload's hidden name carries this
///   client's tag, so two runs, or two clients of one run, never write into each other's file.
/// - With renames behind (setRenameBehind, while more files follow), an upload that arrived whole returns at once and
///   its rename goes out on a second connection while the next file travels; that connection logs in while the
///   first such file travels. A second connection the server refuses (421), drops or never answers makes the renames
///   go on the connection itself for the rest of the session.
/// - The hidden names carry the lock of their folder (FtpFolderLock); removeLeftovers() takes away what cut-off uploads
///   under that lock left (".part"), and puts back or removes what a move aside left (".old").
///
/// Every step returns what came of it; the client records its own last error from that, once.
class FtpUploadProtocol {
public:
    /// What the protocol asks of the client whose connection it uses.
    class Connection {
    public:
        virtual FtpSession& session() = 0;
        /// Runs an operation on the connection, showing the upload's progress when `shown`.
        virtual FtpOutcome transfer(const FtpOperation& op, bool shown) = 0;
        /// Waits for the commands started behind (FtpSession::finishBehind), or ends them at once when `abandon`.
        virtual FtpOutcome settleBehind(bool abandon) = 0;
        /// Binary transfers, not ASCII.
        virtual bool binary() const = 0;
        /// Connected, and not given up for want of an answer.
        virtual bool usable() const = 0;
        /// The entries of a folder (absolute), within `within` and the listing cap; nothing (and why) on failure.
        virtual std::optional<std::vector<cDirItem>> list(const QString& folder, std::chrono::milliseconds within,
                                                          FtpStep* why) = 0;
        virtual const FtpTimeouts& limits() const = 0;

    protected:
        ~Connection() = default;
    };

    /// The end of an upload whose rename went on behind.
    struct Settled {
        QString remote; ///< as the upload was given it
        FtpStep step;
    };

    explicit FtpUploadProtocol(Connection& connection);
    ~FtpUploadProtocol();
    FtpUploadProtocol(const FtpUploadProtocol&) = delete;
    FtpUploadProtocol& operator=(const FtpUploadProtocol&) = delete;

    /// A new connection to `host`:`port` for `user`; what was known of another login is forgotten.
    void connected(const QString& host, int port, const QString& user);
    /// The connection ended: the folders' locks go, and a rename not yet started is dropped (its hidden file stays
    /// for a later clean-up).
    void disconnected();

    /// Sends `source` (open, at its start) to `target` (absolute); `remote` is the name as given, for Settled.
    FtpStep upload(QFile& source, const QString& local, const QString& remote, const QString& target);
    /// Sends a file straight to its name.
    FtpStep sendStraight(const QString& local, const QString& target);

    /// See cFTP::partName.
    QString partName(const QString& absolute, const QString& ending = QStringLiteral("part")) const;

    /// What an upload of this program cut off, or a move aside, left in `folder` (absolute), while no other client
    /// of this computer can still be writing there: ".part" names are removed, ".old" ones put back where their file
    /// is missing and removed where it is there. The number of names dealt with; -1 when another client holds the
    /// folder's lock, or the folder could not be listed (then `why` says why, when given).
    int removeLeftovers(const QString& folder, FtpStep* why);

    void setRenameBehind(bool on) { m_renameBehind = on; }
    /// What is known elsewhere of the login connected (an earlier job of the run learned it), added to what this
    /// session learned.
    void setLoginFacts(const FtpLoginFacts& known) { m_facts.learn(known); }
    /// What is known of the login connected, this session's learning included.
    const FtpLoginFacts& loginFacts() const { return m_facts; }

    bool renamePending() const { return m_pending.has_value(); }
    /// Ends the rename of the last upload, behind or on the connection, and keeps what came of it.
    void settle();
    std::vector<Settled> takeSettled();

private:
    struct Pending {
        QString local;
        QString remote;
        QString part;
        QString target;
    };
    /// The second connection, for renames behind.
    enum class Behind { None, LoggedIn, Failed };

    /// The outcome of a rename of `p` on the connection or behind, with the fallbacks a refusal calls for.
    FtpStep afterRename(const Pending& p, const FtpOutcome& out);
    FtpStep afterRefusal(const Pending& p, const FtpOutcome& refused, bool again);
    /// A refused rename (`refused`), asked once more after a pause, and what a second refusal says; `again`: the file
    /// was sent once more already.
    FtpStep renameAgain(const Pending& p, const FtpOutcome& refused, bool again);
    /// The hidden name an upload to `target` is written under: learningName, or else partName.
    QString uploadName(const QString& target) const;
    /// The one hidden name of the folder of `target` while this client learns whether the login may rename, alone in
    /// the folder; empty otherwise.
    QString learningName(const QString& target) const;
    /// The hidden file goes and the file goes straight to its name; when the login `mayNotRename`, so do later ones.
    FtpStep straightAfterRefusal(const Pending& p, bool mayNotRename);
    /// Moves an existing `target` aside, renames the hidden file to it and removes the old one, putting it back when
    /// the new one cannot take its place.
    FtpStep replaceByRename(const Pending& p, const FtpOutcome& refused);
    /// The hidden file, sent once more and renamed on the connection.
    FtpStep sendAgain(const Pending& p);
    /// Sends the local file to `name` (absolute), with the commands `after` once it arrived whole. Nothing when the
    /// local file cannot be read; `failure` says why, or why the transfer failed (a refused command aside).
    std::optional<FtpOutcome> send(const QString& local, const QString& name, const QList<QByteArray>& after,
                                   FtpStep* failure);
    FtpOutcome command(const QList<QByteArray>& commands);
    /// The size of a remote file: -1 when there is none, -2 when that could not be told.
    int64_t sizeOf(const QString& absolute);
    bool remove(const QString& absolute);
    /// The folder's lock, held shared; null when it could not be had (hidden names then carry no mark). A folder whose
    /// lock nobody else held as this client took it goes into m_aloneFolders.
    FtpFolderLock* sharedLock(const QString& folder);

    Connection& m_connection;
    QString m_host;
    int m_port = 0;
    QString m_user;
    QString m_tag; ///< "<pid>-<random>", for partName
    std::map<QString, std::unique_ptr<FtpFolderLock>> m_folderLocks;
    /// Folders whose lock no other client of this computer held when this one took it: none of them writes a name
    /// fixed by its image there while this client holds it.
    std::set<QString> m_aloneFolders;
    FtpLoginFacts m_facts;
    bool m_renameBehind = false;
    std::optional<Pending> m_pending; ///< the upload whose rename runs behind
    Behind m_behind = Behind::None;
    std::vector<Settled> m_settled;
};
