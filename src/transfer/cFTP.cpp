#include "cFTP.h"

#include "FtpErrorCode.h"
#include "FtpHostAddresses.h"
#include "FtpReply.h"
#include "FtpSession.h"
#include "FtpTransferObserver.h"
#include "RemoteListing.h"

#include "core/NotificationWindow.h"
#include "core/ProgressWindow.h"
#include "platform/util/WorkGuard.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <climits>
#include <functional>

namespace {
using ftpcode::numberOf;
using ftpreply::quotedPath;
using ftpreply::replyNumber;

// The size of one block: progress is raised after each.
constexpr int64_t BlockSize = 255;

bool hasControlCharacter(const QString& text) {
    for (QChar c : text)
        if (c == u'\r' || c == u'\n' || c == QChar(0))
            return true;
    return false;
}

// "/a/b" or "/a/b/": absolute, with no empty, "." or ".." level.
bool isPlainAbsolute(const QString& path) {
    if (!path.startsWith(u'/'))
        return false;
    const QStringList levels = path.mid(1).split(u'/');
    for (qsizetype i = 0; i < levels.size(); ++i) {
        const QString& level = levels[i];
        if ((level.isEmpty() && i + 1 < levels.size()) || level == u"." || level == u"..")
            return false;
    }
    return true;
}

// "/a/b/" -> "/a/b"; "" and "/" -> "/".
QString withoutTrailingSlash(QString path) {
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path.isEmpty() ? QStringLiteral("/") : path;
}

// Holds a flag raised for its life and puts back what it was: the client busy, so whatever runs in the events it
// lets run may start no operation of it.
struct Raised {
    bool& flag;
    const bool was;
    explicit Raised(bool& f) : flag(f), was(f) { flag = true; }
    ~Raised() { flag = was; }
    Raised(const Raised&) = delete;
    Raised& operator=(const Raised&) = delete;
};

bool matchesFilter(const QString& name, const QString& pattern) {
    if (pattern.isEmpty() || pattern == u"*" || pattern == u"*.*")
        return true;
    if (!pattern.contains(u'*') && !pattern.contains(u'?'))
        return name.compare(pattern, Qt::CaseInsensitive) == 0;
    const QRegularExpression re(
        QRegularExpression::wildcardToRegularExpression(pattern, QRegularExpression::UnanchoredWildcardConversion),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(name);
    return m.hasMatch() && m.capturedStart() == 0 && m.capturedLength() == name.size();
}

// The notification's bar counts in units small enough for an int.
int64_t barUnit(int64_t total) {
    int64_t unit = 1;
    while (total / unit > INT_MAX)
        unit *= 1024;
    return unit;
}
} // namespace

cFTP::cFTP() = default;

cFTP::~cFTP() {
    try {
        CloseConnection();
    } catch (...) {
        // Ending the session must not raise.
    }
}

int cFTP::defaultPort() {
    bool ok = false;
    const int port = qEnvironmentVariable("EM_TAVELIN_FTP_PORT").trimmed().toInt(&ok);
    return ok && port >= 1 && port <= 65535 ? port : 21;
}

const cDirList& cFTP::Directory() {
    if (!m_directory)
        m_directory = std::make_unique<cDirList>();
    return *m_directory;
}

bool cFTP::isConnected() const {
    return m_connected && m_session != nullptr && !m_gaveUp;
}

QString cFTP::partName(const QString& absolute, const QString& ending) const {
    return m_uploads.partName(absolute, ending);
}

QString cFTP::errorText(const FtpStep& step) const {
    if (step.number == ftpcode::ExtendedError)
        return step.reply.isEmpty() ? m_lastReply : step.reply; // the server refused: its reply says why
    QString message = ftpcode::messageOf(step.number);
    if (!step.detail.isEmpty())
        message += (message.isEmpty() ? QString() : QStringLiteral(" ")) + u'(' + step.detail + u')';
    return step.routine + QStringLiteral(" error code: ") + QString::number(step.number) +
           QStringLiteral(" Message: ") + message;
}

void cFTP::SetLastErrorMessage(const FtpStep& step) {
    m_lastErrorCode = step.number;
    m_lastError = errorText(step);
    m_lastRefusedCommand = step.number == ftpcode::ExtendedError ? step.command : QString();
    m_lastTooSlow = step.tooSlow;
    if (step.number == ftpcode::ExtendedError && !OcultarMsg) {
        ProgressWindow& w = ProgressWindow::instance();
        w.setFile(m_lastError);
        w.refreshWindow();
    }
}

QString cFTP::lastFailure() const {
    return m_lastRefusedCommand.isEmpty() ? m_lastError : m_lastRefusedCommand + QStringLiteral(": ") + m_lastError;
}

bool cFTP::ready(const QString& routine, bool settleFirst) {
    if (m_busy) {
        SetLastErrorMessage(FtpStep::failed(ftpcode::Busy, routine));
        return false;
    }
    if (settleFirst && m_uploads.renamePending()) {
        // What follows may look at the file, or end the connection its rename needs.
        const Raised busy(m_busy);
        m_uploads.settle();
    }
    if (m_gaveUp) {
        // Another try would wait as long again for a server that is not answering.
        CloseConnection();
        m_gaveUp = true;
        SetLastErrorMessage(FtpStep::failed(ftpcode::Timeout, routine,
                                            QStringLiteral("el servidor dejo de responder; la conexion se abandono")));
        return false;
    }
    if (!isConnected()) {
        SetLastErrorMessage(FtpStep::failed(ftpcode::InvalidHandle, routine));
        return false;
    }
    return true;
}

QString cFTP::joined(const QString& name) const {
    if (name.startsWith(u'/'))
        return name;
    const QString base = withoutTrailingSlash(m_currentDir);
    return base == u"/" ? u'/' + name : base + u'/' + name;
}

std::optional<QString> cFTP::absolutePath(const QString& name, const QString& routine) {
    if (hasControlCharacter(name)) {
        // A line break would end the command and start another one on the server.
        SetLastErrorMessage(FtpStep::failed(ftpcode::InvalidName, routine));
        return std::nullopt;
    }
    return joined(name);
}

void cFTP::startShowing(const ShownProgress& shown) {
    if (!shown.notify)
        return;
    // The bar and its line start at nothing: the last file's bytes never show under this one's name.
    NotificationWindow& n = NotificationWindow::instance();
    n.setRange(0, static_cast<int>(shown.total / barUnit(shown.total)));
    n.setValue(0);
    n.setProgress(MuestraMB(0, shown.total));
}

FtpOutcome cFTP::run(const FtpOperation& op, const ShownProgress* shown) {
    const Raised busy(m_busy);

    // Progress: a FileTransferProgress after every whole block the server has taken (an upload) or that came (a
    // download); the notification gets the latest count each time, and shows it at its own pace (it keeps the latest
    // for when its interval is over), so the bytes it shows are never those of a moment long gone.
    int64_t nextMark = BlockSize;
    const int64_t total = shown ? shown->total : 0;
    const int64_t unit = barUnit(total);
    NotificationWindow* notification = shown && shown->notify ? &NotificationWindow::instance() : nullptr;
    std::function<void(int64_t)> onMoved;
    if (shown) {
        onMoved = [&](int64_t moved) {
            while (moved >= nextMark) {
                if (m_observer)
                    m_observer->FileTransferProgress(nextMark, total);
                nextMark += BlockSize;
            }
            if (notification) {
                notification->setValue(static_cast<int>(std::min(moved, total) / unit));
                notification->setProgress(MuestraMB(moved, total));
            }
        };
    }
    const FtpOutcome out = m_session->run(op, m_timeouts, onMoved);
    if (!out.reply.isEmpty())
        m_lastReply = out.reply;
    // No connect, greeting or reply in time, a pause over the limit, or a file too slow: the connection is given up.
    // A listing slower than its bounds says nothing of the server's answers, and a 421 is an answer.
    if (out.code == CURLE_OPERATION_TIMEDOUT && !out.closing && !(out.tooSlow && !op.listCommand.isEmpty()))
        m_gaveUp = true;
    if (out.code == CURLE_OK && shown) {
        while (out.moved >= nextMark && m_observer) {
            m_observer->FileTransferProgress(nextMark, total);
            nextMark += BlockSize;
        }
    }
    return out;
}

FtpOutcome cFTP::transfer(const FtpOperation& op, bool shown) {
    return run(op, shown ? m_uploadShown : nullptr);
}

FtpOutcome cFTP::settleBehind(bool abandon) {
    const Raised busy(m_busy);
    return abandon ? m_session->abandonBehind() : m_session->finishBehind();
}

bool cFTP::OpenConnection(const QString& sServer, const QString& sUser, const QString& sPassword,
                          const QString& sPort) {
    const QString routine = QStringLiteral("InternetConnect");
    if (m_busy) {
        SetLastErrorMessage(FtpStep::failed(ftpcode::Busy, routine));
        return false;
    }
    CloseConnection();
    const QString portText = sPort.trimmed();
    int port = 0;
    if (portText.isEmpty()) {
        port = defaultPort();
    } else {
        bool ok = false;
        port = portText.toInt(&ok);
        if (ok && port == 0)
            port = defaultPort(); // 0 stands for the protocol's own port
        if (!ok || port < 1 || port > 65535) {
            SetLastErrorMessage(
                FtpStep::failed(ftpcode::InvalidParameter, routine, QStringLiteral("port ") + portText));
            return false;
        }
    }
    const QString host = sServer.trimmed();
    QUrl url;
    url.setScheme(QStringLiteral("ftp"));
    url.setHost(host, QUrl::StrictMode);
    url.setPort(port);
    if (host.isEmpty() || !url.isValid() || url.host().isEmpty()) {
        SetLastErrorMessage(FtpStep::failed(ftpcode::NameNotResolved, routine, host));
        return false;
    }
    if (hasControlCharacter(sUser) || hasControlCharacter(sPassword)) {
        // A line break would end the login command and start another one on the server.
        SetLastErrorMessage(FtpStep::failed(ftpcode::InvalidName, routine));
        return false;
    }

    m_session =
        std::make_unique<FtpSession>(url.toEncoded(QUrl::RemovePath), sUser.toUtf8(), sPassword.toUtf8(), m_passive);
    const QByteArray known = m_addresses ? m_addresses->address(host, port) : QByteArray();
    m_session->pinAddress(url.host(), port, known);
    m_uploads.connected(host, port, sUser);
    m_mlsdOffered.reset();
    m_lastReply.clear();

    // Logging in at once: the server's greeting, USER, PASS and PWD (the login folder), nothing else.
    const FtpOutcome out = run(m_session->commands({}, m_binary));
    if (out.code != CURLE_OK) {
        SetLastErrorMessage(FtpStep::failed(out, routine));
        if (m_addresses && !known.isEmpty() && !out.closing)
            m_addresses->forget(host, port); // the server may have moved: the next connection looks again
        m_session.reset();
        m_gaveUp = false;
        return false;
    }
    // The connections after this one, the renames' second connection included, need no lookup.
    m_session->pinAddress(url.host(), port, out.address);
    if (m_addresses && !out.address.isEmpty())
        m_addresses->remember(host, port, out.address);
    m_connected = true;
    m_currentDir =
        out.entryPath.startsWith(u'/') ? withoutTrailingSlash(out.entryPath) : QStringLiteral("/") + out.entryPath;
    m_currentDir = withoutTrailingSlash(m_currentDir);
    return true;
}

void cFTP::CloseConnection() {
    if (m_busy)
        return; // the running operation still uses the session; it ends with it
    if (m_session) {
        const Raised busy(m_busy);
        m_uploads.settle();
    }
    m_uploads.disconnected();
    m_session.reset();
    m_connected = false;
    m_gaveUp = false;
    m_currentDir.clear();
}

bool cFTP::command(const QString& routine, const QList<QByteArray>& commands) {
    const FtpOutcome out = run(m_session->commands(commands, m_binary));
    if (out.code != CURLE_OK) {
        SetLastErrorMessage(FtpStep::failed(out, routine));
        return false;
    }
    return true;
}

bool cFTP::RenameFTPFile(const QString& sExisting, const QString& sNewName) {
    const QString routine = QStringLiteral("RenameFTPFile");
    if (!ready(routine, true))
        return false;
    const auto from = absolutePath(sExisting, routine);
    const auto to = from ? absolutePath(sNewName, routine) : std::nullopt;
    if (!to)
        return false;
    return command(routine, {"RNFR " + from->toUtf8(), "RNTO " + to->toUtf8()});
}

bool cFTP::pathCommand(const QString& routine, const QByteArray& verb, const QString& name) {
    if (!ready(routine, true))
        return false;
    const auto path = absolutePath(name, routine);
    return path && command(routine, {verb + ' ' + path->toUtf8()});
}

bool cFTP::CreateFTPDirectory(const QString& sDirectory) {
    return pathCommand(QStringLiteral("CreateFTPDirectory"), "MKD", sDirectory);
}

bool cFTP::RemoveFTPDirectory(const QString& sDirectory) {
    return pathCommand(QStringLiteral("RemoveFTPDirectory"), "RMD", sDirectory);
}

bool cFTP::DeleteFTPFile(const QString& sRemote) {
    return pathCommand(QStringLiteral("DeleteFTPFile"), "DELE", sRemote);
}

QString cFTP::GetFTPDirectory() {
    if (!ready(QStringLiteral("FtpGetCurrentDirectory"), true))
        return QString();
    return m_currentDir;
}

bool cFTP::setDirectory(const QString& sDir, bool record) {
    const QString routine = QStringLiteral("FtpSetCurrentDirectory");
    if (!ready(routine, true))
        return false;
    const auto path = absolutePath(sDir, routine);
    if (!path)
        return false;
    // A plain absolute path is the folder's name as it stands; any other is learned from the server (PWD), which
    // resolves ".." and doubled slashes its own way.
    const bool plain = isPlainAbsolute(*path);
    QList<QByteArray> quote{"CWD " + path->toUtf8()};
    if (!plain)
        quote << "PWD";
    const FtpOutcome out = run(m_session->commands(quote, m_binary));
    if (out.code != CURLE_OK) {
        if (record) // a try that only asks whether the folder is there records nothing, and shows nothing either
            SetLastErrorMessage(FtpStep::failed(out, routine));
        return false;
    }
    // The server's own name of the folder it entered ("..", doubled slashes resolved).
    const std::optional<QString> entered =
        !plain && replyNumber(out.reply) == 257 ? quotedPath(out.reply) : std::nullopt;
    m_currentDir = withoutTrailingSlash(entered && entered->startsWith(u'/') ? *entered : *path);
    return true;
}

bool cFTP::SetFTPDirectory(const QString& sDir) {
    return setDirectory(sDir, true);
}

void cFTP::FtpCreaArbolDirectorios(const QString& sDir) {
    m_folderTreeError.clear();
    const bool direct = setDirectory(sDir, false);
    QString path;
    for (const QString& part : sDir.split(u'/')) {
        const QString trimmed = part.trimmed();
        if (trimmed.isEmpty())
            continue;
        path += u'/' + trimmed;
        QString made; // the creation's refusal, which is the reason only where the level then cannot be entered
        if (!direct) {
            // An existing level makes the creation fail, a missing one the first change: both are recorded.
            SetFTPDirectory(path);
            if (!CreateFTPDirectory(path))
                made = QStringLiteral("MKD ") + path + QStringLiteral(": ") + m_lastError;
        }
        if (!SetFTPDirectory(path) && m_folderTreeError.isEmpty())
            m_folderTreeError =
                made.isEmpty() ? QStringLiteral("CWD ") + path + QStringLiteral(": ") + m_lastError : made;
    }
    if (path.isEmpty() && !SetFTPDirectory(QStringLiteral("/")))
        m_folderTreeError = QStringLiteral("CWD /: ") + m_lastError;
}

int64_t cFTP::GetFTPFileSize(const QString& sFile) {
    const QString routine = QStringLiteral("FtpFindFirstFile");
    if (!ready(routine, true))
        return -2;
    const auto path = absolutePath(sFile, routine);
    if (!path)
        return -2;
    const FtpOutcome out = run(m_session->sizeOf(*path));
    if (out.code == CURLE_REMOTE_FILE_NOT_FOUND)
        return -1;
    if (out.code != CURLE_OK) {
        SetLastErrorMessage(FtpStep::failed(out, routine));
        return -2;
    }
    if (out.contentLength < 0) {
        SetLastErrorMessage(
            FtpStep::failed(ftpcode::InternalError, routine, QStringLiteral("the server gave no size")));
        return -2;
    }
    return out.contentLength;
}

bool cFTP::upload(const QString& sLocal, const QString& sRemote, bool withProgress, const QString& routine) {
    const QString local = sLocal.trimmed();
    const QString remote = sRemote.trimmed();
    if (local.isEmpty() || remote.isEmpty())
        return false;
    if (!ready(routine, false))
        return false;
    const auto path = absolutePath(remote, routine);
    if (!path)
        return false;
    // The local file is opened before the server is asked for anything: one that cannot be read leaves
    // the remote side as it was.
    QFile source(local);
    if (QFileInfo(local).isDir() || !source.open(QIODevice::ReadOnly)) {
        const bool missing = !QFileInfo::exists(local);
        SetLastErrorMessage(FtpStep::failed(missing ? ftpcode::FileNotFound : ftpcode::AccessDenied, routine, local));
        return false;
    }
    const int64_t size = source.size();
    const bool notify = withProgress && OcultarMsg;
    const int64_t unit = barUnit(size);
    const ShownProgress shown{size, notify};
    startShowing(shown);
    m_uploadShown = withProgress ? &shown : nullptr;
    FtpStep step;
    {
        const Raised busy(m_busy);
        step = m_uploads.upload(source, local, remote, *path);
    }
    m_uploadShown = nullptr;
    if (!step.ok()) {
        SetLastErrorMessage(step);
        return false;
    }
    if (withProgress) {
        if (m_observer)
            m_observer->FileTransferProgress(size, size);
        if (notify) {
            NotificationWindow& n = NotificationWindow::instance();
            n.setValue(static_cast<int>(size / unit));
            n.setProgress(MuestraMB(size, size));
        }
    }
    return true;
}

std::vector<cFTP::SettledUpload> cFTP::takeSettledUploads() {
    std::vector<SettledUpload> settled;
    for (const FtpUploadProtocol::Settled& s : m_uploads.takeSettled())
        settled.push_back({s.remote, s.step.ok(),
                           s.step.ok()                ? QString()
                           : s.step.command.isEmpty() ? errorText(s.step)
                                                      : s.step.command + QStringLiteral(": ") + errorText(s.step),
                           s.step.number, ftpcode::refusalMayPass(s.step.number, errorText(s.step)),
                           s.step.number == ftpcode::ExtendedError ? ftpreply::replyNumber(errorText(s.step)) : 0});
    return settled;
}

void cFTP::finishUploads() {
    if (m_uploads.renamePending() && !m_busy && m_session) {
        const Raised busy(m_busy);
        m_uploads.settle();
    }
}

int cFTP::removeLeftoverUploads(const QString& folderName, QString* whyNotListed) {
    // A clean-up records nothing of its own: the last error stays what the client was last asked to do.
    if (m_busy || !isConnected() || hasControlCharacter(folderName))
        return -1;
    const Raised busy(m_busy);
    m_uploads.settle();
    if (!isConnected())
        return -1;
    FtpStep why;
    const int dealt = m_uploads.removeLeftovers(withoutTrailingSlash(joined(folderName)), &why);
    if (!why.ok() && whyNotListed)
        *whyNotListed = errorText(why);
    return dealt;
}

bool cFTP::FTPUploadFile(const QString& sLocal, const QString& sRemote) {
    return upload(sLocal, sRemote, true, QStringLiteral("FTPUploadFile"));
}

bool cFTP::SimpleFTPPutFile(const QString& sLocal, const QString& sRemote) {
    return upload(sLocal, sRemote, false, QStringLiteral("SimpleFtpPutFile"));
}

bool cFTP::download(const QString& sLocal, const QString& sRemote, bool withProgress, const QString& routine) {
    const QString local = sLocal.trimmed();
    const QString remote = sRemote.trimmed();
    if (local.isEmpty() || remote.isEmpty())
        return false;
    if (!ready(routine, true))
        return false;
    const auto path = absolutePath(remote, routine);
    if (!path)
        return false;
    const int64_t size = GetFTPFileSize(remote);
    if (size == -1) {
        SetLastErrorMessage(
            FtpStep::failed(ftpcode::FileNotFound, routine, QStringLiteral("no remote file ") + remote));
        return false;
    }
    if (size < 0)
        return false;
    if (size == 0) {
        m_lastErrorCode = 0;
        m_lastError = routine + QStringLiteral(": the remote file ") + remote +
                      QStringLiteral(" is empty; nothing was downloaded");
        return false;
    }
    const bool notify = withProgress && OcultarMsg;
    const int64_t unit = barUnit(size);
    const ShownProgress shown{size, notify};
    startShowing(shown);
    // Written beside the local file and put in its place only when the whole file came.
    QSaveFile sink(local);
    if (!sink.open(QIODevice::WriteOnly)) {
        SetLastErrorMessage(
            FtpStep::failed(ftpcode::WriteFault, routine, local + QStringLiteral(": ") + sink.errorString()));
        return false;
    }
    FtpOperation op;
    op.url = m_session->urlOf(*path, false);
    op.binary = m_binary;
    op.sink = &sink;
    op.wholeBytes = size;
    const FtpOutcome out = run(op, withProgress ? &shown : nullptr);
    if (out.code != CURLE_OK) {
        sink.cancelWriting();
        const QString step = out.localWrite || out.dataPhase ? QStringLiteral("InternetReadFile")
                                                             : QStringLiteral("FtpOpenFile:GetFile");
        SetLastErrorMessage(FtpStep::failed(out, step, out.localWrite ? local : QString()));
        return false;
    }
    if (!sink.commit()) {
        SetLastErrorMessage(
            FtpStep::failed(ftpcode::WriteFault, routine, local + QStringLiteral(": ") + sink.errorString()));
        return false;
    }
    if (withProgress) {
        if (m_observer)
            m_observer->FileTransferProgress(out.moved, out.moved);
        if (notify) {
            NotificationWindow& n = NotificationWindow::instance();
            n.setValue(static_cast<int>(std::min(out.moved, size) / unit));
            n.setProgress(MuestraMB(out.moved, out.moved));
        }
    }
    return true;
}

bool cFTP::FTPDownloadFile(const QString& sLocal, const QString& sRemote) {
    return download(sLocal, sRemote, true, QStringLiteral("FTPDownloadFile"));
}

bool cFTP::SimpleFTPGetFile(const QString& sLocal, const QString& sRemote) {
    return download(sLocal, sRemote, false, QStringLiteral("SimpleFtpGetFile"));
}

FtpOutcome cFTP::listInto(const QString& folder, bool mlsd, QByteArray* body, std::chrono::milliseconds within) {
    FtpOperation op;
    op.url = m_session->urlOf(folder, true);
    op.listCommand = mlsd ? QByteArray("MLSD") : QByteArray("LIST");
    // libcurl asks for ASCII (TYPE A) before any listing whatever this says, and the binary transfer after it asks for
    // binary again: two commands more around a listing.
    op.binary = m_binary;
    op.body = body;
    op.maxBody = ListingMaxBytes;
    op.paced = true;
    op.within = within;
    return run(op);
}

std::optional<std::vector<cDirItem>> cFTP::listEntries(const QString& folder, std::chrono::milliseconds within,
                                                       FtpStep* why) {
    const QString routine = QStringLiteral("FtpFindFirstFile");
    QByteArray body;
    if (m_mlsdOffered.value_or(true)) {
        const FtpOutcome out = listInto(folder, true, &body, within);
        if (out.code == CURLE_OK) {
            m_mlsdOffered = true;
            return remotelisting::parseMlsd(body);
        }
        const int reply = replyNumber(out.reply);
        if (out.dataPhase || (reply != 500 && reply != 502 && reply != 504)) {
            *why = FtpStep::failed(out, routine);
            return std::nullopt;
        }
        m_mlsdOffered = false; // the server does not know MLSD
    }
    body.clear();
    const FtpOutcome out = listInto(folder, false, &body, within);
    if (out.code != CURLE_OK) {
        *why = FtpStep::failed(out, routine);
        return std::nullopt;
    }
    return remotelisting::parseList(body, QDate::currentDate());
}

const cDirList* cFTP::GetDirectoryListing(const QString& sFilter) {
    m_directory.reset();
    const QString routine = QStringLiteral("FtpFindFirstFile");
    if (!ready(routine, true))
        return nullptr;
    QString folderPart;
    QString pattern = sFilter.trimmed();
    if (const qsizetype slash = pattern.lastIndexOf(u'/'); slash >= 0) {
        folderPart = pattern.left(slash + 1);
        pattern = pattern.mid(slash + 1);
    }
    const auto folder = absolutePath(folderPart, routine);
    if (!folder)
        return nullptr;
    FtpStep why;
    auto items = listEntries(*folder, std::chrono::milliseconds(0), &why);
    if (!items) {
        SetLastErrorMessage(why);
        return nullptr;
    }
    auto list = std::make_unique<cDirList>();
    for (cDirItem& item : *items)
        if (matchesFilter(item.Filename, pattern))
            list->add(std::move(item));
    if (list->Count() == 0)
        return nullptr; // nothing matched: no list, and nothing recorded
    m_directory = std::move(list);
    return m_directory.get();
}

void cFTP::SetTransferASCII() {
    m_binary = false;
}
void cFTP::SetTransferBinary() {
    m_binary = true;
}
void cFTP::SetModeActive() {
    m_passive = false;
}
void cFTP::SetModePassive() {
    m_passive = true;
}

QString cFTP::MuestraMB(int64_t bytes, int64_t total) {
    // Two decimals and thousands groups, in the user's settings; a whole part of 0 is left out
    // (".50 de 2.00 MB"), as the pattern "###,###,###,###.#0" writes it.
    auto format = [](int64_t n) {
        const QLocale locale;
        const double mb = static_cast<double>(n) / 1024.0 / 1024.0;
        QString text = locale.toString(mb, 'f', 2);
        const QString zero = locale.zeroDigit() + locale.decimalPoint();
        if (text.startsWith(zero))
            text.remove(0, zero.size() - locale.decimalPoint().size());
        return text;
    };
    return format(bytes) + QStringLiteral(" de ") + format(total) + QStringLiteral(" MB");
}
