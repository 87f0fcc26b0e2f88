/*
 * Clears remote folders of left-over hidden uploads for one job, reading and updating the run's
 * memory. While clean-ups are held it only queues the job's folder; otherwise it clears that
 * folder plus any queued for the same login, skipping folders already cleared and logins whose
 * server could not list.
 */
#include "FtpLeftoverClearing.h"

#include "FtpJobLog.h"
#include "FtpRunMemory.h"
#include "cFTP.h"

FtpLeftoverClearing::FtpLeftoverClearing(FtpRunMemory* memory, bool held) : m_memory(memory), m_held(held) {}

void FtpLeftoverClearing::clear(cFTP& client, const FtpJob& job, int port) {
    const QString server = job.server.trimmed();
    const QString folder = client.GetFTPDirectory();
    // With no current folder reported, there is nothing to clear or to queue.
    if (folder.isEmpty())
        return;
    // Held back: the folder is queued unless already cleared, and the server is not touched at
    // all.
    if (m_memory && m_held) {
        if (!m_memory->cleared(server, port, job.user, folder))
            m_memory->queueClearing(job, port, folder);
        return;
    }
    QStringList folders{folder};
    if (m_memory)
        folders << m_memory->takeQueued(server, port, job.user);
    for (const QString& f : folders) {
        if (m_memory && (m_memory->cleared(server, port, job.user, f) || m_memory->unlistable(server, port, job.user)))
            continue;
        QString whyNotListed;
        // The folder is left unmarked here, so a later job of the run may try it again.
        if (client.removeLeftoverUploads(f, &whyNotListed) < 0 && whyNotListed.isEmpty())
            continue; // another client writes there: a later job clears it
        if (!whyNotListed.isEmpty()) {
            // A server that lists one folder too slowly, or without end, lists the others no better.
            ftpjoblog::say(QStringLiteral("No se limpiaron los archivos ocultos que dejaron subidas cortadas en el "
                                          "servidor FTP ") +
                           server + QStringLiteral(": no se pudo listar la carpeta ") + f +
                           QStringLiteral("; se intentara en otra publicacion. ") + whyNotListed);
            if (m_memory)
                m_memory->addUnlistable(server, port, job.user);
        }
        // Reached after a clean-up and after a listing failure alike: either way the folder is not
        // tried again this run.
        if (m_memory)
            m_memory->addCleared(server, port, job.user, f);
    }
}
