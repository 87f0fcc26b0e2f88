/*
 * Gathers one job's file outcomes, in order, into the caller's vector and links each upload to the
 * rename the client settles later. addUpload queues an upload whose rename is pending, and
 * absorbSettled, run before each upload, each stop and each takeRefusedName, matches settled
 * renames to that queue. A failed rename becomes a failure, or a first refusal that may pass is
 * held for its second attempt, which endAt or stopAt writes over the entry. takeLearned passes the
 * client's login facts to the run's memory after each outcome.
 */
#include "FtpJobFiles.h"

#include "FtpErrorCode.h"
#include "FtpJobConnection.h"
#include "FtpJobLog.h"

namespace {
// A file the operator stopped: told in the person's words, never as the server's failure.
const QString StoppedFile = QStringLiteral("Se detuvo a pedido del operador antes de completarse.");

void logStopped(const QString& name) {
    ftpjoblog::say(name + QStringLiteral(": no se completo: se detuvo a pedido del operador."));
}
} // namespace

FtpJobFiles::FtpJobFiles(cFTP& client, const FtpJob& job, int port, FtpRunMemory* memory,
                         std::vector<FtpFileOutcome>& files, FtpJobConnection& connection)
    : m_client(client), m_job(job), m_port(port), m_memory(memory), m_files(files), m_connection(connection) {}

void FtpJobFiles::logFailed(const FtpFileOutcome& f) const {
    ftpjoblog::say(f.name + QStringLiteral(": fallo en el servidor FTP ") + m_job.server.trimmed() +
                   QStringLiteral(": ") + f.error);
}

void FtpJobFiles::add(FtpFileOutcome f, bool log) {
    if (f.status == FtpFileStatus::Failed && log)
        logFailed(f);
    m_files.push_back(std::move(f));
}

void FtpJobFiles::addStopped(const QString& name, bool retried) {
    absorbSettled();
    logStopped(name);
    m_files.push_back({name, FtpFileStatus::Failed, StoppedFile, retried});
}

void FtpJobFiles::addUpload(FtpFileOutcome f, bool afterPause) {
    absorbSettled();
    const bool done = f.status == FtpFileStatus::Done;
    // Only an upload that arrived whole waits for its name; while its rename is pending its index
    // is queued, so the rename settled later can turn this entry into a failure.
    const bool awaitsName = done && m_client.renamePending();
    add(std::move(f));
    if (awaitsName)
        m_awaitingName.push_back({m_files.size() - 1, afterPause});
    else if (done)
        m_connection.uploadArrived();
    takeLearned();
}

void FtpJobFiles::absorbSettled() {
    for (const cFTP::SettledUpload& settled : m_client.takeSettledUploads()) {
        // Each settled rename is matched to the oldest queued upload; one settled with nothing
        // queued is dropped.
        if (m_awaitingName.empty())
            continue;
        const AwaitingName awaiting = m_awaitingName.front();
        m_awaitingName.pop_front();
        if (settled.ok) {
            m_connection.uploadArrived();
            continue;
        }
        const size_t index = awaiting.index;
        FtpFileOutcome& f = m_files[index];
        f.status = FtpFileStatus::Failed;
        // A rename cut off by the operator is told as a stop, not as a failure of the server.
        if (settled.code == ftpcode::Cancelled) {
            f.error = StoppedFile;
            logStopped(f.name);
            continue;
        }
        f.error = settled.error;
        // A first attempt refused with an answer that may pass stays unlogged and waits in
        // m_refusedNames for its second attempt; endAt or stopAt later overwrite this entry.
        if (settled.mayPass && !f.retried) {
            m_refusedNames.push_back({index, settled.reply}); // its second attempt tells how it ended
            continue;
        }
        // Only a refusal on the try after the pause takes that kind's pause away from the login.
        if (settled.mayPass && awaiting.afterPause)
            m_connection.refusedAgainAfterPause(settled.reply);
        logFailed(f);
    }
    takeLearned();
}

std::optional<FtpJobFiles::RefusedName> FtpJobFiles::takeRefusedName() {
    absorbSettled();
    if (m_refusedNames.empty())
        return std::nullopt;
    const RefusedName refused = m_refusedNames.front();
    m_refusedNames.pop_front();
    return refused;
}

void FtpJobFiles::endAt(size_t index, FtpFileOutcome f) {
    if (f.status == FtpFileStatus::Failed)
        logFailed(f);
    else
        m_connection.uploadArrived(); // its second attempt took its name on the connection
    m_files[index] = std::move(f);
    takeLearned();
}

void FtpJobFiles::stopAt(size_t index, bool retried) {
    logStopped(m_files[index].name);
    m_files[index] = {m_files[index].name, FtpFileStatus::Failed, StoppedFile, retried};
}

void FtpJobFiles::loggedIn() {
    // Taken first, so what the client learned on its last login reaches the memory before the
    // memory's facts are handed to the client.
    takeLearned(); // before the run's knowledge is added to it
    if (m_memory)
        m_client.setLoginFacts(m_memory->login(m_job.server.trimmed(), m_port, m_job.user));
}

void FtpJobFiles::takeLearned() {
    const FtpLoginFacts& known = m_client.loginFacts();
    const QString server = m_job.server.trimmed();
    StraightUploads before = StraightUploads::No;
    if (m_memory) {
        // Read before learn, so the line below is written only when this call first reports the
        // login as straight to the memory; m_straightNoted also keeps it to once per object.
        before = m_memory->login(server, m_port, m_job.user).straight;
        m_memory->learn(server, m_port, m_job.user, known);
    }
    const StraightUploads why = known.straight;
    if (m_straightNoted || before != StraightUploads::No || why == StraightUploads::No)
        return;
    m_straightNoted = true;
    QString cause;
    switch (why) {
    case StraightUploads::HiddenNamesRefused:
        cause = QStringLiteral(" no acepta nombres de archivo que empiezan con punto");
        break;
    default:
        cause = QStringLiteral(" no deja a este usuario renombrar archivos");
        break;
    }
    ftpjoblog::say(QStringLiteral("El servidor FTP ") + server + cause +
                   QStringLiteral(": los archivos van directo a su nombre, y una transferencia cortada deja alli parte "
                                  "de un archivo con ese nombre."));
}
