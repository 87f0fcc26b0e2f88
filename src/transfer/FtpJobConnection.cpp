#include "FtpJobConnection.h"

#include "FtpErrorCode.h"
#include "FtpJobLog.h"
#include "FtpJobNotice.h"
#include "FtpReply.h"
#include "FtpRunMemory.h"
#include "cFTP.h"

#include "platform/util/Clock.h"
#include "platform/util/WorkGuard.h"

#include <algorithm>

namespace {
// What of a login the run remembers refused again after its pause: its uploads, by the kind of answer (a 4xx, a 550),
// and each folder.
const QString UploadsForTheMoment = QStringLiteral("STOR");
const QString UploadsDenied = QStringLiteral("STOR 550");
QString uploadsKey(int reply) {
    return reply == 550 ? UploadsDenied : UploadsForTheMoment;
}
QString folderKey(const QString& dirWeb) {
    return QStringLiteral("CWD ") + dirWeb;
}
} // namespace

FtpJobConnection::FtpJobConnection(cFTP& client, FtpJob& job, int port, FtpRunMemory* memory, QString fallbackServer,
                                   QStringList& errors, FtpJobNotice& notice)
    : m_client(client), m_job(job), m_port(port), m_memory(memory), m_fallback(std::move(fallbackServer).trimmed()),
      m_errors(errors), m_notice(notice) {
    // An earlier job of the run turned to the other server: this one goes there at once, and says nothing of it again.
    if (m_memory && !m_fallback.isEmpty() &&
        m_memory->switchedTo(m_job.server, m_port).compare(m_fallback, Qt::CaseInsensitive) == 0)
        m_job.server = m_fallback;
}

bool FtpJobConnection::usable() const {
    return m_state == State::Ready && m_client.isConnected();
}

FtpJobConnection::State FtpJobConnection::connect() {
    m_timedOut = false;
    m_error.clear();
    if (!logInPatiently()) {
        m_state = State::NotConnected;
        return m_state;
    }
    QString dirWeb = m_job.dirWeb.trimmed();
    if (dirWeb.isEmpty())
        dirWeb = QStringLiteral("/");
    else if (!dirWeb.startsWith(u'/'))
        dirWeb = u'/' + dirWeb;
    m_job.dirWeb = dirWeb;
    // Files would land in whatever folder is current: without the folder nothing is sent.
    m_state = State::FolderNotEntered;
    bool entered = enterFolder(dirWeb);
    if (!entered && !m_timedOut && !WorkGuard::stopRequested() && !refusedAfterPause(folderKey(dirWeb))) {
        // A folder the server would not make or enter for the moment (a 4xx, a Windows host's scanner holding it):
        // once more after the pause, on a new login where the server ended the last one.
        if (!pause(QStringLiteral("No se pudo entrar en la carpeta"), dirWeb + QStringLiteral(": se intenta otra vez"),
                   QStringLiteral("El servidor FTP ") + m_job.server.trimmed() +
                       QStringLiteral(" no dejo entrar en la carpeta ") + dirWeb + QStringLiteral(" (") +
                       m_folderRefusal + QStringLiteral(").")))
            return m_state;
        if (!m_client.isConnected() && !logIn()) {
            m_state = State::NotConnected;
            return m_state;
        }
        entered = enterFolder(dirWeb);
        if (!entered && !m_timedOut)
            setRefusedAfterPause(folderKey(dirWeb), true);
    }
    if (!entered)
        return m_state;
    setRefusedAfterPause(folderKey(dirWeb), false);
    m_state = State::Ready;
    return m_state;
}

bool FtpJobConnection::enterFolder(const QString& dirWeb) {
    m_client.FtpCreaArbolDirectorios(dirWeb);
    if (m_client.SetFTPDirectory(dirWeb))
        return true;
    // The refusal that left a level missing says why, not the change into the folder after it.
    m_folderRefusal = m_client.folderTreeError();
    if (m_folderRefusal.isEmpty())
        m_folderRefusal = QStringLiteral("CWD ") + dirWeb + QStringLiteral(": ") + m_client.GetLastErrorMessage();
    m_error = QStringLiteral("No se pudo entrar en la carpeta ") + dirWeb + QStringLiteral(": ") + m_folderRefusal;
    m_timedOut = m_client.lastErrorCode() == ftpcode::Timeout;
    m_errors << m_error;
    return false;
}

bool FtpJobConnection::pause(const QString& titulo, const QString& info, const QString& line) {
    const auto wait = std::min(LoginPause, m_client.timeouts().stall);
    const QString at = Clock::instance().now().addMSecs(wait.count()).toString(QStringLiteral("HH:mm:ss"));
    m_notice.pausing(titulo, info + QStringLiteral(" a las ") + at);
    ftpjoblog::note(line + QStringLiteral(" Se intenta otra vez en %1 s.").arg(wait.count() / 1000.0));
    return WorkGuard::pause(wait);
}

