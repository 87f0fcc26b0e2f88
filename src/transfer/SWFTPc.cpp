#include "SWFTPc.h"

#include "FtpErrorCode.h"
#include "FtpWindow.h"

#include "core/NotificationWindow.h"
#include "core/TratamientoErrores.h"
#include "platform/prompt/Prompter.h"
#include "platform/util/Clock.h"
#include "platform/util/ErrorLog.h"
#include "platform/util/ProgramFolder.h"
#include "platform/util/ProgramSettings.h"
#include "platform/util/ProgressThrottle.h"
#include "platform/util/RunMode.h"
#include "platform/util/RuntimeError.h"
#include "platform/util/WorkGuard.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <deque>
#include <functional>

QStringList FtpJobResult::done() const {
    QStringList names;
    for (const FtpFileOutcome& f : files)
        if (f.status == FtpFileStatus::Done)
            names << f.name;
    return names;
}

QStringList FtpJobResult::failed() const {
    QStringList names;
    for (const FtpFileOutcome& f : files)
        if (f.status == FtpFileStatus::Failed)
            names << f.name;
    return names;
}

bool FtpJobResult::ok() const {
    return connected && !aborted && !cancelled && failed().isEmpty();
}

namespace {
// The port a job's PUERTO stands for (0 when it names none that the client would take).
int jobPort(const QString& text) {
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    if (text.trimmed().isEmpty() || (ok && port == 0))
        return cFTP::defaultPort();
    return ok && port >= 1 && port <= 65535 ? port : 0;
}
} // namespace

namespace {

const QString Subiendo = QStringLiteral("||FTP Subiendo||");
const QString Descargando = QStringLiteral("||FTP Descargando||");

// The notification's place and look, the same for every step of a job.
void showNotification() {
    NotificationWindow::instance().showNotification(0, 220, 5, 6375, 2190);
}
void closeNotification() {
    NotificationWindow::instance().showNotification(1, 220, 5, 6375, 2190);
}
void notify(const QString& caption, const QString& titulo, const QString& info) {
    NotificationWindow& n = NotificationWindow::instance();
    n.setCaption(caption);
    n.setTitle(titulo);
    n.setInfo(info);
}

// A name that would leave its folder on either side.
bool leavesFolder(const QString& name) {
    return name.contains(u'/') || name.contains(u'\\') || name == u".." || name == u".";
}

// Left at the "Atencion" box.
struct JobAborted {};

// One line in KXERR.LOG at once, and on standard error when nobody watches the screen.
void logNow(const QString& message) {
    errorlog::append(errorlog::tempLogPath(),
                     errorlog::formatLine(Clock::instance().now(), QStringLiteral("- EjecutarTrabajoFTP"), message,
                                          QString(), QString()));
    if (runmode::unattended()) {
        const QByteArray out = (QStringLiteral("EM_Tavelin: ") + message + u'\n').toUtf8();
        std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stderr);
        std::fflush(stderr);
    }
}

class JobRun {
public:
    JobRun(const FtpJob& job, QString localFolder, const FtpRunOptions& options)
        : m_job(job), m_localFolder(std::move(localFolder)), m_turns(NotificationWindow::instance().showingInterval()) {
        m_client.setTimeouts(options.timeouts);
        if (FtpRunMemory* scope = FtpRunMemory::current())
            m_client.setHostAddresses(&scope->hostAddresses());
    }

    FtpJobResult run();

private:
    enum class Link { Ready, NotConnected, FolderNotEntered };

