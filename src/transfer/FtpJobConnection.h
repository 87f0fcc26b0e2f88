#pragma once

#include "FtpJob.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

class FtpJobNotice;
class FtpRunMemory;
class cFTP;

/// How an FTP job reaches its server and its remote folder: at the start, and again after a lost connection.
///
/// A login the server refuses (a 421 "too many connections" or "try later", a connection refused while it restarts,
/// any refusal of the login) is an answer for the moment, not a conclusion: after a short pause (LoginPause, never
/// longer than the pause limit) the job logs in once more, and then turns to the other server, where the run names
/// one, with the same user and password (the rest of the job stays there, and so do the run's later jobs to that
/// server: the switch is told once a run). A server that gave no answer in time, and a login that could not even be
/// asked (a port or a user the client refuses), get no second login. Once a second login was refused too, the later
/// logins to that server, of this job and of the run's later jobs (FtpRunMemory), try once each, without a pause,
/// until one gets through: a server that is down costs one pause a run.
///
/// The job's folder, and an upload refused with an answer that may pass (a 4xx, or any 550, which a Windows host also
/// gives while another process holds the file: ftpreply::mayPass), wherever it was read (the upload itself, or its
/// rename settled on the second connection), are given the same: a folder that could not be made or entered is made
/// and entered once more after the pause, and an upload so refused waits the pause before its reconnection and second
/// try. Refused again after the pause, the later tries of that folder go at once, until one gets through. An upload
/// refused again after its pause takes the pause away from that login's later refusals of the same kind in the run: a
/// 4xx until an image of the login arrives under its name (one whose rename is still pending has not), a 550 (a file
/// the login may not write, or one held for longer) for the rest of the run, whatever arrives meanwhile. Each pause is
/// shown in the notification, with the time of the next try, and logged. A stop asked by the operator
/// (WorkGuard::stopRequested) ends a pause at once.
class FtpJobConnection {
public:
    enum class State {
        Ready,           ///< logged in and inside the remote folder
        NotConnected,    ///< no login
        FolderNotEntered ///< logged in, but the remote folder could not be made current
    };
    /// The pause before a refused login is tried again: long enough for a job of another run to end on a host that
    /// takes one connection per address, short beside what a run takes.
    static constexpr std::chrono::milliseconds LoginPause{5000};

    /// `job`'s server becomes the other server once the job turned to it, at once when an earlier job of the run did;
    /// `port`: the job's; `memory`: the run's (may be null); `errors` gets each failure as it happens; `notice` shows
    /// the pauses.
    FtpJobConnection(cFTP& client, FtpJob& job, int port, FtpRunMemory* memory, QString fallbackServer,
                     QStringList& errors, FtpJobNotice& notice);

    /// Logs in (again), makes the job's remote folder and enters it.
    State connect();
    State state() const { return m_state; }
    /// Inside the folder, on a connection the client still uses.
    bool usable() const;
    /// The last connect() failed for want of an answer in time.
    bool timedOut() const { return m_timedOut; }
    /// Why the last connect() failed.
    const QString& error() const { return m_error; }

    /// An upload refused with an answer that may pass.
    struct Refusal {
        int reply = 0;  ///< the number of the server's answer: a 4xx or a 550
        QString reason; ///< the refused command and the answer, as the log tells it
    };
    /// The client's last failure, where it is the server's refusal of an upload with an answer that may pass.
    std::optional<Refusal> passingRefusal() const;
    enum class Pause {
        Taken,   ///< waited the pause
        Skipped, ///< a refusal of that kind came again after its pause on this login in the run
        Stopped  ///< the operator stopped it
    };
    /// Before the second try of an upload so refused (`titulo` and `name` as the notification shows them): the pause,
    /// shown and logged with the refusal's reason, unless a refusal of its kind takes none.
    Pause pauseBeforeRetry(const QString& titulo, const QString& name, const Refusal& refusal);
    /// The second try after a pause was refused again with an answer that may pass (`reply`, its number): the login's
    /// later refusals of its kind get no pause.
    void refusedAgainAfterPause(int reply);
    /// An image of this login arrived under its name: a 4xx gets its pause again.
    void uploadArrived();

private:
    /// Logs in to the job's server, with the pause and second login after a refusal, then the other server.
    bool logInPatiently();
    bool logIn();
    /// Makes the folder tree and enters it; the reason when it could not.
    bool enterFolder(const QString& dirWeb);
    /// The pause before another try, shown (`titulo`, `info` and the time of the next try) and logged (`line`). False
    /// when the operator stopped it.
    bool pause(const QString& titulo, const QString& info, const QString& line);
    /// The last login failed in a way another login a moment later may well not: any failure but no answer in time
    /// and what the client would not even send.
    bool loginWorthAnotherTry() const;
    /// The server refused the second login, after the pause, and none got through since.
    bool loginRefusedAfterPause() const;
    void setLoginRefusedAfterPause(bool refused);
    /// What of this login (its folder "CWD …", its uploads "STOR") was refused again after its pause in the run.
    bool refusedAfterPause(const QString& what) const;
    void setRefusedAfterPause(const QString& what, bool refused);
    void failed();

    cFTP& m_client;
    FtpJob& m_job;
    const int m_port;
    FtpRunMemory* const m_memory;
    const QString m_fallback;
    QStringList& m_errors;
    FtpJobNotice& m_notice;
    State m_state = State::NotConnected;
    QString m_error;
    QString m_folderRefusal; ///< the command that left the folder missing, and the server's answer
    bool m_timedOut = false;
    bool m_loginRefusedAfterPause = false; ///< the second login was refused too, and none got through since
    QStringList m_refusedAfterPause;       ///< the same for the folder and the uploads, in this job
};
