#pragma once

#include <QString>

class FtpRunMemory;

/// How long an FTP job keeps waiting for a server. One that stops answering (a connection or a reconnection got no
/// answer in time, or a second transfer in a row timed out or was slower than its limits, a reconnection between
/// them being no answer) is given up: the job's later files fail at once with the reason, and the run's later jobs
/// do not wait for that server again. A refusal, a dropped connection and a refused login are answers: they never
/// make a server count as not answering.
class FtpJobPatience {
public:
    /// `memory`: the run's, which keeps the servers given up (may be null).
    FtpJobPatience(FtpRunMemory* memory, int port);

    /// The run gave `server` up in an earlier job.
    bool givenUpBefore(const QString& server) const;
    /// A transfer to `server` ended: `timedOut` when it got no answer in time or outlasted its limits (`tooSlow`).
    /// True when that gave the server up.
    bool transferEnded(const QString& server, bool timedOut, bool tooSlow, const QString& lastError);
    /// A connection to `server` got no answer in time: the server is given up.
    void unanswered(const QString& server, const QString& lastError);

    bool givenUp() const { return !m_reason.isEmpty(); }
    /// The server answered, but slower than the limits allow.
    bool tooSlow() const { return m_tooSlow; }
    /// Why a file after the server was given up is not tried.
    const QString& reason() const { return m_reason; }
    /// The job's line for it: "El servidor FTP … no responde: el resto del trabajo fallo sin intentarse."
    const QString& line() const { return m_line; }

private:
    void giveUp(const QString& server, bool slow, const QString& lastError);

    FtpRunMemory* m_memory;
    int m_port;
    int m_stalledTransfers = 0; ///< transfers in a row that timed out
    bool m_tooSlow = false;
    QString m_reason;
    QString m_line;
};