    Link connect();
    bool openConnection();
    void checkLocalFolder();
    /// The names of a list upload: the job's own, or the lines of its list file (`read` false when that could
    /// not be read).
    QStringList listLines(bool reached, bool& read);
    void uploadList();
    void uploadEveryLocalFile();
    void downloadEveryRemoteFile();
    void single();
    /// One file of a list or of "TODOS": its turn on the notification when it has one (shown, with events let
    /// run before and after it) and the job `reached` its server, then its upload.
    void uploadInTurn(const QString& name, const QString& titulo, bool listTexts, bool reached, bool last);
    /// One upload of a list or of "TODOS", with its reconnection and second attempt. A failure is shown on the
    /// notification (m_failureShown).
    void uploadWithRetry(const QString& name, const QString& titulo, bool listTexts);
    /// Shows a failed or retried upload's state; such a state is always shown.
    void notifyFailure(const QString& titulo, const QString& info);
    void record(const QString& name, bool done, bool retried = false);
    void failUnreached(const QString& name);
    /// Writes a failed file to the log.
    void logFailed(const FtpFileOutcome& f);
    /// Keeps a file's outcome; a failure is logged at once unless `log` is false.
    void add(FtpFileOutcome f, bool log = true);
    /// Keeps the outcome of an upload; one that arrived whole waits for its name (absorbSettled).
    void addUpload(FtpFileOutcome f);
    /// Takes in the uploads whose names were settled: one that did not take its name failed after all.
    void absorbSettled();
    /// Says once in the log, and once per run, that this login's files go straight to their names, and why.
    void noteRenames();
    /// Removes the hidden files that cut-off uploads of this program left in the remote folder.
    void clearLeftovers();
    /// Whether the operator asked to stop; from then on the job ends without another try.
    bool stopped();
    void cancel();
    /// A file the job no longer tries after a stop.
    void notTried(const QString& name);
    /// Counts a transfer's outcome: the second one in a row that timed out (a reconnection between them does not
    /// count as an answer) makes the server count as not answering.
    void noteTransfer(bool timedOut);
    /// The server counts as not answering from now on; `slow`: it answered, but slower than the limits allow.
    void giveUp(bool slow = false);
    /// Runs a step; a failure asks "Atencion": Retry runs it again, Ignore goes on, Abort leaves the job.
    bool attempt(const std::function<void()>& step);
    QString localPath(const QString& name) const { return m_dirDestino + name; }

    FtpJob m_job;
    QString m_localFolder;
    QString m_dirDestino;
    QString m_line; ///< the list line being worked on, for the "Atencion" text
    cFTP m_client;
    Link m_link = Link::NotConnected;
    QString m_linkError;
    bool m_linkTimedOut = false;       ///< the last connect() failed for want of an answer
    int m_stalledTransfers = 0;        ///< transfers in a row that timed out
    QString m_unansweredReason;        ///< set once the server counts as not answering
    std::deque<size_t> m_awaitingName; ///< the uploads (indexes into the files) whose names are not settled yet
    bool m_renamesNoted = false;
    /// Which files of a list or of "TODOS" are shown on the notification as they start: the first, the last, and
    /// one whenever the window's showing interval has passed. Showing each of thousands of small files (a
    /// repaint, and events let run twice) cost far more than sending them, for nothing a person could follow.
    ProgressThrottle m_turns;
    bool m_failureShown = false; ///< the file's upload showed a failure, still to be painted
    FtpJobResult m_result;
};

bool JobRun::attempt(const std::function<void()>& step) {
    for (;;) {
        try {
            step();
            return true;
        } catch (const RuntimeError& e) {
            const QString crlf = QStringLiteral("\r\n");
            const QString text = QStringLiteral("Error ") + e.description() + crlf + QStringLiteral("Archivo:") +
                                 m_job.archivo + crlf + QStringLiteral("Dest: ") + m_job.dirDestino + crlf +
                                 QStringLiteral("imagen: ") + m_line + crlf + QStringLiteral("DirWeb ") + m_job.dirWeb;
            m_result.errors << e.description();
            const int answer = msgBox(text, mb::AbortRetryIgnore, QStringLiteral("Atencion"));
            if (answer == mb::Retry)
                continue;
            if (answer == mb::Ignore)
                return false;
            throw JobAborted{};
        }
    }
}

void JobRun::logFailed(const FtpFileOutcome& f) {
    logNow(f.name + QStringLiteral(": fallo en el servidor FTP ") + m_job.server.trimmed() + QStringLiteral(": ") +
           f.error);
}

void JobRun::add(FtpFileOutcome f, bool log) {
    if (f.status == FtpFileStatus::Failed && log)
        logFailed(f);
    m_result.files.push_back(std::move(f));
}

