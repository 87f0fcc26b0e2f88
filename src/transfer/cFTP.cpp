#include "cFTP.h"

#include "FtpErrorCode.h"
#include "FtpFolderLock.h"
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
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <climits>
#include <functional>

namespace {
using SteadyClock = std::chrono::steady_clock;
using ftpcode::numberOf;
using ftpreply::quotedPath;
using ftpreply::replyNumber;

// The size of one block: progress is raised after each.
constexpr int64_t BlockSize = 255;
// How often the notification's bar and label are repainted while a transfer runs.
constexpr std::chrono::milliseconds RepaintInterval{100};

bool hasControlCharacter(const QString& text) {
    for (QChar c : text)
        if (c == u'\r' || c == u'\n' || c == QChar(0))
            return true;
    return false;
}

// "/a/b/" -> "/a/b"; "" and "/" -> "/".
QString withoutTrailingSlash(QString path) {
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path.isEmpty() ? QStringLiteral("/") : path;
}

// Holds a flag raised for its life and puts back what it was: the client busy (whatever runs in the events it
// lets run may start no operation of it), or its messages hidden for a clean-up.
struct Raised {
    bool& flag;
    const bool was;
    explicit Raised(bool& f) : flag(f), was(f) { flag = true; }
    ~Raised() { flag = was; }
    Raised(const Raised&) = delete;
    Raised& operator=(const Raised&) = delete;
};

// The folder of an absolute path: "/img/7.bmp" -> "/img", "/7.bmp" -> "/".
QString folderOf(const QString& absolute) {
    return withoutTrailingSlash(absolute.left(absolute.lastIndexOf(u'/') + 1));
}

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

cFTP::cFTP()
    : m_partTag(QString::number(QCoreApplication::applicationPid()) + u'-' +
                QString::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, u'0')) {}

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
    const qsizetype slash = absolute.lastIndexOf(u'/');
    QString tag = m_partTag;
    const auto lock = m_folderLocks.find(folderOf(absolute));
    if (lock != m_folderLocks.end() && lock->second && lock->second->held())
        tag += u'-' + lock->second->mark();
    return absolute.left(slash + 1) + u'.' + absolute.mid(slash + 1) + u'.' + tag + u'.' + ending;
}

class cFTP::KeptError {
public:
    explicit KeptError(cFTP& client) : m_client(client), m_text(client.m_lastError), m_code(client.m_lastErrorCode) {}
    ~KeptError() {
        m_client.m_lastError = m_text;
        m_client.m_lastErrorCode = m_code;
    }
    KeptError(const KeptError&) = delete;
    KeptError& operator=(const KeptError&) = delete;

private:
    cFTP& m_client;
    const QString m_text;
    const int m_code;
};

void cFTP::SetLastErrorMessage(int number, const QString& routine, const QString& detail) {
    m_lastErrorCode = number;
    if (number == ftpcode::ExtendedError) {
        // The server refused a command: its reply says why, in its own words.
        m_lastError = m_lastReply;
        if (!OcultarMsg) {
            ProgressWindow& w = ProgressWindow::instance();
            w.setFile(m_lastError);
            w.refreshWindow();
        }
        return;
    }
    QString message = ftpcode::messageOf(number);
    if (!detail.isEmpty())
        message += (message.isEmpty() ? QString() : QStringLiteral(" ")) + u'(' + detail + u')';
    m_lastError =
        routine + QStringLiteral(" error code: ") + QString::number(number) + QStringLiteral(" Message: ") + message;
}

bool cFTP::ready(const QString& routine, bool settleFirst) {
    if (m_busy) {
        SetLastErrorMessage(ftpcode::Busy, routine);
        return false;
    }
    if (settleFirst && m_pending)
        settle(); // what follows may look at the file, or end the connection its rename needs
    if (m_gaveUp) {
        // Another try would wait as long again for a server that is not answering.
        CloseConnection();
        m_gaveUp = true;
        SetLastErrorMessage(ftpcode::Timeout, routine,
                            QStringLiteral("the server stopped answering; the connection was given up"));
        return false;
    }
    if (!isConnected()) {
        SetLastErrorMessage(ftpcode::InvalidHandle, routine);
        return false;
    }
    return true;
}

std::optional<QString> cFTP::absolutePath(const QString& name, const QString& routine) {
    if (hasControlCharacter(name)) {
        // A line break would end the command and start another one on the server.
        SetLastErrorMessage(ftpcode::InvalidName, routine);
        return std::nullopt;
    }
    if (name.startsWith(u'/'))
        return name;
    const QString base = withoutTrailingSlash(m_currentDir);
    return base == u"/" ? u'/' + name : base + u'/' + name;
}

