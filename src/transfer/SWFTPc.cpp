#include "SWFTPc.h"

#include "FtpErrorCode.h"
#include "FtpJobConnection.h"
#include "FtpJobFiles.h"
#include "FtpJobLog.h"
#include "FtpJobNotice.h"
#include "FtpJobPatience.h"
#include "FtpLeftoverClearing.h"
#include "FtpWindow.h"

#include "platform/prompt/Prompter.h"
#include "platform/util/ProgramFolder.h"
#include "platform/util/ProgramSettings.h"
#include "platform/util/RuntimeError.h"
#include "platform/util/WorkGuard.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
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

// A name that would leave its folder on either side.
bool leavesFolder(const QString& name) {
    return name.contains(u'/') || name.contains(u'\\') || name == u".." || name == u".";
}

// Left at the "Atencion" box.
struct JobAborted {};

/// The rules as the job starts: what the caller gave, the rest from the run in force and the settings.
FtpRunOptions rulesAtStart(const FtpRunOptions& given) {
    FtpRunOptions rules = given;
    if (!rules.memory)
        rules.memory = FtpRunMemory::current();
    if (!rules.fallbackServer)
        rules.fallbackServer = ProgramSettings::instance().value(QStringLiteral("FtpServidorAlternativo")).trimmed();
    return rules;
}

/// One job, from its connection to its last file: which files it sends, fetches or deletes, and in what order, with
/// the reconnection and second try of a failed upload. The rest is done by its parts: the connection
/// (FtpJobConnection), giving a server up (FtpJobPatience), the notification (FtpJobNotice), the files and their
/// renames (FtpJobFiles) and the clean-up of the remote folder (FtpLeftoverClearing), each with the run's rules the job
/// was given. A stop is read from its one carrier, WorkGuard::stopRequested.
class JobRun {
public:
    /// `options`: the rules complete (rulesAtStart).
    JobRun(const FtpJob& job, QString localFolder, const FtpRunOptions& options)
        : m_job(job), m_localFolder(std::move(localFolder)), m_port(jobPort(job.port)),
          m_connection(m_client, m_job, m_port, options.memory, options.fallbackServer.value_or(QString()),
                       m_result.errors, m_notice),
          m_patience(options.memory, m_port),
          m_files(m_client, m_job, m_port, options.memory, m_result.files, m_connection),
          m_clearing(options.memory, options.memory && options.memory->clearingHeld()) {
        m_client.setTimeouts(options.timeouts);
        m_client.setHostAddresses(options.memory ? &options.memory->hostAddresses() : nullptr);
    }

    FtpJobResult run();

private:
    /// Logs in (again) and enters the remote folder; a connection that got no answer gives the server up.
    void connect();
    void checkLocalFolder();
    /// The names of a list upload: the job's own, or the lines of its list file (`read` false when that could not
    /// be read).
    QStringList listLines(bool reached, bool& read);
    void uploadList();
    void uploadEveryLocalFile();
    void downloadEveryRemoteFile();
    void single();
    /// One file of a list or of "TODOS": its turn on the notification when the job `reached` its server, then its
    /// upload.
    void uploadInTurn(const QString& name, const QString& titulo, bool listTexts, bool reached, bool last);
    /// One upload of a list or of "TODOS", with its reconnection and second attempt.
    void uploadWithRetry(const QString& name, const QString& titulo, bool listTexts);
    enum class Try { Ended, Stopped };
    /// The reconnection and second attempt of the failed upload `f`, after the pause where it was refused with an
    /// answer that may pass (`refusal`; `afterPause`: it came after the pause). Stopped: the operator stopped it
    /// (`f.retried`: on its second attempt); else `f` says how it ended.
    Try secondTry(FtpFileOutcome& f, const QString& titulo, bool listTexts,
                  const std::optional<FtpJobConnection::Refusal>& refusal, bool& afterPause);
    /// The second attempts of the files whose names were refused for the moment where their renames were settled.
    void retryRefusedNames();
    /// A transfer ended; `timedOut`: for want of an answer in time, or slower than its limits.
    void transferEnded(bool timedOut);
    /// The server was given up: the job says so in its result.
    void givenUp();
    /// The last failure, of the transfer or of the connection.
    QString lastError() const;
    /// Why a file the job could not take to its server failed.
    QString whyUnreached() const { return m_unreached.isEmpty() ? m_connection.error() : m_unreached; }
    void record(const QString& name, bool done);
    /// Takes in the settled renames; a failure among them may be the stop's doing.
    void settle();
    /// Whether the operator asked to stop; from then on the job ends without another try.
    bool stopped();
    /// A file the job no longer tries after a stop.
    void notTried(const QString& name);
    /// The client's last operation ended because the operator asked to stop.
    bool stoppedByOperator() const;
    /// Runs a step; a failure asks "Atencion": Retry runs it again, Ignore goes on, Abort leaves the job.
    bool attempt(const std::function<void()>& step);
    QString localPath(const QString& name) const { return m_dirDestino + name; }