void JobRun::addUpload(FtpFileOutcome f) {
    absorbSettled();
    const bool awaitsName = f.status == FtpFileStatus::Done && m_client.renamePending();
    add(std::move(f));
    if (awaitsName)
        m_awaitingName.push_back(m_result.files.size() - 1);
    noteRenames();
}

void JobRun::absorbSettled() {
    for (const cFTP::SettledUpload& settled : m_client.takeSettledUploads()) {
        if (m_awaitingName.empty())
            continue;
        FtpFileOutcome& f = m_result.files[m_awaitingName.front()];
        m_awaitingName.pop_front();
        if (settled.ok)
            continue;
        f.status = FtpFileStatus::Failed;
        f.error = settled.error;
        logFailed(f);
        if (settled.code == ftpcode::Cancelled)
            cancel();
    }
    noteRenames();
}

void JobRun::noteRenames() {
    const StraightUploads why = m_client.straightUploads();
    if (m_renamesNoted || why == StraightUploads::No || why == StraightUploads::Told)
        return;
    m_renamesNoted = true;
    const QString server = m_job.server.trimmed();
    if (FtpRunMemory* scope = FtpRunMemory::current()) {
        if (scope->straight(server, jobPort(m_job.port), m_job.user) != StraightUploads::No)
            return;
        scope->addStraight(server, jobPort(m_job.port), m_job.user, why);
    }
    QString cause;
    switch (why) {
    case StraightUploads::HiddenNamesRefused:
        cause = QStringLiteral(" no acepta nombres de archivo que empiezan con punto");
        break;
    default:
        cause = QStringLiteral(" no deja a este usuario renombrar archivos");
        break;
    }
    logNow(QStringLiteral("El servidor FTP ") + server + cause +
           QStringLiteral(": los archivos van directo a su nombre, y una transferencia cortada deja alli parte de un "
                          "archivo con ese nombre."));
}

void JobRun::clearLeftovers() {
    FtpRunMemory* scope = FtpRunMemory::current();
    const QString server = m_job.server.trimmed();
    const int port = jobPort(m_job.port);
    const QString folder = m_client.GetFTPDirectory();
    if (folder.isEmpty())
        return;
    if (scope && scope->clearingHeld()) {
        if (!scope->cleared(server, port, m_job.user, folder))
            scope->queueClearing(server, port, m_job.user, folder);
        return;
    }
    QStringList folders{folder};
    if (scope)
        folders << scope->takeQueued(server, port, m_job.user);
    for (const QString& f : folders) {
        if (scope && (scope->cleared(server, port, m_job.user, f) || scope->unlistable(server, port, m_job.user)))
            continue;
        QString whyNotListed;
        if (m_client.removeLeftoverUploads(f, &whyNotListed) < 0 && whyNotListed.isEmpty())
            continue; // another client writes there: a later job clears it
        if (!whyNotListed.isEmpty()) {
            // A server that lists one folder too slowly, or without end, lists the others no better.
            logNow(QStringLiteral("No se limpiaron los archivos ocultos que dejaron subidas cortadas en el servidor "
                                  "FTP ") +
                   server + QStringLiteral(": no se pudo listar la carpeta ") + f +
                   QStringLiteral("; se intentara en otra publicacion. ") + whyNotListed);
            if (scope)
                scope->addUnlistable(server, port, m_job.user);
        }
        if (scope)
            scope->addCleared(server, port, m_job.user, f);
    }
}

bool JobRun::stopped() {
    if (WorkGuard::stopRequested())
        cancel();
    return m_result.cancelled;
}

void JobRun::cancel() {
    if (m_result.cancelled)
        return;
    m_result.cancelled = true;
    const QString text = QStringLiteral("El trabajo FTP en el servidor ") + m_job.server.trimmed() +
                         QStringLiteral(" se detuvo a pedido del operador; no se enviaron los archivos siguientes.");
    m_result.errors << text;
    logNow(text);
}

