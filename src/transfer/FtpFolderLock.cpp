#include "FtpFolderLock.h"

#include "platform/util/Clock.h"
#include "platform/util/ErrorLog.h"
#include "platform/util/OwnFile.h"
#include "platform/util/ProgramFolder.h"
#include "platform/util/StderrNotice.h"
#include "platform/util/WorkGuard.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSysInfo>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
using SteadyClock = std::chrono::steady_clock;

QByteArray sha256Hex(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// How often a wait for the lock looks again.
constexpr std::chrono::milliseconds Retry{20};
} // namespace

FtpFolderLock::FtpFolderLock(const QString& host, int port, const QString& user, const QString& folder) {
    const QByteArray key = host.trimmed().toLower().toUtf8() + ':' + QByteArray::number(port) + '\n' + user.toUtf8() +
                           '\n' + folder.toUtf8();
    const QString temp = paths::tempFolder();
    if (!temp.isEmpty())
        m_path = temp + QStringLiteral("/EM_Tavelin-ftp-") + QString::fromLatin1(sha256Hex(key).left(32)) +
                 QStringLiteral(".lock");
    // Holders of the same lock file on the same computer share the mark; nobody else can have it.
    m_mark = QString::fromLatin1(
        sha256Hex(QSysInfo::machineUniqueId() + '\n' + QSysInfo::machineHostName().toUtf8() + '\n' + m_path.toUtf8())
            .left(8));
}

FtpFolderLock::~FtpFolderLock() {
    if (m_fd >= 0)
        ::close(m_fd); // ends the lock
}

bool FtpFolderLock::open() {
    if (m_fd >= 0)
        return true;
    if (m_path.isEmpty())
        return false;
    // Not inherited by the programs this one starts (a browser left open must not keep the lock), and never a file
    // another user put under the name: it could hold the lock for ever.
    QString why;
    m_fd = ownfile::open(m_path, O_RDWR, &why);
    if (m_fd < 0 && stderrnotice::firstTime(QStringLiteral("ftp lock refused:") + m_path)) {
        const QString line = QStringLiteral("No se usa el bloqueo de carpeta FTP \"") + m_path +
                             QStringLiteral("\" (") + why +
                             QStringLiteral("): las subidas a esa carpeta no llevan su marca, y ninguna limpieza quita "
                                            "lo que dejen si se cortan.");
        // A log refused too (the same other user's doing, often) must not make this silent.
        if (!errorlog::append(errorlog::tempLogPath(),
                              errorlog::formatLine(Clock::instance().now(), QStringLiteral("- FtpFolderLock"), line,
                                                   QString(), QString())))
            stderrnotice::say(line);
    }
    return m_fd >= 0;
}

bool FtpFolderLock::takeAlone() {
    if (!open())
        return false;
    int r = 0;
    do {
        r = ::flock(m_fd, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
        // A failed change from shared gives up what was held: the lock is taken afresh by share().
        m_held = false;
        return false;
    }
    m_held = true;
    return true;
}

bool FtpFolderLock::share(std::chrono::milliseconds patience) {
    if (!open())
        return false;
    const SteadyClock::time_point until = SteadyClock::now() + patience;
    for (;;) {
        if (::flock(m_fd, LOCK_SH | LOCK_NB) == 0) {
            m_held = true;
            return true;
        }
        m_held = false;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - SteadyClock::now());
        // Another client clears the folder for a moment.
        if (left.count() <= 0 || !WorkGuard::pause(std::min(left, Retry)))
            return false;
    }
}
