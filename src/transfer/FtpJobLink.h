#pragma once

#include "FtpJob.h"

#include <QString>
#include <QStringList>

class cFTP;

/// How an FTP job reaches its server and its remote folder: at the start, and again after a lost connection. A
/// login the server refuses goes on against the other server, where the run names one, with the same user and
/// password (the rest of the job stays there).
class FtpJobLink {
public:
    enum class State {
        Ready,           ///< logged in and inside the remote folder
        NotConnected,    ///< no login
        FolderNotEntered ///< logged in, but the remote folder could not be made current
    };
    /// `job`'s server becomes the other server once the job turned to it; `errors` gets each failure as it happens.
    FtpJobLink(cFTP& client, FtpJob& job, QString fallbackServer, QStringList& errors);

    /// Logs in (again), makes the job's remote folder and enters it.
    State connect();
    State state() const { return m_state; }
    /// Inside the folder, on a connection the client still uses.
    bool usable() const;
    /// The last connect() failed for want of an answer in time.
    bool timedOut() const { return m_timedOut; }
    /// Why the last connect() failed.
    const QString& error() const { return m_error; }

private:
    /// Logs in to the job's server, then to the other server.
    bool logInAnywhere();
    bool logIn();
    void failed();

    cFTP& m_client;
    FtpJob& m_job;
    const QString m_fallback;
    QStringList& m_errors;
    State m_state = State::NotConnected;
    QString m_error;
    bool m_timedOut = false;
};