void JobRun::notTried(const QString& name) {
    // The stop is logged once, not once per file.
    add({name, FtpFileStatus::Failed, QStringLiteral("No se envio: el trabajo se detuvo a pedido del operador."),
         false},
        false);
}

void JobRun::record(const QString& name, bool done, bool retried) {
    FtpFileOutcome f;
    f.name = name;
    f.status = done ? FtpFileStatus::Done : FtpFileStatus::Failed;
    f.retried = retried;
    if (!done || retried)
        f.error = m_client.GetLastErrorMessage();
    if (!done && m_link != Link::Ready && !m_linkError.isEmpty() && f.error.isEmpty())
        f.error = m_linkError;
    add(std::move(f));
}

void JobRun::failUnreached(const QString& name) {
    add({name, FtpFileStatus::Failed, m_linkError, false});
}

void JobRun::noteTransfer(bool timedOut) {
    m_stalledTransfers = timedOut ? m_stalledTransfers + 1 : 0;
    if (m_stalledTransfers >= 2)
        giveUp(m_client.lastFailureTooSlow());
}

void JobRun::giveUp(bool slow) {
    if (!m_unansweredReason.isEmpty())
        return;
    const QString server = m_job.server.trimmed();
    // A server that takes the data slower than the limits allow is slow, not silent; either way waiting for each
    // of the rest would hold the run up for nothing.
    const QString state = slow ? QStringLiteral(" recibe los archivos mas despacio que lo minimo admitido")
                               : QStringLiteral(" no responde");
    m_unansweredReason = QStringLiteral("El servidor FTP ") + server + state +
                         QStringLiteral("; el archivo no se intento. Ultimo error: ") +
                         (m_link == Link::Ready ? m_client.GetLastErrorMessage() : m_linkError);
    m_result.unanswered = true;
    m_result.tooSlow = slow;
    m_result.errors << QStringLiteral("El servidor FTP ") + server + state +
                           QStringLiteral(": el resto del trabajo fallo sin intentarse.");
    logNow(m_result.errors.last());
    if (FtpRunMemory* scope = FtpRunMemory::current())
        scope->addUnanswered(server, jobPort(m_job.port));
}

bool JobRun::openConnection() {
    if (m_client.OpenConnection(m_job.server, m_job.user, m_job.password, m_job.port))
        return true;
    m_linkError = m_client.GetLastErrorMessage();
    m_result.errors << m_linkError;
    if (m_client.lastErrorCode() == ftpcode::Cancelled) {
        cancel();
        return false;
    }
    // A fallback server is used only when someone set one: the shop's login goes nowhere else by itself.
    const QString fallback = ProgramSettings::instance().value(QStringLiteral("FtpServidorAlternativo")).trimmed();
    if (fallback.isEmpty() || fallback.compare(m_job.server.trimmed(), Qt::CaseInsensitive) == 0)
        return false;
    errorlog::append(errorlog::tempLogPath(),
                     errorlog::formatLine(Clock::instance().now(), QStringLiteral("- EjecutarTrabajoFTP"),
                                          QStringLiteral("El servidor FTP ") + m_job.server.trimmed() +
                                              QStringLiteral(" rechazo la conexion; el trabajo sigue con el servidor "
                                                             "alternativo ") +
                                              fallback,
                                          QString(), QString()));
    m_job.server = fallback;
    if (m_client.OpenConnection(m_job.server, m_job.user, m_job.password, m_job.port))
        return true;
    m_linkError = m_client.GetLastErrorMessage();
    m_result.errors << m_linkError;
    return false;
}

void JobRun::checkLocalFolder() {
    if (m_dirDestino.isEmpty() || QFileInfo(m_dirDestino).isDir())
        return;
    // Only the last level is made, with ordinary rights.
    if (!QDir().mkdir(m_dirDestino))
        throw RuntimeError(75, QStringLiteral("Path/File access error: ") + m_dirDestino);
}