std::optional<FtpJobConnection::Refusal> FtpJobConnection::passingRefusal() const {
    if (!ftpcode::refusalMayPass(m_client.lastErrorCode(), m_client.GetLastErrorMessage()))
        return std::nullopt;
    return Refusal{ftpreply::replyNumber(m_client.GetLastErrorMessage()), m_client.lastFailure()};
}

FtpJobConnection::Pause FtpJobConnection::pauseBeforeRetry(const QString& titulo, const QString& name,
                                                           const Refusal& refusal) {
    if (refusedAfterPause(uploadsKey(refusal.reply)))
        return Pause::Skipped;
    const bool waited =
        pause(titulo, QStringLiteral("** FALLO  ") + name + QStringLiteral(": se intenta otra vez"),
              QStringLiteral("El servidor FTP ") + m_job.server.trimmed() + QStringLiteral(" rechazo el envio de ") +
                  name + QStringLiteral(" por el momento: ") + refusal.reason);
    return waited ? Pause::Taken : Pause::Stopped;
}

void FtpJobConnection::refusedAgainAfterPause(int reply) {
    // A 550 after the pause is the file's for good (no right to write it), not a moment's.
    setRefusedAfterPause(uploadsKey(reply), true);
}

void FtpJobConnection::uploadArrived() {
    setRefusedAfterPause(UploadsForTheMoment, false);
}

bool FtpJobConnection::logInPatiently() {
    if (logIn())
        return true;
    if (WorkGuard::stopRequested())
        return false;
    if (loginWorthAnotherTry() && !loginRefusedAfterPause()) {
        if (!pause(QStringLiteral("El servidor FTP rechazo el ingreso"), QStringLiteral("Se intenta otra vez"),
                   QStringLiteral("El servidor FTP ") + m_job.server.trimmed() +
                       QStringLiteral(" rechazo el ingreso: ") + m_error))
            return false;
        if (logIn())
            return true;
        if (WorkGuard::stopRequested())
            return false;
        if (loginWorthAnotherTry())
            setLoginRefusedAfterPause(true);
    }
    // The other server is used only when someone set one: the shop's login goes nowhere else by itself.
    if (m_fallback.isEmpty() || m_fallback.compare(m_job.server.trimmed(), Qt::CaseInsensitive) == 0)
        return false;
    ftpjoblog::note(QStringLiteral("El servidor FTP ") + m_job.server.trimmed() +
                    QStringLiteral(" rechazo la conexion; el trabajo sigue con el servidor alternativo ") + m_fallback +
                    QStringLiteral(", y los siguientes de esta publicacion tambien."));
    if (m_memory)
        m_memory->addSwitch(m_job.server, m_port, m_fallback);
    m_job.server = m_fallback;
    return logIn();
}

bool FtpJobConnection::logIn() {
    if (m_client.OpenConnection(m_job.server, m_job.user, m_job.password, m_job.port)) {
        setLoginRefusedAfterPause(false);
        return true;
    }
    failed();
    return false;
}

void FtpJobConnection::failed() {
    m_error = m_client.GetLastErrorMessage();
    m_timedOut = m_client.lastErrorCode() == ftpcode::Timeout;
    m_errors << m_error;
}

bool FtpJobConnection::loginWorthAnotherTry() const {
    switch (m_client.lastErrorCode()) {
    case ftpcode::Timeout:          // no answer: waiting again would only hold the run up
    case ftpcode::InvalidParameter: // the port, the user or the password the client would not send
    case ftpcode::InvalidName:
        return false;
    default:
        return true;
    }
}

bool FtpJobConnection::loginRefusedAfterPause() const {
    return m_loginRefusedAfterPause || (m_memory && m_memory->loginRefusedAfterPause(m_job.server, m_port));
}

void FtpJobConnection::setLoginRefusedAfterPause(bool refused) {
    m_loginRefusedAfterPause = refused;
    if (m_memory)
        m_memory->setLoginRefusedAfterPause(m_job.server, m_port, refused);
}

bool FtpJobConnection::refusedAfterPause(const QString& what) const {
    return m_refusedAfterPause.contains(what) ||
           (m_memory && m_memory->refusedAfterPause(m_job.server, m_port, m_job.user, what));
}

void FtpJobConnection::setRefusedAfterPause(const QString& what, bool refused) {
    if (refused && !m_refusedAfterPause.contains(what))
        m_refusedAfterPause << what;
    else if (!refused)
        m_refusedAfterPause.removeAll(what);
    if (m_memory)
        m_memory->setRefusedAfterPause(m_job.server, m_port, m_job.user, what, refused);
}
