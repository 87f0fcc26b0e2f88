#pragma once

#include "SWFTPc.h"

class FtpJobConnection;

#include <deque>
#include <optional>
#include <vector>

/// The files of one FTP job as they end, each written to the log as it fails, and the renames that settle them: a file
/// counts as sent only once it has its name (cFTP::takeSettledUploads). An upload whose data arrived waits for its
/// rename, which goes on behind the next file, and fails after all when the name could not be taken.
///
/// Also what the job learns of its login (FtpLoginFacts): the run's memory hands what it knows to the client at each
/// login, and takes back what the client knows after each upload, so the run's later jobs of that login start from
/// it. A login whose files go straight to their names (FtpUploadProtocol) is told once in the log, once a run.
class FtpJobFiles {
public:
    /// `job`: the login as it stands (its server becomes the other server when the job turns to it); `memory`: the
    /// run's (may be null); `files`: where the outcomes go, in order; `connection`: told of each upload that arrives
    /// under its name (one whose rename is still pending has not yet), and of each second try after a pause whose
    /// rename was refused again.
    FtpJobFiles(cFTP& client, const FtpJob& job, int port, FtpRunMemory* memory, std::vector<FtpFileOutcome>& files,
                FtpJobConnection& connection);

    /// Keeps a file's outcome; a failure is logged at once unless `log` is false.
    void add(FtpFileOutcome f, bool log = true);
    /// Keeps the outcome of an upload; one that arrived whole waits for its name. `afterPause`: its second try, after
    /// the pause for a refusal that may pass.
    void addUpload(FtpFileOutcome f, bool afterPause = false);
    /// A file the operator stopped on its way (`retried`: on its second try): not sent, logged as stopped, not as a
    /// failure of the server.
    void addStopped(const QString& name, bool retried);
    /// Takes in the uploads whose names were settled: one that did not take its name failed after all. One refused
    /// with an answer that may pass, on its first attempt, waits for its second (takeRefusedName), unlogged till then.
    void absorbSettled();
    /// A file whose name was refused for the moment, waiting for its second attempt.
    struct RefusedName {
        size_t index = 0; ///< among the files
        int reply = 0;    ///< the number of the server's answer
    };
    /// The next such file.
    std::optional<RefusedName> takeRefusedName();
    /// How the file at `index` ended after all (a failure is logged), or that the operator stopped it.
    void endAt(size_t index, FtpFileOutcome f);
    void stopAt(size_t index, bool retried);
    /// A new login of the job: the client gets what the run knows of it.
    void loggedIn();

private:
    void logFailed(const FtpFileOutcome& f) const;
    /// Takes what the client knows of the login into the run's memory, and says once in the log, once a run, that
    /// this login's files go straight to their names, and why.
    void takeLearned();

    cFTP& m_client;
    const FtpJob& m_job;
    const int m_port;
    FtpRunMemory* const m_memory;
    std::vector<FtpFileOutcome>& m_files;
    FtpJobConnection& m_connection;
    /// An upload whose name is not settled yet.
    struct AwaitingName {
        size_t index = 0; ///< among the files
        bool afterPause = false;
    };
    std::deque<AwaitingName> m_awaitingName;
    std::deque<RefusedName> m_refusedNames; ///< those refused for the moment, waiting for their second attempt
    bool m_straightNoted = false;
};