    FtpJob m_job;
    QString m_localFolder;
    const int m_port;
    QString m_dirDestino;
    QString m_line; ///< the list line being worked on, for the "Atencion" text
    cFTP m_client;
    FtpJobResult m_result;
    FtpJobConnection m_connection;
    FtpJobPatience m_patience;
    FtpJobFiles m_files;
    FtpLeftoverClearing m_clearing;
    FtpJobNotice m_notice;
    QString m_unreached; ///< why nothing was tried, when the job did not even connect
    /// How each file's turn was shown, for a second attempt that comes after the next file's.
    struct Turn {
        QString titulo;
        bool listTexts = false;
    };
    QHash<QString, Turn> m_turns;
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

bool JobRun::stopped() {
    if (WorkGuard::stopRequested() && !m_result.cancelled) {
        m_result.cancelled = true;
        const QString text =
            QStringLiteral("El trabajo FTP en el servidor ") + m_job.server.trimmed() +
            QStringLiteral(" se detuvo a pedido del operador; no se enviaron los archivos siguientes.");
        m_result.errors << text;
        ftpjoblog::say(text);
    }
    return m_result.cancelled;
}

void JobRun::notTried(const QString& name) {
    // The stop is logged once, not once per file.
    m_files.add({name, FtpFileStatus::Failed,
                 QStringLiteral("No se envio: el trabajo se detuvo a pedido del operador."), false},
                false);
}

bool JobRun::stoppedByOperator() const {
    return m_result.cancelled && m_client.lastErrorCode() == ftpcode::Cancelled;
}

void JobRun::record(const QString& name, bool done) {
    if (!done && stoppedByOperator()) {
        m_files.addStopped(name, false);
        return;
    }
    m_files.add({name, done ? FtpFileStatus::Done : FtpFileStatus::Failed,
                 done ? QString() : m_client.GetLastErrorMessage(), false});
}

void JobRun::settle() {
    const size_t failedBefore = m_result.failed().size();
    m_files.absorbSettled();
    if (size_t(m_result.failed().size()) > failedBefore)
        stopped();
}

QString JobRun::lastError() const {
    return m_connection.state() == FtpJobConnection::State::Ready ? m_client.lastFailure() : m_connection.error();
}

void JobRun::givenUp() {
    m_result.unanswered = true;
    m_result.tooSlow = m_patience.tooSlow();
    m_result.errors << m_patience.line();
}

void JobRun::transferEnded(bool timedOut) {
    if (m_patience.transferEnded(m_job.server, timedOut, m_client.lastFailureTooSlow(), lastError()))
        givenUp();
}

void JobRun::checkLocalFolder() {
    if (m_dirDestino.isEmpty() || QFileInfo(m_dirDestino).isDir())
        return;
    // Only the last level is made, with ordinary rights.
    if (!QDir().mkdir(m_dirDestino))
        throw RuntimeError(75, QStringLiteral("Path/File access error: ") + m_dirDestino);
}

void JobRun::connect() {
    if (m_connection.connect() == FtpJobConnection::State::Ready) {
        m_files.loggedIn();
        attempt([this] { checkLocalFolder(); });
        return;
    }
    if (stopped())
        return;
    if (m_connection.timedOut() && !m_patience.givenUp()) {
        // No greeting, or no answer inside it.
        m_patience.unanswered(m_job.server, m_connection.error());
        givenUp();
    }
}

void JobRun::uploadWithRetry(const QString& name, const QString& titulo, bool listTexts) {
    const QString failTitle = listTexts ? titulo : QStringLiteral("Subiendo ");
    if (leavesFolder(name)) {
        m_files.add({name, FtpFileStatus::Failed, QStringLiteral("El nombre sale de su carpeta y no se envio: ") + name,
                     false});
        if (m_result.connected)
            m_notice.failure(titulo, name, true);
        return;
    }
    if (stopped()) {
        notTried(name);
        return;
    }
    if (!m_result.connected) {
        m_files.add({name, FtpFileStatus::Failed, whyUnreached(), false});
        return;
    }
    if (m_patience.givenUp()) {
        // Another wait would only hold the run up: the server had two chances.
        m_files.add({name, FtpFileStatus::Failed, m_patience.reason(), false});
        m_notice.failure(failTitle, name, true);
        return;
    }
    // After a lost connection every later file still gets its try and its reconnection: the server may be
    // back. Without the remote folder, or with a connection the client gave up, a file goes straight to the
    // reconnection.
    const bool usable = m_connection.usable();
    if (usable && m_client.FTPUploadFile(localPath(name), name)) {
        transferEnded(false);
        m_files.addUpload({name, FtpFileStatus::Done, QString(), false});
        return;
    }
    FtpFileOutcome f{name, FtpFileStatus::Failed, lastError(), false};
    const std::optional<FtpJobConnection::Refusal> refusal =
        usable ? m_connection.passingRefusal() : std::optional<FtpJobConnection::Refusal>();
    if (usable)
        transferEnded(m_client.lastErrorCode() == ftpcode::Timeout);
    if (stopped()) {
        // Stopped by the operator: neither a reconnection nor a second try, and no failure of the server.
        if (usable && stoppedByOperator()) {
            m_files.addStopped(name, false);
            return;
        }
        m_notice.failure(failTitle, name, true);
        m_files.addUpload(std::move(f));
        return;
    }
    bool afterPause = false;
    if (secondTry(f, titulo, listTexts, refusal, afterPause) == Try::Stopped)
        m_files.addStopped(name, f.retried);
    else
        m_files.addUpload(std::move(f), afterPause);
}

JobRun::Try JobRun::secondTry(FtpFileOutcome& f, const QString& titulo, bool listTexts,
                              const std::optional<FtpJobConnection::Refusal>& refusal, bool& afterPause) {
    const QString failTitle = listTexts ? titulo : QStringLiteral("Subiendo ");
    m_notice.failure(failTitle, f.name, false);
    afterPause = false;
    if (!m_patience.givenUp()) {
        // A refusal that may pass (a 4xx: busy, try later; a 550, which a Windows host gives while another process
        // holds the file) waits the pause first.
        if (refusal) {
            const FtpJobConnection::Pause pause = m_connection.pauseBeforeRetry(failTitle, f.name, *refusal);
            if (pause == FtpJobConnection::Pause::Stopped) {
                stopped();
                return Try::Stopped;
            }
            afterPause = pause == FtpJobConnection::Pause::Taken;
        }
        connect();
        if (m_connection.state() != FtpJobConnection::State::Ready) {
            f.error = m_connection.error(); // a failed reconnection
        } else {
            f.retried = true;
            if (listTexts)
                m_notice.retrying(titulo, f.name);
            const bool done = m_client.FTPUploadFile(localPath(f.name), f.name);
            transferEnded(!done && m_client.lastErrorCode() == ftpcode::Timeout);
            if (!done && stopped() && stoppedByOperator())
                return Try::Stopped;
            if (!done && afterPause) {
                if (const std::optional<FtpJobConnection::Refusal> again = m_connection.passingRefusal())
                    m_connection.refusedAgainAfterPause(again->reply);
            }
            if (listTexts)
                m_notice.retried(titulo, f.name, done);
            f.status = done ? FtpFileStatus::Done : FtpFileStatus::Failed;
            if (!done)
                f.error = m_client.lastFailure(); // done: the first failure stays told
        }
    }
    m_notice.show();
    return Try::Ended;
}

void JobRun::retryRefusedNames() {
    while (const std::optional<FtpJobFiles::RefusedName> refused = m_files.takeRefusedName()) {
        FtpFileOutcome f = m_result.files[refused->index];
        if (stopped()) {
            m_files.endAt(refused->index, std::move(f)); // refused before the stop: the server's failure
            continue;
        }
        // The file after it takes its name first: a reconnection would drop that rename.
        m_client.finishUploads();
        settle();
        const Turn turn = m_turns.value(f.name);
        m_client.setRenameBehind(false);
        const FtpJobConnection::Refusal refusal{refused->reply, f.error};
        bool afterPause = false;
        if (secondTry(f, turn.titulo, turn.listTexts, refusal, afterPause) == Try::Stopped)
            m_files.stopAt(refused->index, f.retried);
        else
            m_files.endAt(refused->index, std::move(f));
    }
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
    const bool reached = m_connection.state() == FtpJobConnection::State::Ready;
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
    m_notice.starts(titulo, name, last, reached && !stopped());
    m_turns.insert(name, {titulo, listTexts});
    // Each file takes its name while the next one travels; the last one takes it at once, with no second connection.
    m_client.setRenameBehind(!last);
    uploadWithRetry(name, titulo, listTexts);
    retryRefusedNames();
    if (reached)
        m_notice.ends();
}

void JobRun::uploadEveryLocalFile() {
    const QStringList names = QDir(m_dirDestino.isEmpty() ? QStringLiteral(".") : m_dirDestino)
                                  .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (qsizetype i = 0; i < names.size(); ++i)
        uploadInTurn(names[i], QStringLiteral("Subiendo Información"), false, m_result.connected,
                     i + 1 == names.size());
}

void JobRun::downloadEveryRemoteFile() {
    if (m_connection.state() != FtpJobConnection::State::Ready)
        return;
    m_client.GetDirectoryListing(QStringLiteral("*.*"));
    const cDirList& list = m_client.Directory();
    for (const cDirItem& item : list) {
        if (item.Directory)
            continue;
        const QString name = item.Filename.trimmed();
        if (leavesFolder(name)) {
            m_files.add({name, FtpFileStatus::Failed,
                         QStringLiteral("El nombre sale de su carpeta y no se descargo: ") + name, false});
            continue;
        }
        if (stopped()) {
            notTried(name);
            continue;
        }
        const bool done = m_client.FTPDownloadFile(localPath(name), name);
        if (!done)
            stopped();
        record(name, done);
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
    if (m_connection.state() != FtpJobConnection::State::Ready) {
        m_files.add({name, FtpFileStatus::Failed, whyUnreached(), false});
        return;
    }
    if (download) {
        m_notice.single(true, name);
        const bool done = m_client.FTPDownloadFile(localPath(name), name);
        if (!done)
            stopped();
        record(name, done);
    } else if (upload) {
        m_notice.single(false, name);
        const bool sent = m_client.FTPUploadFile(localPath(name), name);
        if (!sent && stopped() && stoppedByOperator())
            m_files.addStopped(name, false);
        else
            m_files.addUpload({name, sent ? FtpFileStatus::Done : FtpFileStatus::Failed,
                               sent ? QString() : m_client.lastFailure(), false});
    } else {
        record(name, m_client.DeleteFTPFile(name));
    }
}

FtpJobResult JobRun::run() {
    // The program folder is taken as it is: a "\" in its name is part of the name.
    m_localFolder = m_localFolder.isEmpty() ? paths::programFolderWithSlash() : paths::toUnixPath(m_localFolder);
    if (!m_localFolder.endsWith(u'/'))
        m_localFolder += u'/';
    m_dirDestino = m_job.dirDestino;

    m_client.OcultarMsg = true;
    m_client.pProxyName = Variant(m_job.proxy);
    m_client.pProxyPass = Variant(m_job.proxyPass);
    m_client.SetModePassive();
    m_client.SetTransferBinary();
    try {
        if (m_patience.givenUpBefore(m_job.server)) {
            m_unreached = QStringLiteral("El servidor FTP ") + m_job.server.trimmed() +
                          QStringLiteral(" no respondio antes en esta publicacion; no se intento nada.");
            m_result.errors << m_unreached;
            m_result.unanswered = true;
        } else {
            connect();
        }
        m_result.connected = m_connection.state() == FtpJobConnection::State::Ready;
        const QString archivo = m_job.archivo.trimmed();
        const bool every = archivo.compare(u"TODOS", Qt::CaseInsensitive) == 0;
        const bool uploads = m_job.files || archivo.compare(QLatin1String(FtpListFileName), Qt::CaseInsensitive) == 0 ||
                             m_job.download.compare(u"NO", Qt::CaseInsensitive) == 0 ||
                             (every && m_job.download.compare(u"SI", Qt::CaseInsensitive) != 0);
        if (m_result.connected && uploads)
            m_clearing.clear(m_client, m_job, m_port);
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
        settle();
        while (const std::optional<FtpJobFiles::RefusedName> refused = m_files.takeRefusedName())
            m_files.endAt(refused->index, m_result.files[refused->index]);
        return std::move(m_result);
    }
    // The last file takes its name before the job says what arrived.
    m_client.finishUploads();
    settle();
    retryRefusedNames();
    m_notice.close();
    FtpWindow::instance().closeWindow();
    return std::move(m_result);
}

} // namespace

FtpJobResult EjecutarTrabajoFTP(const QString& job, const QString& localFolder, const FtpRunOptions& options) {
    if (job.trimmed().isEmpty()) {
        FtpWindow::instance().showWindow();
        return {};
    }
    // A job string may name its local folder with Windows separators; a job given as its values holds a path of
    // this system, which may hold a "\" in a name.
    FtpJob parsed = FtpJob::parse(job);
    parsed.dirDestino = paths::toUnixPath(parsed.dirDestino);
    return EjecutarTrabajoFTP(parsed, localFolder, options);
}

FtpJobResult EjecutarTrabajoFTP(const FtpJob& job, const QString& localFolder, const FtpRunOptions& options) {
    JobRun run(job, localFolder, rulesAtStart(options));
    return run.run();
}

void clearHeldBackFolders(const FtpRunOptions& options) {
    const FtpRunOptions rules = rulesAtStart(options);
    if (!rules.memory || rules.memory->clearingHeld())
        return;
    for (const FtpJob& job : rules.memory->clearingsLeft()) {
        if (WorkGuard::stopRequested())
            return;
        EjecutarTrabajoFTP(job, QString(), rules);
    }
}
