#include "SWFTPc.h"

#include "FtpWindow.h"

#include "core/NotificationWindow.h"
#include "core/TratamientoErrores.h"
#include "platform/prompt/Prompter.h"
#include "platform/util/Clock.h"
#include "platform/util/ErrorLog.h"
#include "platform/util/ProgramFolder.h"
#include "platform/util/ProgramSettings.h"
#include "platform/util/RuntimeError.h"
#include "platform/util/WorkGuard.h"

#include <QDir>
#include <QFileInfo>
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
    return connected && !aborted && failed().isEmpty();
}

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

class JobRun {
public:
    JobRun(const FtpJob& job, QString localFolder, const FtpRunOptions& options)
        : m_job(job), m_localFolder(std::move(localFolder)) {
        m_client.setTimeouts(options.timeouts);
    }

    FtpJobResult run();

private:
    enum class Link { Ready, NotConnected, FolderNotEntered };

    Link connect();
    bool openConnection();
    void checkLocalFolder();
    void uploadList();
    void uploadEveryLocalFile();
    void downloadEveryRemoteFile();
    void single();
    /// One upload of a list or of "TODOS", with its reconnection and second attempt.
    void uploadWithRetry(const QString& name, const QString& titulo, bool listTexts);
    void record(const QString& name, bool done, bool retried = false);
    void failUnreached(const QString& name);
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

void JobRun::record(const QString& name, bool done, bool retried) {
    FtpFileOutcome f;
    f.name = name;
    f.status = done ? FtpFileStatus::Done : FtpFileStatus::Failed;
    f.retried = retried;
    if (!done || retried)
        f.error = m_client.GetLastErrorMessage();
    if (!done && m_link != Link::Ready && !m_linkError.isEmpty() && f.error.isEmpty())
        f.error = m_linkError;
    m_result.files.push_back(std::move(f));
}

void JobRun::failUnreached(const QString& name) {
    FtpFileOutcome f;
    f.name = name;
    f.status = FtpFileStatus::Failed;
    f.error = m_linkError;
    m_result.files.push_back(std::move(f));
}

bool JobRun::openConnection() {
    if (m_client.OpenConnection(m_job.server, m_job.user, m_job.password, m_job.port))
        return true;
    m_linkError = m_client.GetLastErrorMessage();
    m_result.errors << m_linkError;
    // A fallback server is used only when someone set one: the shop's login goes nowhere else by itself.
    const QString fallback = ProgramSettings::instance().value(QStringLiteral("FtpServidorAlternativo")).trimmed();
    if (fallback.isEmpty() || fallback.compare(m_job.server.trimmed(), Qt::CaseInsensitive) == 0)
        return false;
    errorlog::append(errorlog::tempLogPath(),
                     errorlog::formatLine(Clock::instance().now(), QStringLiteral("- EjecutarTrabajoFTP"),
                                          QStringLiteral("The FTP server ") + m_job.server.trimmed() +
                                              QStringLiteral(" refused the connection; the job goes on with the "
                                                             "fallback server ") +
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
    if (!openConnection())
        return Link::NotConnected;
    QString dirWeb = m_job.dirWeb.trimmed();
    if (dirWeb.isEmpty())
        dirWeb = QStringLiteral("/");
    else if (!dirWeb.startsWith(u'/'))
        dirWeb = u'/' + dirWeb;
    m_job.dirWeb = dirWeb;
    m_client.FtpCreaArbolDirectorios(dirWeb);
    if (!m_client.SetFTPDirectory(dirWeb)) {
        // Files would land in whatever folder is current: nothing is sent instead.
        m_linkError = m_client.GetLastErrorMessage();
        m_result.errors << m_linkError;
        return Link::FolderNotEntered;
    }
    attempt([this] { checkLocalFolder(); });
    return Link::Ready;
}

void JobRun::uploadWithRetry(const QString& name, const QString& titulo, bool listTexts) {
    if (leavesFolder(name)) {
        m_result.files.push_back({name, FtpFileStatus::Failed,
                                  QStringLiteral("The name leaves its folder and was not sent: ") + name, false});
        if (m_result.connected) {
            notify(Subiendo, titulo, QStringLiteral("** FALLO  ") + name);
            showNotification();
        }
        return;
    }
    if (!m_result.connected) {
        failUnreached(name);
        return;
    }
    // After a lost connection every later file still gets its try and its reconnection: the server may be
    // back. Without the remote folder nothing is sent, so a file goes straight to the reconnection.
    if (m_link == Link::Ready && m_client.FTPUploadFile(localPath(name), name)) {
        record(name, true);
        return;
    }
    const QString firstError = m_link == Link::Ready ? m_client.GetLastErrorMessage() : m_linkError;
    notify(Subiendo, listTexts ? titulo : QStringLiteral("Subiendo "), QStringLiteral("** FALLO  ") + name);
    m_link = connect();
    bool done = false;
    if (m_link == Link::Ready) {
        if (listTexts)
            notify(Subiendo, titulo, QStringLiteral("** REINTENTANDO  ") + name);
        done = m_client.FTPUploadFile(localPath(name), name);
        if (done && listTexts)
            notify(Subiendo, titulo, QStringLiteral("** OK  ") + name);
        if (!done && listTexts)
            notify(Subiendo, titulo, QStringLiteral("** FALLO  ") + name);
    }
    showNotification();
    FtpFileOutcome f;
    f.name = name;
    f.status = done ? FtpFileStatus::Done : FtpFileStatus::Failed;
    f.retried = m_link == Link::Ready;
    f.error = done ? firstError : (m_link == Link::Ready ? m_client.GetLastErrorMessage() : m_linkError);
    m_result.files.push_back(std::move(f));
}

void JobRun::uploadList() {
    const QString path = paths::findCaseBlind(QDir::cleanPath(m_localFolder), m_job.archivo.trimmed());
    QString text;
    const bool reached = m_link == Link::Ready;
    if (!reached) {
        // Nothing can be sent: the list only names the files that failed.
        if (!paths::readTextFile(path, &text))
            return;
    } else if (!attempt([&] {
                   if (!paths::readTextFile(path, &text))
                       throw RuntimeError(errnum::FileNotFound, QStringLiteral("File not found: ") + path);
               })) {
        return;
    }
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the line break that ends the last line starts no line of its own
    const qsizetype n = lines.size();
    for (qsizetype i = 1; i <= n; ++i) {
        QString line = lines[i - 1];
        if (line.endsWith(u'\r'))
            line.chop(1);
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        m_line = line;
        const QString titulo = QStringLiteral("Subiendo %1 de %2").arg(i).arg(n);
        if (reached) {
            notify(Subiendo, titulo, QStringLiteral("Subiendo ") + line);
            showNotification();
            WorkGuard::processEvents();
        }
        uploadWithRetry(line, titulo, true);
        if (reached)
            WorkGuard::processEvents();
    }
}

void JobRun::uploadEveryLocalFile() {
    const QStringList names = QDir(m_dirDestino.isEmpty() ? QStringLiteral(".") : m_dirDestino)
                                  .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        if (m_result.connected) {
            notify(Subiendo, QStringLiteral("Subiendo Información"), QStringLiteral("Subiendo ") + name);
            showNotification();
            WorkGuard::processEvents();
        }
        uploadWithRetry(name, QStringLiteral("Subiendo Información"), false);
        if (m_result.connected)
            WorkGuard::processEvents();
    }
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
            m_result.files.push_back({name, FtpFileStatus::Failed,
                                      QStringLiteral("The name leaves its folder and was not fetched: ") + name,
                                      false});
            continue;
        }
        record(name, m_client.FTPDownloadFile(localPath(name), name));
    }
}

void JobRun::single() {
    const QString name = m_job.archivo;
    const bool download = m_job.download.compare(u"SI", Qt::CaseInsensitive) == 0;
    const bool upload = m_job.download.compare(u"NO", Qt::CaseInsensitive) == 0;
    const bool remove = m_job.download.compare(u"BORRAR", Qt::CaseInsensitive) == 0;
    if (!download && !upload && !remove)
        return;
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
        record(name, m_client.FTPUploadFile(localPath(name), name));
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
        m_link = connect();
        m_result.connected = m_link == Link::Ready;
        const QString archivo = m_job.archivo.trimmed();
        if (archivo.compare(u"TODOS", Qt::CaseInsensitive) == 0) {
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
        return std::move(m_result);
    }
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
