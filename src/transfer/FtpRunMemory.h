#pragma once

#include "FtpHostAddresses.h"
#include "FtpJob.h"
#include "FtpLoginFacts.h"

#include <QString>
#include <QStringList>
#include <map>
#include <set>
#include <vector>

/// What one run learned of its FTP servers, kept while one lives (a publication holds one for its whole run); scopes
/// nest, the innermost is the one in force:
/// - a server that stopped answering in one job is not waited for again: the later jobs to it fail every file at
///   once, each logged, with that reason;
/// - a server that refused a login again after the pause (FtpJobConnection) is not paused for again: the later jobs
///   to it log in once each, until one gets through; where the job then turned to the other server, the later jobs
///   go to that one at once, and the switch is told once;
/// - a login's folder refused again after the pause is not paused for again: the later tries go at once, until one
///   gets through; nor are its uploads refused again after the pause, by the kind of answer: a 4xx until an image
///   arrives under its name, a 550 for the rest of the run;
/// - what is known of a login's uploads (FtpLoginFacts), kept here and handed to each later job's client at login: a
///   login whose uploads go straight to their names (it may not rename, or the server refuses hidden names) is told
///   once in the log, and the later jobs send straight away; a login that renamed a file in one job has the right: no
///   refusal in a later job makes it one that may not rename; one that stored a hidden name takes them: no later
///   refusal of one makes it a server that refuses them;
/// - a folder cleared of left-over uploads is not listed for them again, nor is any folder of a login whose server
///   could not list one within the listing's bounds;
/// - while clean-ups are held back (HoldClearing), a job's folder waits for the next job of the same login, which
///   clears it besides its own; what no later job took is cleared at the run's end (clearingsLeft).
///
/// A job is handed the memory it learns from and adds to (FtpRunOptions); the run keeps it.
class FtpRunMemory {
public:
    FtpRunMemory();
    ~FtpRunMemory();
    FtpRunMemory(const FtpRunMemory&) = delete;
    FtpRunMemory& operator=(const FtpRunMemory&) = delete;

    /// The scope in force; null when none lives.
    static FtpRunMemory* current();

    /// Host (letter case and blanks around ignored) and port.
    bool unanswered(const QString& host, int port) const;
    void addUnanswered(const QString& host, int port);
    /// Servers (host and port) that refused a login again after its pause, and none got through since.
    bool loginRefusedAfterPause(const QString& host, int port) const;
    void setLoginRefusedAfterPause(const QString& host, int port, bool refused);
    /// The other server the jobs to a server (host and port) turned to; empty when none did.
    QString switchedTo(const QString& host, int port) const;
    void addSwitch(const QString& host, int port, const QString& other);
    /// Refusals of a login (host, port and user) that came again after their pause: `what` names the folder or the
    /// uploads refused.
    bool refusedAfterPause(const QString& host, int port, const QString& user, const QString& what) const;
    void setRefusedAfterPause(const QString& host, int port, const QString& user, const QString& what, bool refused);
    /// What the run knows of a login (host, port and user).
    FtpLoginFacts login(const QString& host, int port, const QString& user) const;
    /// Adds what a job learned of that login.
    void learn(const QString& host, int port, const QString& user, const FtpLoginFacts& learned);
    /// Folders (host, port, user and absolute folder) whose clean-up is done for this run.
    bool cleared(const QString& host, int port, const QString& user, const QString& folder) const;
    void addCleared(const QString& host, int port, const QString& user, const QString& folder);
    /// Logins whose server could not list a folder within the listing's bounds: their clean-ups wait for another run.
    bool unlistable(const QString& host, int port, const QString& user) const;
    void addUnlistable(const QString& host, int port, const QString& user);

    /// The addresses the run's servers were reached at: each name is looked up once a run.
    FtpHostAddresses& hostAddresses() { return m_addresses; }

    /// Whether clean-ups wait for a later job: the shop's turn lock is held meanwhile, and a listing on a slow server
    /// must not keep every other publication to that shop waiting.
    bool clearingHeld() const { return m_held > 0; }
    /// A folder to clear at the next job of the login `job` logs in with (its server, user and password, on `port`).
    void queueClearing(const FtpJob& job, int port, const QString& folder);
    /// The folders waiting for that login's next job, taken.
    QStringList takeQueued(const QString& host, int port, const QString& user);
    /// What still waits, as jobs that clear it: one per login, in the order they were held, into the login's first
    /// waiting folder and sending nothing. Its folders stay queued for that job to take.
    std::vector<FtpJob> clearingsLeft() const;

    /// Holds clean-ups back in the scope in force, if any, for its life.
    class HoldClearing {
    public:
        HoldClearing();
        ~HoldClearing();
        HoldClearing(const HoldClearing&) = delete;
        HoldClearing& operator=(const HoldClearing&) = delete;

    private:
        FtpRunMemory* m_scope;
    };

private:
    FtpRunMemory* m_outer;
    std::set<QString> m_servers;
    std::set<QString> m_refusing;
    std::map<QString, QString> m_switched;
    std::set<QString> m_refusedAfterPause;
    std::map<QString, FtpLoginFacts> m_logins;
    std::set<QString> m_cleared;
    std::set<QString> m_unlistable;
    struct Queued {
        FtpJob job; ///< the login, and the first folder
        QStringList folders;
    };
    std::map<QString, Queued> m_queued;
    std::vector<QString> m_queueOrder; ///< logins as they were first queued
    FtpHostAddresses m_addresses;
    int m_held = 0;
};