FtpOutcome cFTP::run(const FtpOperation& op, const ShownProgress* shown) {
    const Raised busy(m_busy);

    // Progress: a FileTransferProgress after every whole block; the notification at most every
    // RepaintInterval, so many small blocks cost no repaints.
    int64_t nextMark = BlockSize;
    const int64_t total = shown ? shown->total : 0;
    const int64_t unit = barUnit(total);
    SteadyClock::time_point lastRepaint{};
    NotificationWindow* notification = shown && shown->notify ? &NotificationWindow::instance() : nullptr;
    std::function<void(int64_t)> onMoved;
    if (shown) {
        onMoved = [&](int64_t moved) {
            while (moved >= nextMark) {
                if (m_observer)
                    m_observer->FileTransferProgress(nextMark, total);
                nextMark += BlockSize;
            }
            if (notification && SteadyClock::now() - lastRepaint >= RepaintInterval) {
                lastRepaint = SteadyClock::now();
                notification->setValue(static_cast<int>(std::min(moved, total) / unit));
                notification->setProgress(MuestraMB(moved, total));
            }
        };
    }
    const FtpOutcome out = m_session->run(op, m_timeouts, onMoved);
    if (!out.reply.isEmpty())
        m_lastReply = out.reply;
    if (out.code == CURLE_OPERATION_TIMEDOUT)
        m_gaveUp = true; // no connect, greeting or reply in time, or a pause over the limit
    if (out.code == CURLE_OK && shown) {
        while (out.moved >= nextMark && m_observer) {
            m_observer->FileTransferProgress(nextMark, total);
            nextMark += BlockSize;
        }
    }
    return out;
}

bool cFTP::OpenConnection(const QString& sServer, const QString& sUser, const QString& sPassword,
                          const QString& sPort) {
    const QString routine = QStringLiteral("InternetConnect");
    if (m_busy) {
        SetLastErrorMessage(ftpcode::Busy, routine);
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
            SetLastErrorMessage(ftpcode::InvalidParameter, routine, QStringLiteral("port ") + portText);
            return false;
        }
    }
    const QString host = sServer.trimmed();
    QUrl url;
    url.setScheme(QStringLiteral("ftp"));
    url.setHost(host, QUrl::StrictMode);
    url.setPort(port);
    if (host.isEmpty() || !url.isValid() || url.host().isEmpty()) {
        SetLastErrorMessage(ftpcode::NameNotResolved, routine, host);
        return false;
    }
    if (hasControlCharacter(sUser) || hasControlCharacter(sPassword)) {
        // A line break would end the login command and start another one on the server.
        SetLastErrorMessage(ftpcode::InvalidName, routine);
        return false;
    }

    m_session =
        std::make_unique<FtpSession>(url.toEncoded(QUrl::RemovePath), sUser.toUtf8(), sPassword.toUtf8(), m_passive);
    if (host.compare(m_server, Qt::CaseInsensitive) != 0 || port != m_port || sUser != m_user) {
        // What this client learned of a server holds for that server and login only.
        m_renames = true;
        m_renamesRefused = false;
    }
    m_server = host;
    m_port = port;
    m_user = sUser;
    m_mlsdOffered.reset();
    m_lastReply.clear();

    // Logging in at once: the server's greeting, USER, PASS and PWD (the login folder), nothing else.
    FtpOperation op;
    op.url = m_session->baseUrl() + '/';
    op.nobody = true;
    op.binary = m_binary;
    const FtpOutcome out = run(op);
    if (out.code != CURLE_OK) {
        SetLastErrorMessage(numberOf(out), routine, out.curlText);
        m_session.reset();
        return false;
    }
    m_connected = true;
    m_currentDir =
        out.entryPath.startsWith(u'/') ? withoutTrailingSlash(out.entryPath) : QStringLiteral("/") + out.entryPath;
    m_currentDir = withoutTrailingSlash(m_currentDir);
    return true;
}

void cFTP::CloseConnection() {
    if (m_busy)
        return; // the running operation still uses the session; it ends with it
    if (m_pending && m_session)
        settle();
    m_pending.reset();
    m_session.reset();
    m_folderLocks.clear(); // nothing of this connection is written any more
    m_connected = false;
    m_gaveUp = false;
    m_currentDir.clear();
}

