#pragma once

#include <QString>
#include <chrono>

/// An upload is written under a hidden name first and renamed once whole (cFTP::partName), so a transfer cut
/// off leaves its hidden file behind. This lock says which of those files may still be written to.
///
/// There is one lock per remote folder of one FTP login on this computer: a file in the user's temporary folder,
/// held with flock(2). Every client that writes hidden names into the folder holds it shared for as long as its
/// connection lasts; a client that finds nobody holding it may take it alone, and while it holds it alone no
/// hidden name of the lock is being written, so the ones in the folder are left over and may go. The hidden
/// names carry the lock's mark, which stands for this computer and this lock file, so a client only ever removes
/// names written under the same lock: never a file of another computer, of another user or temporary folder, of
/// another folder or login, or one this program did not make.
///
/// Not copyable. The lock ends with the object (or the process).
class FtpFolderLock {
public:
    /// The lock of `folder` (absolute) on `host`:`port` for `user`. Nothing is held yet.
    FtpFolderLock(const QString& host, int port, const QString& user, const QString& folder);
    ~FtpFolderLock();
    FtpFolderLock(const FtpFolderLock&) = delete;
    FtpFolderLock& operator=(const FtpFolderLock&) = delete;

    /// Eight hexadecimal digits, the same for every holder of this lock on this computer.
    const QString& mark() const { return m_mark; }
    const QString& path() const { return m_path; }

    /// Takes the lock alone when nobody else holds it; false at once otherwise, or when the lock file cannot be
    /// opened.
    bool takeAlone();
    /// Holds the lock shared, also after takeAlone(). While another holds it alone, it waits (letting events run) at
    /// most `patience`; false when that ran out, the operator asked to stop, or the lock file cannot be opened.
    bool share(std::chrono::milliseconds patience);
    bool held() const { return m_held; }

private:
    bool open();

    QString m_path;
    QString m_mark;
    int m_fd = -1;
    bool m_held = false;
};