JobRun::Link JobRun::connect() {
    m_linkTimedOut = false;
    if (!openConnection()) {
        m_linkTimedOut = m_client.lastErrorCode() == ftpcode::Timeout;
        return Link::NotConnected;
    }
    QString dirWeb = m_job.dirWeb.trimmed();
    if (dirWeb.isEmpty())
        dirWeb = QStringLiteral("/");
    else if (!dirWeb.startsWith(u'/'))
        dirWeb = u'/' + dirWeb;
    m_job.dirWeb = dirWeb;
    const FtpRunMemory* scope = FtpRunMemory::current();
    if (scope && scope->straight(m_job.server.trimmed(), jobPort(m_job.port), m_job.user) != StraightUploads::No)
        m_client.goStraight(); // told once already in this run
    m_client.FtpCreaArbolDirectorios(dirWeb);
    if (!m_client.SetFTPDirectory(dirWeb)) {
        // Files would land in whatever folder is current: nothing is sent instead.
        m_linkError = m_client.GetLastErrorMessage();
        m_linkTimedOut = m_client.lastErrorCode() == ftpcode::Timeout;
        m_result.errors << m_linkError;
        if (m_client.lastErrorCode() == ftpcode::Cancelled)
            cancel();
        return Link::FolderNotEntered;
    }
    attempt([this] { checkLocalFolder(); });
    return Link::Ready;
}

void JobRun::uploadWithRetry(const QString& name, const QString& titulo, bool listTexts) {
    const QString failTitle = listTexts ? titulo : QStringLiteral("Subiendo ");
    if (leavesFolder(name)) {
        add({name, FtpFileStatus::Failed, QStringLiteral("El nombre sale de su carpeta y no se envio: ") + name,
             false});
        if (m_result.connected)
            notifyFailure(titulo, QStringLiteral("** FALLO  ") + name);
        return;
    }
    if (stopped()) {
        notTried(name);
        return;
    }
    if (!m_result.connected) {
        failUnreached(name);
        return;
    }
    if (!m_unansweredReason.isEmpty()) {
        // Another wait would only hold the run up: the server had two chances.
        add({name, FtpFileStatus::Failed, m_unansweredReason, false});
        notifyFailure(failTitle, QStringLiteral("** FALLO  ") + name);
        return;
    }
    // After a lost connection every later file still gets its try and its reconnection: the server may be
    // back. Without the remote folder, or with a connection the client gave up, a file goes straight to the
    // reconnection.
    const bool usable = m_link == Link::Ready && m_client.isConnected();
    if (usable && m_client.FTPUploadFile(localPath(name), name)) {
        noteTransfer(false);
        addUpload({name, FtpFileStatus::Done, QString(), false});
        return;
    }
    const QString firstError = usable ? m_client.GetLastErrorMessage() : m_linkError;
    if (usable)
        noteTransfer(m_client.lastErrorCode() == ftpcode::Timeout);
    notify(Subiendo, failTitle, QStringLiteral("** FALLO  ") + name);
    if ((usable && m_client.lastErrorCode() == ftpcode::Cancelled) || stopped()) {
        // Stopped by the operator: neither a reconnection nor a second try.
        cancel();
        showNotification();
        m_failureShown = true;
        addUpload({name, FtpFileStatus::Failed, firstError, false});
        return;
    }
    bool done = false;
    bool retried = false;
    if (m_unansweredReason.isEmpty()) {
        m_link = connect();
        if (m_link != Link::Ready && m_linkTimedOut)
            giveUp(); // no greeting, or no answer inside it
        if (m_link == Link::Ready) {
            retried = true;
            if (listTexts)
                notify(Subiendo, titulo, QStringLiteral("** REINTENTANDO  ") + name);
            done = m_client.FTPUploadFile(localPath(name), name);
            noteTransfer(!done && m_client.lastErrorCode() == ftpcode::Timeout);
            if (!done && m_client.lastErrorCode() == ftpcode::Cancelled)
                cancel();
            if (done && listTexts)
                notify(Subiendo, titulo, QStringLiteral("** OK  ") + name);
            if (!done && listTexts)
                notify(Subiendo, titulo, QStringLiteral("** FALLO  ") + name);
        }
    }
    showNotification();
    m_failureShown = true;
    FtpFileOutcome f;
    f.name = name;
    f.status = done ? FtpFileStatus::Done : FtpFileStatus::Failed;
    f.retried = retried;
    if (done)
        f.error = firstError;
    else if (retried)
        f.error = m_client.GetLastErrorMessage();
    else
        f.error = m_link == Link::Ready ? firstError : m_linkError; // no reconnection, or a failed one
    addUpload(std::move(f));
}

