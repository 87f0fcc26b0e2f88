#pragma once

#include "FtpJob.h"
#include "FtpRunMemory.h"
#include "cFTP.h"

#include <QString>
#include <QStringList>
#include <optional>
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
    /// The server stopped answering (a connection got no answer in time, or two transfers in a row timed out or were
    /// slower than their limits): the files after that were failed without being tried.
    bool unanswered = false;
    /// What made it count as not answering was slowness: its transfers outlasted their limits.
    bool tooSlow = false;
    /// Every file the job took up, in order. A job that could not reach the server (or its folder) lists
    /// the files it was given as failed; a download of every file then lists none.
    std::vector<FtpFileOutcome> files;
    QStringList errors; ///< what went wrong, in order (never a password)

    QStringList done() const;
    QStringList failed() const;
    /// Connected, neither aborted nor cancelled, and no file failed.
    bool ok() const;
};

/// The rules a job runs by, taken once as it starts: its limits, and what the run it belongs to has learned of its
/// servers and lets it do.
struct FtpRunOptions {
    FtpTimeouts timeouts = FtpTimeouts::configured();
    /// The run's memory the job reads and adds to; null: the one in force as the job starts (FtpRunMemory::current(),
    /// the publication's while one runs), if any. Whether the run holds clean-ups back is read from it then.
    FtpRunMemory* memory = nullptr;
    /// The server a refused login turns to, with the same user and password; unset: the setting
    /// "FtpServidorAlternativo" as the job starts; empty: none.
    std::optional<QString> fallbackServer = std::nullopt;
};

/// The list file that puts the runner in list mode (letter case ignored).
inline constexpr const char* FtpListFileName = "ComandosI.txt";

/// Runs one FTP job string "DOWNLOAD=…;SERVER=…;USUARIO=…;PASSWORD=…;PUERTO=…;ARCHIVO=…;DIRWEB=…;
/// DIRDESTINO=…;" (see FtpJob::parse): connects, makes the remote folder and enters it, and uploads,
/// downloads or deletes one file, every file of a folder ("TODOS") or every file named in the list file
/// (ARCHIVO "ComandosI.txt", read from `localFolder`; empty: the program folder). A failed upload of a
/// list or of "TODOS" reconnects and tries that file once more; after a lost or refused connection every
/// later file still gets its reconnection and try, since the server may be back. A login the server refuses, the
/// job's first or a reconnection's, gets a short pause and one more login, then the other server, before the job
/// counts its files as failed: a busy host, or another run on its one connection, costs a pause (FtpJobConnection). So
/// do a remote folder the server would not make or enter, and an upload it refused with an answer that may pass (a 4xx,
/// or any 550: a Windows host's while another process holds the file, or a file the login may not write), to the
/// upload or to its rename settled behind the next file, before the second try; refused again after it with a 550, the
/// login's later 550s in the run get no pause, and refused again with a 4xx, its later 4xx get none until an image
/// arrives under its name: only a refusal of the same kind loses the pause (FtpJobConnection). A server that stops
/// answering (no reply or byte within the pause limit) is another matter: once a connection or reconnection gets no
/// answer in time, or a transfer times out again after its reconnection, the rest of the job fails at once. Every
/// failed file is written to KXERR.LOG as it fails (and to standard error in an unattended run). Progress shows in the
/// corner notification.
///
/// An upload first removes from the remote folder the hidden files that uploads of this program on this computer
/// left there when cut off (cFTP::removeLeftoverUploads; never one another client may still write); a folder that
/// cannot be listed within the listing's bounds is left as it is for this run (logged once), and while the run holds
/// clean-ups back (FtpRunMemory::HoldClearing) the folder waits for the login's next job, or for the run's end
/// (clearHeldBackFolders). Each file takes its name while the next one travels; a file counts as done only once it
/// has. A login whose files go straight to their names (see FtpUploadProtocol) has that written to KXERR.LOG once a
/// run. A stop asked by the operator
/// (WorkGuard::stopRequested) ends the transfer under way at once and the job with it: no reconnection, no retry,
/// no further file (`cancelled`); the file it stopped is told as stopped by the operator, not as the server's failure.
///
/// An empty job string shows the FTP window instead; any other job closes it at the end. A login refused again after
/// its pause goes on against the other server of the options (the setting "FtpServidorAlternativo") when one is set
/// (logged), else the job ends with every file failed. A step that fails inside the job (an unreadable
/// list file, a local folder that cannot be made) asks "Atencion" (Abort, Retry, Ignore); Abort leaves the
/// job at once. A listed name holding "/" or "\", or "." or "..", fails without being sent.
FtpJobResult EjecutarTrabajoFTP(const QString& job, const QString& localFolder = QString(),
                                const FtpRunOptions& options = {});
/// The same for a job given as its values. A job whose `files` are set uploads those names as a list job does,
/// without a list file. Its `dirDestino` is taken as it is, where the DIRDESTINO of a job string has its "\" read
/// as "/".
FtpJobResult EjecutarTrabajoFTP(const FtpJob& job, const QString& localFolder = QString(),
                                const FtpRunOptions& options = {});

/// Clears the folders whose clean-up the run held back (FtpRunMemory::HoldClearing) and no later job of their login
/// took: one job per login, sending nothing. Nothing while the clean-ups are still held back, or without a run's
/// memory; a stop asked by the operator ends it.
void clearHeldBackFolders(const FtpRunOptions& options = {});
