#include "FtpJobPatience.h"

#include "FtpJobLog.h"
#include "FtpRunMemory.h"

FtpJobPatience::FtpJobPatience(FtpRunMemory* memory, int port) : m_memory(memory), m_port(port) {}

bool FtpJobPatience::givenUpBefore(const QString& server) const {
    return m_memory && m_memory->unanswered(server, m_port);
}

bool FtpJobPatience::transferEnded(const QString& server, bool timedOut, bool tooSlow, const QString& lastError) {
    m_stalledTransfers = timedOut ? m_stalledTransfers + 1 : 0;
    if (m_stalledTransfers < 2 || givenUp())
        return false;
    giveUp(server, tooSlow, lastError);
    return true;
}

void FtpJobPatience::unanswered(const QString& server, const QString& lastError) {
    if (!givenUp())
        giveUp(server, false, lastError);
}

void FtpJobPatience::giveUp(const QString& server, bool slow, const QString& lastError) {
    const QString name = server.trimmed();
    // A server that takes the data slower than the limits allow is slow, not silent; either way waiting for each
    // of the rest would hold the run up for nothing.
    const QString state = slow ? QStringLiteral(" recibe los archivos mas despacio que lo minimo admitido")
                               : QStringLiteral(" no responde");
    m_tooSlow = slow;
    m_reason = QStringLiteral("El servidor FTP ") + name + state +
               QStringLiteral("; el archivo no se intento. Ultimo error: ") + lastError;
    m_line = QStringLiteral("El servidor FTP ") + name + state +
             QStringLiteral(": el resto del trabajo fallo sin intentarse.");
    ftpjoblog::say(m_line);
    if (m_memory)
        m_memory->addUnanswered(name, m_port);
}
