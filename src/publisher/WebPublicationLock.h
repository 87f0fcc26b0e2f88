#pragma once

#include <QString>

class UploadRun;

/// Publications of this program to one web shop take turns: each upload run holds a named lock of the
/// shop's database (GET_LOCK, which MySQL and MariaDB both have) while it writes. Two catalogues sent at
/// once would otherwise lock each other's rows: their deletes on tables without a suitable index lock the
/// same gaps under InnoDB, and each one's inserts then wait for the other's, a deadlock.
///
/// The lock belongs to the web connection: a run that ends or loses its link frees it with the
/// connection. A server that refuses named locks (a Galera cluster) is written to the error log and the
/// run goes on without one; deadlocks with other writers are then left to the restarts of the run's
/// transaction (UploadRun::restartTransaction).
class WebPublicationLock {
public:
    explicit WebPublicationLock(UploadRun& run) : m_run(run) {}
    /// Releases the lock when it was taken. Never raises.
    ~WebPublicationLock();
    WebPublicationLock(const WebPublicationLock&) = delete;
    WebPublicationLock& operator=(const WebPublicationLock&) = delete;

    /// Takes the lock, waiting while another run holds it: the banner (or the label, in single-phase runs)
    /// says so and the cancel button works. After webLockWait() seconds the wait fails as a step of the run:
    /// Retry waits again, Ignore goes on without the lock, any other answer ends the run (UploadRunEnded).
    void acquire();
    bool held() const { return m_held; }

    /// The lock's name as the server works it out for the connection's database, in SQL.
    static QString nameSql();

private:
    UploadRun& m_run;
    bool m_held = false;
};

/// The setting that bounds, in seconds, how long a publication waits for another one to the same web shop.
inline constexpr const char* WebLockWaitKey = "WebMySqlLockWait";
/// Its default: long enough for a large catalogue sent row by row to a distant server.
inline constexpr int DefaultWebLockWait = 600;
/// The setting WebMySqlLockWait when it is a positive number of seconds, else DefaultWebLockWait.
int webLockWait();
/// The text of the wait's line on the banner.
inline constexpr const char* WebLockWaitLine = "Esperando que termine otra publicacion en esta tienda web";
