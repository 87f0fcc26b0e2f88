#pragma once

#include "FtpJob.h"
#include "cFTP.h"

#include <QString>
#include <QStringList>
#include <set>
#include <vector>

/// What became of one file of a job.
enum class FtpFileStatus {
    Done,   ///< sent, fetched or deleted
    Failed, ///< not done: error says why
};

struct FtpFileOutcome {
    QString name; ///< as the job named it (the list line, the ARCHIVO, the folder entry)
    FtpFileStatus status = FtpFileStatus::Failed;
    QString error;        ///< the last failure's text; empty when done at the first attempt
    bool retried = false; ///< done or failed after a reconnection and a second attempt
};

/// What one job did. A file counts as done only when its transfer completed: a file the server never
/// fully got is failed, also when the job went on.
struct FtpJobResult {
    bool connected = false; ///< logged in and inside the remote folder at the start
    bool aborted = false;   ///< left at the "Atencion" box, answered Abort
    /// The operator asked to stop (the busy banner's "Cancelar"): the transfer under way ended at once, and the files
    /// after it failed without being tried, with no reconnection and no retry.
    bool cancelled = false;
    /// The server stopped answering (a connection got no answer in time, or two transfers in a row timed out):
    /// the files after that were failed without being tried.
    bool unanswered = false;
    /// Every file the job took up, in order. A job that could not reach the server (or its folder) lists
    /// the files it was given as failed; a download of every file then lists none.
    std::vector<FtpFileOutcome> files;
    QStringList errors; ///< what went wrong, in order (never a password)

    QStringList done() const;
    QStringList failed() const;
    /// Connected, neither aborted nor cancelled, and no file failed.
    bool ok() const;
};

struct FtpRunOptions {
    FtpTimeouts timeouts = FtpTimeouts::configured();
};

/// What one run learned of its FTP servers, kept while one lives (a publication holds one for its whole run); scopes
/// nest, the innermost is the one in force:
/// - a server that stopped answering in one job is not waited for again: the later jobs to it fail every file at
///   once, each logged, with that reason;
/// - a login the server does not let rename is told once in the log, and the later jobs send straight away;
/// - a folder whose left-over uploads were removed is not listed for them again.
class FtpUnansweredServers {
public:
    FtpUnansweredServers();
    ~FtpUnansweredServers();
    FtpUnansweredServers(const FtpUnansweredServers&) = delete;
    FtpUnansweredServers& operator=(const FtpUnansweredServers&) = delete;

    /// The scope in force; null when none lives.
    static FtpUnansweredServers* current();
    /// Host (letter case and blanks around ignored) and port.
    bool contains(const QString& host, int port) const;
    void add(const QString& host, int port);
    /// Logins (host, port and user) the server does not let rename.
    bool refusesRenames(const QString& host, int port, const QString& user) const;
    void addRefusesRenames(const QString& host, int port, const QString& user);
    /// Folders (host, port, user and absolute folder) cleared of left-over uploads.
    bool cleared(const QString& host, int port, const QString& user, const QString& folder) const;
    void addCleared(const QString& host, int port, const QString& user, const QString& folder);

private:
    FtpUnansweredServers* m_outer;
    std::set<QString> m_servers;
    std::set<QString> m_noRenames;
    std::set<QString> m_cleared;
};

/// The list file that puts the runner in list mode (letter case ignored).
inline constexpr const char* FtpListFileName = "ComandosI.txt";

/// Runs one FTP job string "DOWNLOAD=…;SERVER=…;USUARIO=…;PASSWORD=…;PUERTO=…;ARCHIVO=…;DIRWEB=…;
/// DIRDESTINO=…;" (see FtpJob::parse): connects, makes the remote folder and enters it, and uploads,
/// downloads or deletes one file, every file of a folder ("TODOS") or every file named in the list file
/// (ARCHIVO "ComandosI.txt", read from `localFolder`; empty: the program folder). A failed upload of a
/// list or of "TODOS" reconnects and tries that file once more; after a lost or refused connection every
/// later file still gets its reconnection and try, since the server may be back. A server that stops
/// answering (no reply or byte within the pause limit) is another matter: once a connection or reconnection
/// gets no answer in time, or a transfer times out again after its reconnection, the rest of the job fails at
/// once. Every failed file is written to KXERR.LOG as it fails (and to standard error in an unattended
/// run). Progress shows in the corner notification.
///
/// An upload first removes from the remote folder the hidden files that uploads of this program on this computer
/// left there when cut off (cFTP::removeLeftoverUploads; never one another client may still write). Each file takes
/// its name while the next one travels; a file counts as done only once it has. A login the server does not let
/// rename gets its files straight under their names (written to KXERR.LOG once). A stop asked by the operator
/// (WorkGuard::stopRequested) ends the transfer under way at once and the job with it: no reconnection, no retry,
/// no further file (`cancelled`).
///
/// An empty job string shows the FTP window instead; any other job closes it at the end. A refused
/// connection goes on against the fallback server of the setting "FtpServidorAlternativo" when one is set
/// (logged), else the job ends with every file failed. A step that fails inside the job (an unreadable
/// list file, a local folder that cannot be made) asks "Atencion" (Abort, Retry, Ignore); Abort leaves the
/// job at once. A listed name holding "/" or "\", or "." or "..", fails without being sent.
FtpJobResult EjecutarTrabajoFTP(const QString& job, const QString& localFolder = QString(),
                                const FtpRunOptions& options = {});
/// The same for a job given as its values. A job whose `files` are set uploads those names as a list job does,
/// without a list file.
FtpJobResult EjecutarTrabajoFTP(const FtpJob& job, const QString& localFolder = QString(),
                                const FtpRunOptions& options = {});