FtpOutcome cFTP::commandOutcome(const QList<QByteArray>& commands) {
    FtpOperation op;
    op.url = m_session->baseUrl() + '/';
    op.nobody = true;
    op.binary = m_binary;
    op.quote = commands;
    return run(op);
}

bool cFTP::command(const QString& routine, const QList<QByteArray>& commands) {
    const FtpOutcome out = commandOutcome(commands);
    if (out.code != CURLE_OK) {
        SetLastErrorMessage(numberOf(out), routine, out.curlText);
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
    const QString keptError = m_lastError;
    const int keptCode = m_lastErrorCode;
    auto fail = [&] {
        if (!record) {
            m_lastError = keptError;
            m_lastErrorCode = keptCode;
        }
        return false;
    };
    if (!ready(routine, true))
        return fail();
    const auto path = absolutePath(sDir, routine);
    if (!path)
        return fail();
    FtpOperation op;
    op.url = m_session->baseUrl() + '/';
    op.nobody = true;
    op.binary = m_binary;
    op.quote = {"CWD " + path->toUtf8(), "PWD"};
    const bool wasOcultar = OcultarMsg;
    if (!record)
        OcultarMsg = true; // an unrecorded try shows nothing either
    const FtpOutcome out = run(op);
    if (out.code != CURLE_OK) {
        SetLastErrorMessage(numberOf(out), routine, out.curlText);
        OcultarMsg = wasOcultar;
        return fail();
    }
    OcultarMsg = wasOcultar;
    // The server's own name of the folder it entered ("..", doubled slashes resolved).
    const std::optional<QString> entered = replyNumber(out.reply) == 257 ? quotedPath(out.reply) : std::nullopt;
    m_currentDir = withoutTrailingSlash(entered && entered->startsWith(u'/') ? *entered : *path);
    return true;
}

bool cFTP::SetFTPDirectory(const QString& sDir) {
    return setDirectory(sDir, true);
}

void cFTP::FtpCreaArbolDirectorios(const QString& sDir) {
    const bool direct = setDirectory(sDir, false);
    QString path;
    for (const QString& part : sDir.split(u'/')) {
        const QString trimmed = part.trimmed();
        if (trimmed.isEmpty())
            continue;
        path += u'/' + trimmed;
        if (!direct) {
            // An existing level makes the creation fail, a missing one the first change: both are recorded.
            SetFTPDirectory(path);
            CreateFTPDirectory(path);
        }
        SetFTPDirectory(path);
    }
    if (path.isEmpty())
        SetFTPDirectory(QStringLiteral("/"));
}

int64_t cFTP::GetFTPFileSize(const QString& sFile) {
    const QString routine = QStringLiteral("FtpFindFirstFile");
    if (!ready(routine, true))
        return -2;
    const auto path = absolutePath(sFile, routine);
    if (!path)
        return -2;
    FtpOperation op;
    op.url = m_session->urlOf(*path, false);
    op.nobody = true;
    op.binary = true; // the size in bytes, whatever the transfer type
    const FtpOutcome out = run(op);
    if (out.code == CURLE_REMOTE_FILE_NOT_FOUND)
        return -1;
    if (out.code != CURLE_OK) {
        SetLastErrorMessage(numberOf(out), routine, out.curlText);
        return -2;
    }
    if (out.contentLength < 0) {
        SetLastErrorMessage(ftpcode::InternalError, routine, QStringLiteral("the server gave no size"));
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
    if (m_pending && m_pending->target == *path)
        settle(); // its rename still reads the hidden name this upload is about to write
    // The local file is opened before the server is asked for anything: one that cannot be read leaves
    // the remote side as it was.
    QFile source(local);
    if (QFileInfo(local).isDir() || !source.open(QIODevice::ReadOnly)) {
        const bool missing = !QFileInfo::exists(local);
        SetLastErrorMessage(missing ? ftpcode::FileNotFound : ftpcode::AccessDenied, routine, local);
        return false;
    }
    const int64_t size = source.size();
    const bool notify = withProgress && OcultarMsg;
    const int64_t unit = barUnit(size);
    if (notify) {
        NotificationWindow& n = NotificationWindow::instance();
        n.setRange(0, static_cast<int>(size / unit));
        n.setValue(0);
    }
    // Written under a hidden name and renamed once the server confirmed the whole file: in the same operation, or
    // behind the next one.
    const bool viaPart = m_renames;
    if (viaPart)
        sharedLock(folderOf(*path)); // before the name is made: it carries the lock's mark
    const QString part = viaPart ? partName(*path) : QString();
    const bool behind = viaPart && m_renameBehind;
    const QList<QByteArray> rename{"RNFR " + part.toUtf8(), "RNTO " + path->toUtf8()};
    FtpOperation op;
    op.url = m_session->urlOf(viaPart ? part : *path, false);
    if (viaPart && !behind)
        op.postQuote = rename;
    op.binary = m_binary;
    op.source = &source;
    op.sourceSize = size;
    op.wholeBytes = size;
    const ShownProgress shown{size, notify};
    const FtpOutcome out = run(op, withProgress ? &shown : nullptr);
    if (m_pending)
        settle(); // the previous file's rename went on while this one travelled
    const PendingRename named{local, remote, part, *path};
    if (viaPart && !behind && out.code == CURLE_QUOTE_ERROR) {
        // The file arrived whole, but the server refused to give it the remote name.
        SetLastErrorMessage(numberOf(out), QStringLiteral("RenameFTPFile"), out.curlText);
        if (!afterRefusedRename(named, out))
            return false;
    } else if (out.code != CURLE_OK) {
        const QString step = out.localRead   ? QStringLiteral("InternetWriteFile")
                             : out.dataPhase ? (out.moved >= size ? QStringLiteral("InternetWriteFile2")
                                                                  : QStringLiteral("InternetWriteFile"))
                                             : QStringLiteral("FtpOpenFile:PutFile");
        SetLastErrorMessage(numberOf(out), step, out.localRead ? local : out.curlText);
        // A server that refused the data, or a local file that failed, leaves a connection to clean up with; a
        // retry of this client writes the same hidden name again, and one left after a lost, silent or stopped
        // connection goes at a later removeLeftoverUploads().
        if (viaPart && (out.localRead || (out.dataPhase && numberOf(out) == ftpcode::ExtendedError)))
            removePart(part);
        return false;
    } else if (behind && !m_session->startBehind(rename, m_timeouts)) {
        const FtpOutcome now = commandOutcome(rename);
        if (now.code != CURLE_OK) {
            SetLastErrorMessage(numberOf(now), QStringLiteral("RenameFTPFile"), now.curlText);
            if (now.code != CURLE_QUOTE_ERROR || !afterRefusedRename(named, now))
                return false;
        }
    } else if (behind) {
        m_pending = named;
    }
    if (withProgress) {
        if (m_observer)
            m_observer->FileTransferProgress(out.moved, out.moved);
        if (notify) {
            NotificationWindow& n = NotificationWindow::instance();
            n.setValue(static_cast<int>(out.moved / unit));
            n.setProgress(MuestraMB(out.moved, out.moved));
        }
    }
    return true;
}

bool cFTP::afterRefusedRename(const PendingRename& p, const FtpOutcome& refused) {
    // RNTO refused after RNFR was taken: the name is the trouble. Some servers (IIS, for one) do not rename onto an
    // existing file; that one is moved aside.
    const bool atTarget = replyNumber(refused.replyBefore) == 350;
    if (atTarget && isConnected()) {
        if (const std::optional<bool> replaced = replaceByRename(p.part, p.target))
            return *replaced;
    }
    if (!isConnected()) {
        removePart(p.part);
        return false;
    }
    // A server that renames nothing (a login without the right to): the file goes straight to its name, as it did
    // before hidden names, and so does every later upload of the session.
    removePart(p.part);
    if (!sendStraight(p.local, p.target, QStringLiteral("FTPUploadFile")))
        return false;
    m_renames = false;
    m_renamesRefused = true;
    return true;
}

bool cFTP::sendStraight(const QString& local, const QString& target, const QString& routine) {
    QFile source(local);
    if (!source.open(QIODevice::ReadOnly)) {
        SetLastErrorMessage(QFileInfo::exists(local) ? ftpcode::AccessDenied : ftpcode::FileNotFound, routine, local);
        return false;
    }
    FtpOperation op;
    op.url = m_session->urlOf(target, false);
    op.binary = m_binary;
    op.source = &source;
    op.sourceSize = source.size();
    op.wholeBytes = op.sourceSize;
    const FtpOutcome out = run(op);
    if (out.code != CURLE_OK) {
        SetLastErrorMessage(numberOf(out),
                            out.dataPhase ? QStringLiteral("InternetWriteFile") : QStringLiteral("FtpOpenFile:PutFile"),
                            out.localRead ? local : out.curlText);
        return false;
    }
    return true;
}

void cFTP::settle() {
    if (!m_pending)
        return;
    const PendingRename p = *m_pending;
    m_pending.reset();
    // The client's own last error belongs to what it did last; the rename's goes with its settled entry.
    const KeptError keptError(*this);
    const QString keptReply = m_lastReply;
    FtpOutcome out;
    {
        const Raised busy(m_busy);
        // A connection given up is not waited for again.
        out = m_gaveUp ? m_session->abandonBehind() : m_session->finishBehind();
    }
    if (!out.reply.isEmpty())
        m_lastReply = out.reply;
    bool ok = out.code == CURLE_OK;
    if (!ok) {
        SetLastErrorMessage(numberOf(out), QStringLiteral("RenameFTPFile"), out.curlText);
        if (out.code == CURLE_OPERATION_TIMEDOUT)
            m_gaveUp = true;
        if (out.code == CURLE_QUOTE_ERROR) {
            ok = afterRefusedRename(p, out);
        } else if (!out.cancelled && isConnected()) {
            // The connection behind failed (a server that takes one connection per login, a drop): the rename goes
            // on this one, and later ones are waited for.
            m_renameBehind = false;
            const FtpOutcome again = commandOutcome({"RNFR " + p.part.toUtf8(), "RNTO " + p.target.toUtf8()});
            ok = again.code == CURLE_OK;
            if (!ok) {
                SetLastErrorMessage(numberOf(again), QStringLiteral("RenameFTPFile"), again.curlText);
                if (again.code == CURLE_QUOTE_ERROR)
                    ok = afterRefusedRename(p, again);
            }
        }
    }
    m_settled.push_back({p.remote, ok, ok ? QString() : m_lastError, ok ? 0 : m_lastErrorCode});
    m_lastReply = keptReply;
}

std::vector<cFTP::SettledUpload> cFTP::takeSettledUploads() {
    std::vector<SettledUpload> settled;
    settled.swap(m_settled);
    return settled;
}

void cFTP::finishUploads() {
    if (m_pending && !m_busy && m_session)
        settle();
}

std::optional<bool> cFTP::replaceByRename(const QString& part, const QString& target) {
    const QString routine = QStringLiteral("RenameFTPFile");
    const QString refusal = m_lastError;
    const int refusalCode = m_lastErrorCode;
    auto fail = [&](bool keepRefusal) {
        if (keepRefusal) {
            m_lastError = refusal;
            m_lastErrorCode = refusalCode;
        }
        removePart(part);
        return false;
    };
    // Only a file is moved aside, never a folder, and it is put back when the new one cannot take its place.
    if (refusalCode != ftpcode::ExtendedError)
        return fail(true);
    if (GetFTPFileSize(target) < 0) {
        m_lastError = refusal;
        m_lastErrorCode = refusalCode;
        return std::nullopt;
    }
    const QString aside = partName(target, QStringLiteral("old"));
    if (!command(routine, {"RNFR " + target.toUtf8(), "RNTO " + aside.toUtf8()}))
        return fail(true);
    if (!command(routine, {"RNFR " + part.toUtf8(), "RNTO " + target.toUtf8()})) {
        const QString why = m_lastError;
        const int whyCode = m_lastErrorCode;
        command(routine, {"RNFR " + aside.toUtf8(), "RNTO " + target.toUtf8()});
        m_lastError = why;
        m_lastErrorCode = whyCode;
        return fail(false);
    }
    removePart(aside);
    return true;
}

void cFTP::removePart(const QString& part) {
    const KeptError keptError(*this);
    const Raised quiet(OcultarMsg); // a clean-up shows nothing of its own
    if (isConnected() && !m_busy)
        command(QStringLiteral("DeleteFTPFile"), {"DELE " + part.toUtf8()});
}

FtpFolderLock* cFTP::sharedLock(const QString& folder) {
    const auto found = m_folderLocks.find(folder);
    if (found != m_folderLocks.end())
        return found->second.get();
    auto lock = std::make_unique<FtpFolderLock>(m_server, m_port, m_user, folder);
    bool held = false;
    {
        const Raised busy(m_busy); // the wait lets events run
        held = lock->share(m_timeouts.stall);
    }
    if (!held && WorkGuard::stopRequested())
        return nullptr; // the upload ends anyway; the next one asks again
    // Without the lock the hidden names carry no mark, and nobody removes them as left over.
    FtpFolderLock* kept = held ? lock.get() : nullptr;
    m_folderLocks[folder] = held ? std::move(lock) : nullptr;
    return kept;
}

int cFTP::removeLeftoverUploads(const QString& folderName) {
    const QString routine = QStringLiteral("FtpFindFirstFile");
    if (!ready(routine, true))
        return -1;
    const auto path = absolutePath(folderName, routine);
    if (!path)
        return -1;
    const QString folder = withoutTrailingSlash(*path);
    if (m_folderLocks.count(folder))
        return -1; // this connection writes there already
    auto lock = std::make_unique<FtpFolderLock>(m_server, m_port, m_user, folder);
    if (!lock->takeAlone())
        return -1; // another client writes there, or could
    int removed = -1;
    {
        const KeptError keptError(*this);
        if (const auto entries = listEntries(folder)) {
            removed = 0;
            // Exactly what partName() writes under this lock: ".<name>.<pid>-<8 hex digits>-<mark>.part".
            const QRegularExpression left(QStringLiteral("^\\..+\\.[0-9]+-[0-9a-f]{8}-") + lock->mark() +
                                          QStringLiteral("\\.part$"));
            const Raised quiet(OcultarMsg);
            for (const cDirItem& item : *entries) {
                const QString entry = folder == u"/" ? u'/' + item.Filename : folder + u'/' + item.Filename;
                if (!item.Directory && left.match(item.Filename).hasMatch() &&
                    command(QStringLiteral("DeleteFTPFile"), {"DELE " + entry.toUtf8()}))
                    ++removed;
            }
        }
    }
    bool held = false;
    {
        const Raised busy(m_busy);
        held = lock->share(m_timeouts.stall);
    }
    if (held)
        m_folderLocks[folder] = std::move(lock);
    return removed;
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
        SetLastErrorMessage(ftpcode::FileNotFound, routine, QStringLiteral("no remote file ") + remote);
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
    if (notify) {
        NotificationWindow& n = NotificationWindow::instance();
        n.setRange(0, static_cast<int>(size / unit));
        n.setValue(0);
    }
    // Written beside the local file and put in its place only when the whole file came.
    QSaveFile sink(local);
    if (!sink.open(QIODevice::WriteOnly)) {
        SetLastErrorMessage(ftpcode::WriteFault, routine, local + QStringLiteral(": ") + sink.errorString());
        return false;
    }
    FtpOperation op;
    op.url = m_session->urlOf(*path, false);
    op.binary = m_binary;
    op.sink = &sink;
    op.wholeBytes = size;
    const ShownProgress shown{size, notify};
    const FtpOutcome out = run(op, withProgress ? &shown : nullptr);
    if (out.code != CURLE_OK) {
        sink.cancelWriting();
        const QString step = out.localWrite  ? QStringLiteral("InternetReadFile")
                             : out.dataPhase ? QStringLiteral("InternetReadFile")
                                             : QStringLiteral("FtpOpenFile:GetFile");
        SetLastErrorMessage(numberOf(out), step, out.localWrite ? local : out.curlText);
        return false;
    }
    if (!sink.commit()) {
        SetLastErrorMessage(ftpcode::WriteFault, routine, local + QStringLiteral(": ") + sink.errorString());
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

bool cFTP::listInto(const QString& folder, bool mlsd, QByteArray* body, bool* notOffered) {
    FtpOperation op;
    op.url = m_session->urlOf(folder, true);
    op.listCommand = mlsd ? QByteArray("MLSD") : QByteArray("LIST");
    op.body = body;
    const FtpOutcome out = run(op);
    *notOffered = false;
    if (out.code == CURLE_OK)
        return true;
    const int reply = replyNumber(out.reply);
    if (mlsd && !out.dataPhase && (reply == 500 || reply == 502 || reply == 504)) {
        *notOffered = true; // the server does not know MLSD
        return false;
    }
    SetLastErrorMessage(numberOf(out), QStringLiteral("FtpFindFirstFile"), out.curlText);
    return false;
}

std::optional<std::vector<cDirItem>> cFTP::listEntries(const QString& folder) {
    QByteArray body;
    bool notOffered = false;
    bool ok = false;
    if (m_mlsdOffered.value_or(true)) {
        ok = listInto(folder, true, &body, &notOffered);
        if (ok)
            m_mlsdOffered = true;
        else if (notOffered)
            m_mlsdOffered = false;
    }
    if (ok)
        return remotelisting::parseMlsd(body);
    if (m_mlsdOffered != false)
        return std::nullopt;
    body.clear();
    if (!listInto(folder, false, &body, &notOffered))
        return std::nullopt;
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
    auto items = listEntries(*folder);
    if (!items)
        return nullptr;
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
