#include "FtpJobLink.h"

#include "FtpErrorCode.h"
#include "FtpJobLog.h"
#include "FtpRunMemory.h"
#include "cFTP.h"

#include "platform/util/WorkGuard.h"

#include <algorithm>

FtpJobLink::FtpJobLink(cFTP& client, FtpJob& job, int port, FtpRunMemory* memory, QString fallbackServer,
                       QStringList& errors)
    : m_client(client), m_job(job), m_port(port), m_memory(memory), m_fallback(std::move(fallbackServer).trimmed()),
      m_errors(errors) {
    // An earlier job of the run turned to the other server: this one goes there at once, and says nothing of it again.
    if (m_memory && !m_fallback.isEmpty() &&
        m_memory->switchedTo(m_job.server, m_port).compare(m_fallback, Qt::CaseInsensitive) == 0)
        m_job.server = m_fallback;
}

bool FtpJobLink::usable() const {
    return m_state == State::Ready && m_client.isConnected();
}

FtpJobLink::State FtpJobLink::connect() {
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
    m_client.FtpCreaArbolDirectorios(dirWeb);
    if (!m_client.SetFTPDirectory(dirWeb)) {
        // Files would land in whatever folder is current: nothing is sent instead.
        failed();
        m_state = State::FolderNotEntered;
        return m_state;
    }
    m_state = State::Ready;
    return m_state;
}

bool FtpJobLink::logInPatiently() {
    if (logIn())
        return true;
    if (WorkGuard::stopRequested())
        return false;
    if (refusedForTheMoment() && !refusedAgain()) {
        const auto wait = std::min(LoginPause, m_client.timeouts().stall);
        ftpjoblog::note(
            QStringLiteral("El servidor FTP ") + m_job.server.trimmed() +
            QStringLiteral(" rechazo el ingreso; se intenta otra vez en %1 s. ").arg(wait.count() / 1000.0) + m_error);
        if (!WorkGuard::pause(wait))
            return false;
        if (logIn())
            return true;
        if (WorkGuard::stopRequested())
            return false;
        if (refusedForTheMoment())
            setRefusedAgain(true);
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

bool FtpJobLink::logIn() {
    if (m_client.OpenConnection(m_job.server, m_job.user, m_job.password, m_job.port)) {
        setRefusedAgain(false);
        return true;
    }
    failed();
    return false;
}

void FtpJobLink::failed() {
    m_error = m_client.GetLastErrorMessage();
    m_timedOut = m_client.lastErrorCode() == ftpcode::Timeout;
    m_errors << m_error;
}

bool FtpJobLink::refusedForTheMoment() const {
    switch (m_client.lastErrorCode()) {
    case ftpcode::Timeout:          // no answer: waiting again would only hold the run up
    case ftpcode::InvalidParameter: // the port, the user or the password the client would not send
    case ftpcode::InvalidName:
        return false;
    default:
        return true;
    }
}

bool FtpJobLink::refusedAgain() const {
    return m_refusedAgain || (m_memory && m_memory->refusedAgain(m_job.server, m_port));
}

void FtpJobLink::setRefusedAgain(bool refused) {
    m_refusedAgain = refused;
    if (m_memory)
        m_memory->setRefusedAgain(m_job.server, m_port, refused);
}