QStringList JobRun::listLines(bool reached, bool& read) {
    read = true;
    if (m_job.files)
        return *m_job.files;
    const QString path = paths::findCaseBlind(QDir::cleanPath(m_localFolder), m_job.archivo.trimmed());
    QString text;
    if (!reached) {
        // Nothing can be sent: the list only names the files that failed.
        read = paths::readTextFile(path, &text);
    } else {
        read = attempt([&] {
            if (!paths::readTextFile(path, &text))
                throw RuntimeError(errnum::FileNotFound, QStringLiteral("No se encontro el archivo: ") + path);
        });
    }
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the line break that ends the last line starts no line of its own
    return lines;
}

void JobRun::uploadList() {
    const bool reached = m_link == Link::Ready;
    bool read = false;
    const QStringList lines = listLines(reached, read);
    if (!read)
        return;
    const qsizetype n = lines.size();
    QStringList names;  // by line, empty where the line is
    qsizetype last = 0; // the line of the last name
    for (qsizetype i = 1; i <= n; ++i) {
        QString line = lines[i - 1];
        if (line.endsWith(u'\r'))
            line.chop(1);
        names << line.trimmed();
        if (!names.last().isEmpty())
            last = i;
    }
    for (qsizetype i = 1; i <= n; ++i) {
        const QString& line = names[i - 1];
        if (line.isEmpty())
            continue;
        m_line = line;
        uploadInTurn(line, QStringLiteral("Subiendo %1 de %2").arg(i).arg(n), true, reached, i == last);
    }
}

void JobRun::uploadInTurn(const QString& name, const QString& titulo, bool listTexts, bool reached, bool last) {
    const bool turn = reached && !stopped() && m_turns.due(last);
    if (turn) {
        notify(Subiendo, titulo, QStringLiteral("Subiendo ") + name);
        showNotification();
        WorkGuard::processEvents();
    }
    m_failureShown = false;
    // Each file takes its name while the next one travels; the last one takes it at once, with no second connection.
    m_client.setRenameBehind(!last);
    uploadWithRetry(name, titulo, listTexts);
    if (reached && (turn || m_failureShown))
        WorkGuard::processEvents();
}

void JobRun::notifyFailure(const QString& titulo, const QString& info) {
    notify(Subiendo, titulo, info);
    showNotification();
    m_failureShown = true;
}

void JobRun::uploadEveryLocalFile() {
    const QStringList names = QDir(m_dirDestino.isEmpty() ? QStringLiteral(".") : m_dirDestino)
                                  .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (qsizetype i = 0; i < names.size(); ++i)
        uploadInTurn(names[i], QStringLiteral("Subiendo Información"), false, m_result.connected,
                     i + 1 == names.size());
}

void JobRun::downloadEveryRemoteFile() {
    if (m_link != Link::Ready)
        return;
    m_client.GetDirectoryListing(QStringLiteral("*.*"));
    const cDirList& list = m_client.Directory();
    for (const cDirItem& item : list) {
        if (item.Directory)
            continue;
        const QString name = item.Filename.trimmed();
        if (leavesFolder(name)) {
            add({name, FtpFileStatus::Failed, QStringLiteral("El nombre sale de su carpeta y no se descargo: ") + name,
                 false});
            continue;
        }
        if (stopped()) {
            notTried(name);
            continue;
        }
        record(name, m_client.FTPDownloadFile(localPath(name), name));
        if (m_client.lastErrorCode() == ftpcode::Cancelled)
            cancel();
    }
}

void JobRun::single() {
    const QString name = m_job.archivo;
    const bool download = m_job.download.compare(u"SI", Qt::CaseInsensitive) == 0;
    const bool upload = m_job.download.compare(u"NO", Qt::CaseInsensitive) == 0;
    const bool remove = m_job.download.compare(u"BORRAR", Qt::CaseInsensitive) == 0;
    if (!download && !upload && !remove)
        return;
    if (stopped()) {
        notTried(name);
        return;
    }
    if (m_link != Link::Ready) {
        failUnreached(name);
        return;
    }
    if (download) {
        notify(Descargando, QStringLiteral("Descargando Información"), QStringLiteral("Descargando ") + name);
        showNotification();
        record(name, m_client.FTPDownloadFile(localPath(name), name));
    } else if (upload) {
        notify(Subiendo, QStringLiteral("Subiendo Información"), QStringLiteral("Subiendo ") + name);
        showNotification();
        const bool sent = m_client.FTPUploadFile(localPath(name), name);
        addUpload({name, sent ? FtpFileStatus::Done : FtpFileStatus::Failed,
                   sent ? QString() : m_client.GetLastErrorMessage(), false});
    } else {
        record(name, m_client.DeleteFTPFile(name));
    }
}

FtpJobResult JobRun::run() {
    if (m_localFolder.isEmpty())
        m_localFolder = paths::programFolderWithSlash();
    m_localFolder = paths::toUnixPath(m_localFolder);
    if (!m_localFolder.endsWith(u'/'))
        m_localFolder += u'/';
    m_dirDestino = paths::toUnixPath(m_job.dirDestino);

    m_client.OcultarMsg = true;
    m_client.pProxyName = Variant(m_job.proxy);
    m_client.pProxyPass = Variant(m_job.proxyPass);
    m_client.SetModePassive();
    m_client.SetTransferBinary();
    try {
        const FtpRunMemory* scope = FtpRunMemory::current();
        if (scope && scope->unanswered(m_job.server, jobPort(m_job.port))) {
            m_linkError = QStringLiteral("El servidor FTP ") + m_job.server.trimmed() +
                          QStringLiteral(" no respondio antes en esta publicacion; no se intento nada.");
            m_result.errors << m_linkError;
            m_result.unanswered = true;
            m_link = Link::NotConnected;
        } else {
            m_link = connect();
            if (m_link != Link::Ready && m_linkTimedOut)
                giveUp();
        }
        m_result.connected = m_link == Link::Ready;
        const QString archivo = m_job.archivo.trimmed();
        const bool every = archivo.compare(u"TODOS", Qt::CaseInsensitive) == 0;
        const bool uploads = m_job.files || archivo.compare(QLatin1String(FtpListFileName), Qt::CaseInsensitive) == 0 ||
                             m_job.download.compare(u"NO", Qt::CaseInsensitive) == 0 ||
                             (every && m_job.download.compare(u"SI", Qt::CaseInsensitive) != 0);
        if (m_result.connected && uploads)
            clearLeftovers();
        if (m_job.files) {
            uploadList();
        } else if (every) {
            if (m_job.download.compare(u"SI", Qt::CaseInsensitive) == 0)
                downloadEveryRemoteFile();
            else
                uploadEveryLocalFile();
        } else if (archivo.compare(QLatin1String(FtpListFileName), Qt::CaseInsensitive) == 0) {
            uploadList();
        } else {
            single();
        }
    } catch (const JobAborted&) {
        // Left at once: the notification stays where it is and the FTP window stays open.
        m_result.aborted = true;
        m_client.finishUploads();
        absorbSettled();
        return std::move(m_result);
    }
    // The last file takes its name before the job says what arrived.
    m_client.finishUploads();
    absorbSettled();
    closeNotification();
    FtpWindow::instance().closeWindow();
    return std::move(m_result);
}

} // namespace

FtpJobResult EjecutarTrabajoFTP(const QString& job, const QString& localFolder, const FtpRunOptions& options) {
    if (job.trimmed().isEmpty()) {
        FtpWindow::instance().showWindow();
        return {};
    }
    return EjecutarTrabajoFTP(FtpJob::parse(job), localFolder, options);
}

FtpJobResult EjecutarTrabajoFTP(const FtpJob& job, const QString& localFolder, const FtpRunOptions& options) {
    JobRun run(job, localFolder, options);
    return run.run();
}
