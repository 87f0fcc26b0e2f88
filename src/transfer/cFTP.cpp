#include "cFTP.h"

#include "FtpTransferObserver.h"
#include "RemoteListing.h"

#include "core/NotificationWindow.h"
#include "core/ProgressWindow.h"
#include "platform/curl/CurlHandles.h"
#include "platform/util/ProgramFolder.h"
#include "platform/util/ProgramSettings.h"
#include "platform/util/TextDecoding.h"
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
#include <climits>
#include <cmath>
#include <curl/curl.h>

namespace {
using SteadyClock = std::chrono::steady_clock;

// The wininet-style numbers of the failures this client records.
namespace code {
constexpr int FileNotFound = 2;
constexpr int AccessDenied = 5;
constexpr int InvalidHandle = 6;
constexpr int WriteFault = 29;
constexpr int ReadFault = 30;
constexpr int InvalidParameter = 87;
constexpr int InvalidName = 123;
constexpr int Busy = 170;
constexpr int InternalError = 12004;
constexpr int Timeout = 12002;
constexpr int ExtendedError = 12003; // the server refused: its reply is the text
constexpr int NameNotResolved = 12007;
constexpr int CannotConnect = 12029;
constexpr int ConnectionAborted = 12030;
} // namespace code

QString messageOf(int number) {
    switch (number) {
    case code::FileNotFound:
        return QStringLiteral("The system cannot find the file specified.");
    case code::AccessDenied:
        return QStringLiteral("Access is denied.");
    case code::InvalidHandle:
        return QStringLiteral("There is no connection to an FTP server.");
    case code::WriteFault:
        return QStringLiteral("The local file could not be written.");
    case code::ReadFault:
        return QStringLiteral("The local file could not be read.");
    case code::InvalidParameter:
        return QStringLiteral("The parameter is incorrect.");
    case code::InvalidName:
        return QStringLiteral("The file name, folder name or path is not valid.");
    case code::Busy:
        return QStringLiteral("Another FTP operation of this connection is under way.");
    case code::Timeout:
        return QStringLiteral("The operation timed out");
    case code::NameNotResolved:
        return QStringLiteral("The server name or address could not be resolved");
    case code::CannotConnect:
        return QStringLiteral("A connection with the server could not be established");
    case code::ConnectionAborted:
        return QStringLiteral("The connection with the server was terminated abnormally");
    case code::InternalError:
        return QStringLiteral("An internal error occurred");
    default:
        return QString();
    }
}

// The size of one block: progress is raised after each.
constexpr int64_t BlockSize = 255;
// How often the notification's bar and label are repainted while a transfer runs.
constexpr std::chrono::milliseconds RepaintInterval{100};
// How long one wait for the sockets lasts before the pause limit is checked and events run.
constexpr int PollMs = 20;

bool hasControlCharacter(const QString& text) {
    for (QChar c : text)
        if (c == u'\r' || c == u'\n' || c == QChar(0))
            return true;
    return false;
}

// A reply line: three digits and a blank or a dash.
bool isReplyStart(const QByteArray& line) {
    return line.size() >= 4 && std::isdigit(static_cast<unsigned char>(line[0])) &&
           std::isdigit(static_cast<unsigned char>(line[1])) && std::isdigit(static_cast<unsigned char>(line[2])) &&
           (line[3] == ' ' || line[3] == '-');
}

int replyNumber(const QString& reply) {
    return reply.left(3).toInt();
}

// The folder a "257" reply names: the text between its first double quote and the next lone one
// (a doubled quote stands for one inside the name).
std::optional<QString> quotedPath(const QString& reply) {
    const qsizetype open = reply.indexOf(u'"');
    if (open < 0)
        return std::nullopt;
    QString path;
    for (qsizetype i = open + 1; i < reply.size(); ++i) {
        if (reply[i] == u'"') {
            if (i + 1 < reply.size() && reply[i + 1] == u'"') {
                path += u'"';
                ++i;
                continue;
            }
            return path;
        }
        path += reply[i];
    }
    return std::nullopt;
}

// "/a/b/" -> "/a/b"; "" and "/" -> "/".
QString withoutTrailingSlash(QString path) {
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path.isEmpty() ? QStringLiteral("/") : path;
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

struct cFTP::Session {
    // The connection is kept in the multi handle's cache between operations, so the multi handle lives as
    // long as the session; the easy handle is reset and set up again for each operation.
    CurlMulti multi = makeCurlMulti();
    CurlEasy easy = makeCurlEasy();
    QByteArray baseUrl; ///< "ftp://host:port"
};

namespace ftpdetail {
struct Operation {
    QByteArray url;
    QList<QByteArray> quote;     ///< commands sent before anything else
    QList<QByteArray> postQuote; ///< commands sent after a transfer that completed
    bool nobody = false;
    bool binary = false;
    QByteArray listCommand; ///< "MLSD" or "LIST" for a listing
    QFile* source = nullptr;
    int64_t sourceSize = 0;
    QSaveFile* sink = nullptr;
    QByteArray* body = nullptr;
    int64_t total = 0;     ///< the size progress counts against
    bool progress = false; ///< raise FileTransferProgress and fill the notification
    bool notify = false;   ///< with progress: also the notification's bar and label
};

struct Outcome {
    CURLcode code = CURLE_OK;
    QString curlText;
    bool dataPhase = false; ///< the server accepted the transfer (a 1xx reply came)
    bool localRead = false; ///< the local file failed while being read
    bool localWrite = false;
    bool stalled = false;
    int64_t moved = 0;
    int64_t contentLength = -1;
    QString entryPath;
    QString reply; ///< the server's last whole reply during the operation
};
} // namespace ftpdetail

namespace {
// What the callbacks of one operation fill.
struct Transfer {
    ftpdetail::Outcome* out = nullptr;
    QFile* source = nullptr;
    int64_t sourceLeft = 0;
    QSaveFile* sink = nullptr;
    QByteArray* body = nullptr;
    SteadyClock::time_point lastActivity;
    QByteArray openReply; ///< the code of a multi-line reply still being read
    QString reply;        ///< the reply being read or the last one
    QString* lastReply = nullptr;
    std::function<void(int64_t)> onMoved;
    bool memoryFailed = false;
};

size_t onReplyLine(char* data, size_t size, size_t count, void* user) noexcept {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    t->lastActivity = SteadyClock::now();
    try {
        QByteArray line(data, static_cast<qsizetype>(n));
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        if (!t->openReply.isEmpty()) {
            t->reply += QStringLiteral("\r\n") + textcodec::decode(line);
            if (line.startsWith(t->openReply + ' '))
                t->openReply.clear();
        } else if (isReplyStart(line)) {
            t->reply = textcodec::decode(line);
            if (line[3] == '-')
                t->openReply = line.left(3);
            else if (line[0] == '1')
                t->out->dataPhase = true;
        } else {
            return n; // a line libcurl made up itself ("Content-Length: …"), not the server's
        }
        if (t->openReply.isEmpty()) {
            *t->lastReply = t->reply;
            t->out->reply = t->reply;
        }
    } catch (...) {
        t->memoryFailed = true;
        return 0;
    }
    return n;
}

size_t onRead(char* buffer, size_t size, size_t count, void* user) noexcept {
    auto* t = static_cast<Transfer*>(user);
    t->lastActivity = SteadyClock::now();
    const int64_t want = std::min<int64_t>(static_cast<int64_t>(size * count), t->sourceLeft);
    if (want <= 0)
        return 0;
    const qint64 got = t->source->read(buffer, want);
    if (got < 0) {
        t->out->localRead = true;
        return CURL_READFUNC_ABORT;
    }
    t->sourceLeft -= got;
    if (got > 0 && t->onMoved)
        t->onMoved(got);
    return static_cast<size_t>(got);
}

size_t onWrite(char* data, size_t size, size_t count, void* user) noexcept {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    t->lastActivity = SteadyClock::now();
    if (t->sink) {
        if (t->sink->write(data, static_cast<qint64>(n)) != static_cast<qint64>(n)) {
            t->out->localWrite = true;
            return 0;
        }
    } else if (t->body) {
        try {
            t->body->append(data, static_cast<qsizetype>(n));
        } catch (...) {
            t->memoryFailed = true;
            return 0;
        }
    }
    if (n > 0 && t->onMoved)
        t->onMoved(static_cast<int64_t>(n));
    return n;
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

FtpTimeouts FtpTimeouts::configured() {
    FtpTimeouts t;
    bool ok = false;
    const int seconds = ProgramSettings::instance().value(QStringLiteral("FtpStallSeconds")).trimmed().toInt(&ok);
    if (ok && seconds >= 1 && seconds <= 3600)
        t.stall = std::chrono::seconds(seconds);
    return t;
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
    return absolute.left(slash + 1) + u'.' + absolute.mid(slash + 1) + u'.' + m_partTag + u'.' + ending;
}

void cFTP::SetLastErrorMessage(int number, const QString& routine, const QString& detail) {
    m_lastErrorCode = number;
    if (number == code::ExtendedError) {
        // The server refused a command: its reply says why, in its own words.
        m_lastError = m_lastReply;
        if (!OcultarMsg) {
            ProgressWindow& w = ProgressWindow::instance();
            w.setFile(m_lastError);
            w.refreshWindow();
        }
        return;
    }
    QString message = messageOf(number);
    if (!detail.isEmpty())
        message += (message.isEmpty() ? QString() : QStringLiteral(" ")) + u'(' + detail + u')';
    m_lastError =
        routine + QStringLiteral(" error code: ") + QString::number(number) + QStringLiteral(" Message: ") + message;
}

bool cFTP::ready(const QString& routine) {
    if (m_busy) {
        SetLastErrorMessage(code::Busy, routine);
        return false;
    }
    if (m_gaveUp) {
        // Another try would wait as long again for a server that is not answering.
        CloseConnection();
        m_gaveUp = true;
        SetLastErrorMessage(code::Timeout, routine,
                            QStringLiteral("the server stopped answering; the connection was given up"));
        return false;
    }
    if (!isConnected()) {
        SetLastErrorMessage(code::InvalidHandle, routine);
        return false;
    }
    return true;
}

std::optional<QString> cFTP::absolutePath(const QString& name, const QString& routine) {
    if (hasControlCharacter(name)) {
        // A line break would end the command and start another one on the server.
        SetLastErrorMessage(code::InvalidName, routine);
        return std::nullopt;
    }
    if (name.startsWith(u'/'))
        return name;
    const QString base = withoutTrailingSlash(m_currentDir);
    return base == u"/" ? u'/' + name : base + u'/' + name;
}

namespace {
// The URL of an absolute server path: "%2F" keeps it absolute whatever the login folder; every part is
// percent-encoded, so blanks, "#", "?" and "%" in names are sent as they are.
QByteArray urlOf(const QByteArray& base, const QString& absolute, bool folder) {
    QByteArray url = base + "/%2F";
    const QStringList parts = absolute.mid(1).split(u'/');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            url += '/';
        url += QUrl::toPercentEncoding(parts[i]);
    }
    if (folder && !url.endsWith('/'))
        url += '/';
    return url;
}
} // namespace

cFTP::Outcome cFTP::run(Operation& op) {
    Outcome out;
    m_busy = true;
    struct BusyReset {
        bool& busy;
        ~BusyReset() { busy = false; }
    } busyReset{m_busy};

    char errorBuffer[CURL_ERROR_SIZE] = {};
    Transfer t;
    t.out = &out;
    t.source = op.source;
    t.sourceLeft = op.sourceSize;
    t.sink = op.sink;
    t.body = op.body;
    t.lastReply = &m_lastReply;

    // Progress: a FileTransferProgress after every whole block; the notification at most every
    // RepaintInterval, so many small blocks cost no repaints.
    int64_t nextMark = BlockSize;
    const int64_t unit = barUnit(op.total);
    SteadyClock::time_point lastRepaint{};
    NotificationWindow* notification = op.notify ? &NotificationWindow::instance() : nullptr;
    if (op.progress) {
        t.onMoved = [&](int64_t n) {
            out.moved += n;
            while (out.moved >= nextMark) {
                if (m_observer)
                    m_observer->FileTransferProgress(nextMark, op.total);
                nextMark += BlockSize;
            }
            if (notification && SteadyClock::now() - lastRepaint >= RepaintInterval) {
                lastRepaint = SteadyClock::now();
                notification->setValue(static_cast<int>(std::min(out.moved, op.total) / unit));
                notification->setProgress(MuestraMB(out.moved, op.total));
            }
        };
    } else {
        t.onMoved = [&out](int64_t n) { out.moved += n; };
    }

    CurlSlist quote;
    for (const QByteArray& c : op.quote)
        appendCurlSlist(quote, c.constData());
    CurlSlist postQuote;
    for (const QByteArray& c : op.postQuote)
        appendCurlSlist(postQuote, c.constData());
    const QByteArray user = m_user.toUtf8();

    CURL* h = m_session->easy.get();
    curl_easy_reset(h);
    const long stallSeconds =
        std::max<long>(1, static_cast<long>((m_timeouts.stall.count() + 999) / 1000)); // libcurl counts seconds
    CURLcode set = CURLE_OK;
    auto option = [&set](CURLcode c) {
        if (set == CURLE_OK)
            set = c;
    };
    option(curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer));
    option(curl_easy_setopt(h, CURLOPT_URL, op.url.constData()));
    option(curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "ftp"));
    option(curl_easy_setopt(h, CURLOPT_PROXY, "")); // the connection goes to the server named, never elsewhere
    option(curl_easy_setopt(h, CURLOPT_USERNAME, user.constData()));
    option(curl_easy_setopt(h, CURLOPT_PASSWORD, m_password.constData()));
    option(curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L));
    option(curl_easy_setopt(h, CURLOPT_VERBOSE, 0L));
    option(curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_timeouts.connect.count())));
    option(curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, stallSeconds));
    option(curl_easy_setopt(h, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD)));
    if (!m_passiveOfConnection)
        option(curl_easy_setopt(h, CURLOPT_FTPPORT, "-"));
    option(curl_easy_setopt(h, CURLOPT_TRANSFERTEXT, op.binary ? 0L : 1L));
    option(curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &onReplyLine));
    option(curl_easy_setopt(h, CURLOPT_HEADERDATA, &t));
    option(curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &onWrite));
    option(curl_easy_setopt(h, CURLOPT_WRITEDATA, &t));
    if (quote)
        option(curl_easy_setopt(h, CURLOPT_QUOTE, quote.get()));
    if (postQuote)
        option(curl_easy_setopt(h, CURLOPT_POSTQUOTE, postQuote.get()));
    if (op.nobody)
        option(curl_easy_setopt(h, CURLOPT_NOBODY, 1L));
    if (!op.listCommand.isEmpty())
        option(curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, op.listCommand.constData()));
    if (op.source) {
        option(curl_easy_setopt(h, CURLOPT_UPLOAD, 1L));
        option(curl_easy_setopt(h, CURLOPT_READFUNCTION, &onRead));
        option(curl_easy_setopt(h, CURLOPT_READDATA, &t));
        option(curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(op.sourceSize)));
    }
    if (set != CURLE_OK) {
        out.code = set;
        out.curlText = QString::fromUtf8(curl_easy_strerror(set));
        return out;
    }

    // Nothing of this call may stay pointed at by the handle once it returns.
    struct ResetAfter {
        CURL* handle;
        ~ResetAfter() { curl_easy_reset(handle); }
    } resetAfter{h};
    CurlMultiAttachment attached(m_session->multi.get(), h);
    if (attached.code() != CURLM_OK) {
        out.code = CURLE_FAILED_INIT;
        out.curlText = QString::fromUtf8(curl_multi_strerror(attached.code()));
        return out;
    }
    t.lastActivity = SteadyClock::now();
    bool done = false;
    while (!done) {
        int running = 0;
        const CURLMcode mc = curl_multi_perform(m_session->multi.get(), &running);
        if (mc != CURLM_OK) {
            out.code = CURLE_FAILED_INIT;
            out.curlText = QString::fromUtf8(curl_multi_strerror(mc));
            return out;
        }
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(m_session->multi.get(), &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == h) {
                out.code = message->data.result;
                done = true;
            }
        }
        if (done || running == 0)
            break;
        if (SteadyClock::now() - t.lastActivity > m_timeouts.stall) {
            // Taking the handle out mid-way drops the connection without waiting for the server.
            out.code = CURLE_OPERATION_TIMEDOUT;
            out.stalled = true;
            m_gaveUp = true;
            out.curlText = QStringLiteral("nothing came from the server for %1 ms").arg(m_timeouts.stall.count());
            return out;
        }
        curl_multi_poll(m_session->multi.get(), nullptr, 0, PollMs, nullptr);
        // Time spent in the owner's events is no pause of the server.
        const SteadyClock::time_point before = SteadyClock::now();
        WorkGuard::processEvents();
        t.lastActivity += SteadyClock::now() - before;
    }
    if (t.memoryFailed)
        throw std::bad_alloc();
    if (out.code != CURLE_OK) {
        out.curlText = QString::fromUtf8(curl_easy_strerror(out.code));
        if (errorBuffer[0])
            out.curlText += QStringLiteral(": ") + QString::fromUtf8(errorBuffer).trimmed();
        if (out.code == CURLE_OPERATION_TIMEDOUT)
            m_gaveUp = true; // no connect, greeting or reply in time
        return out;
    }
    curl_off_t length = -1;
    if (curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK)
        out.contentLength = length;
    char* entry = nullptr;
    if (curl_easy_getinfo(h, CURLINFO_FTP_ENTRY_PATH, &entry) == CURLE_OK && entry)
        out.entryPath = QString::fromUtf8(entry);
    if (op.progress) {
        while (out.moved >= nextMark && m_observer) {
            m_observer->FileTransferProgress(nextMark, op.total);
            nextMark += BlockSize;
        }
    }
    return out;
}

namespace {
// The wininet-style number of a failed operation.
int numberOf(const ftpdetail::Outcome& out) {
    if (out.stalled || out.code == CURLE_OPERATION_TIMEDOUT)
        return code::Timeout;
    if (out.localRead)
        return code::ReadFault;
    if (out.localWrite)
        return code::WriteFault;
    switch (out.code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return code::NameNotResolved;
    case CURLE_COULDNT_CONNECT:
        return code::CannotConnect;
    default:
        break;
    }
    // The server answered the failed step with a refusal: its reply is the reason.
    if (replyNumber(out.reply) >= 400)
        return code::ExtendedError;
    switch (out.code) {
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_FTP_WEIRD_SERVER_REPLY:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_CANT_GET_HOST:
        return code::ConnectionAborted;
    default:
        return code::InternalError;
    }
}

} // namespace

bool cFTP::OpenConnection(const QString& sServer, const QString& sUser, const QString& sPassword,
                          const QString& sPort) {
    const QString routine = QStringLiteral("InternetConnect");
    if (m_busy) {
        SetLastErrorMessage(code::Busy, routine);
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
            SetLastErrorMessage(code::InvalidParameter, routine, QStringLiteral("port ") + portText);
            return false;
        }
    }
    const QString host = sServer.trimmed();
    QUrl url;
    url.setScheme(QStringLiteral("ftp"));
    url.setHost(host, QUrl::StrictMode);
    url.setPort(port);
    if (host.isEmpty() || !url.isValid() || url.host().isEmpty()) {
        SetLastErrorMessage(code::NameNotResolved, routine, host);
        return false;
    }
    if (hasControlCharacter(sUser) || hasControlCharacter(sPassword)) {
        // A line break would end the login command and start another one on the server.
        SetLastErrorMessage(code::InvalidName, routine);
        return false;
    }

    m_session = std::make_unique<Session>();
    m_session->baseUrl = url.toEncoded(QUrl::RemovePath);
    m_server = host;
    m_port = port;
    m_user = sUser;
    m_password = sPassword.toUtf8();
    m_passiveOfConnection = m_passive;
    m_mlsdOffered.reset();
    m_lastReply.clear();

    // Logging in at once: the server's greeting, USER, PASS and PWD (the login folder), nothing else.
    Operation op;
    op.url = m_session->baseUrl + '/';
    op.nobody = true;
    op.binary = m_binary;
    const Outcome out = run(op);
    if (out.code != CURLE_OK) {
        SetLastErrorMessage(numberOf(out), routine, out.curlText);
        m_session.reset();
        m_password.clear();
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
    m_session.reset();
    m_connected = false;
    m_gaveUp = false;
    m_currentDir.clear();
    m_password.fill('\0');
    m_password.clear();
}

bool cFTP::command(const QString& routine, const QList<QByteArray>& commands) {
    Operation op;
    op.url = m_session->baseUrl + '/';
    op.nobody = true;
    op.binary = m_binary;
    op.quote = commands;
    const Outcome out = run(op);
    if (out.code != CURLE_OK) {
        SetLastErrorMessage(numberOf(out), routine, out.curlText);
        return false;
    }
    return true;
}

bool cFTP::RenameFTPFile(const QString& sExisting, const QString& sNewName) {
    const QString routine = QStringLiteral("RenameFTPFile");
    if (!ready(routine))
        return false;
    const auto from = absolutePath(sExisting, routine);
    const auto to = from ? absolutePath(sNewName, routine) : std::nullopt;
    if (!to)
        return false;
    return command(routine, {"RNFR " + from->toUtf8(), "RNTO " + to->toUtf8()});
}

bool cFTP::pathCommand(const QString& routine, const QByteArray& verb, const QString& name) {
    if (!ready(routine))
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
    if (!ready(QStringLiteral("FtpGetCurrentDirectory")))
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
    if (!ready(routine))
        return fail();
    const auto path = absolutePath(sDir, routine);
    if (!path)
        return fail();
    Operation op;
    op.url = m_session->baseUrl + '/';
    op.nobody = true;
    op.binary = m_binary;
    op.quote = {"CWD " + path->toUtf8(), "PWD"};
    const bool wasOcultar = OcultarMsg;
    if (!record)
        OcultarMsg = true; // an unrecorded try shows nothing either
    const Outcome out = run(op);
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
    if (!ready(routine))
        return -2;
    const auto path = absolutePath(sFile, routine);
    if (!path)
        return -2;
    Operation op;
    op.url = urlOf(m_session->baseUrl, *path, false);
    op.nobody = true;
    op.binary = true; // the size in bytes, whatever the transfer type
    const Outcome out = run(op);
    if (out.code == CURLE_REMOTE_FILE_NOT_FOUND)
        return -1;
    if (out.code != CURLE_OK) {
        SetLastErrorMessage(numberOf(out), routine, out.curlText);
        return -2;
    }
    if (out.contentLength < 0) {
        SetLastErrorMessage(code::InternalError, routine, QStringLiteral("the server gave no size"));
        return -2;
    }
    return out.contentLength;
}

bool cFTP::upload(const QString& sLocal, const QString& sRemote, bool withProgress, const QString& routine) {
    const QString local = sLocal.trimmed();
    const QString remote = sRemote.trimmed();
    if (local.isEmpty() || remote.isEmpty())
        return false;
    if (!ready(routine))
        return false;
    const auto path = absolutePath(remote, routine);
    if (!path)
        return false;
    // The local file is opened before the server is asked for anything: one that cannot be read leaves
    // the remote side as it was.
    QFile source(local);
    if (QFileInfo(local).isDir() || !source.open(QIODevice::ReadOnly)) {
        const bool missing = !QFileInfo::exists(local);
        SetLastErrorMessage(missing ? code::FileNotFound : code::AccessDenied, routine, local);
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
    // Written under a hidden name and renamed in the same operation once the server confirmed the whole file.
    const QString part = partName(*path);
    Operation op;
    op.url = urlOf(m_session->baseUrl, part, false);
    op.postQuote = {"RNFR " + part.toUtf8(), "RNTO " + path->toUtf8()};
    op.binary = m_binary;
    op.source = &source;
    op.sourceSize = size;
    op.total = size;
    op.progress = withProgress;
    op.notify = notify;
    const Outcome out = run(op);
    if (out.code == CURLE_QUOTE_ERROR) {
        // The file arrived whole, but the server refused to give it the remote name.
        SetLastErrorMessage(numberOf(out), QStringLiteral("RenameFTPFile"), out.curlText);
        if (!replaceByRename(part, *path))
            return false;
    } else if (out.code != CURLE_OK) {
        const QString step = out.localRead   ? QStringLiteral("InternetWriteFile")
                             : out.dataPhase ? (out.moved >= size ? QStringLiteral("InternetWriteFile2")
                                                                  : QStringLiteral("InternetWriteFile"))
                                             : QStringLiteral("FtpOpenFile:PutFile");
        SetLastErrorMessage(numberOf(out), step, out.localRead ? local : out.curlText);
        // A server that refused the data, or a local file that failed, leaves a connection to clean up with;
        // after a lost or silent one the hidden file stays (the next upload of the name writes over it).
        if (out.localRead || (out.dataPhase && numberOf(out) == code::ExtendedError))
            removePart(part);
        return false;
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

bool cFTP::replaceByRename(const QString& part, const QString& target) {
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
    // Some servers (IIS, for one) do not rename onto an existing file. Only a file is moved aside, never a
    // folder, and it is put back when the new one cannot take its place.
    if (refusalCode != code::ExtendedError || !isConnected())
        return fail(true);
    if (GetFTPFileSize(target) < 0)
        return fail(true);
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
    const QString keptError = m_lastError;
    const int keptCode = m_lastErrorCode;
    const bool wasOcultar = OcultarMsg;
    OcultarMsg = true; // a clean-up shows nothing of its own
    if (isConnected() && !m_busy)
        command(QStringLiteral("DeleteFTPFile"), {"DELE " + part.toUtf8()});
    OcultarMsg = wasOcultar;
    m_lastError = keptError;
    m_lastErrorCode = keptCode;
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
    if (!ready(routine))
        return false;
    const auto path = absolutePath(remote, routine);
    if (!path)
        return false;
    const int64_t size = GetFTPFileSize(remote);
    if (size == -1) {
        SetLastErrorMessage(code::FileNotFound, routine, QStringLiteral("no remote file ") + remote);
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
        SetLastErrorMessage(code::WriteFault, routine, local + QStringLiteral(": ") + sink.errorString());
        return false;
    }
    Operation op;
    op.url = urlOf(m_session->baseUrl, *path, false);
    op.binary = m_binary;
    op.sink = &sink;
    op.total = size;
    op.progress = withProgress;
    op.notify = notify;
    const Outcome out = run(op);
    if (out.code != CURLE_OK) {
        sink.cancelWriting();
        const QString step = out.localWrite  ? QStringLiteral("InternetReadFile")
                             : out.dataPhase ? QStringLiteral("InternetReadFile")
                                             : QStringLiteral("FtpOpenFile:GetFile");
        SetLastErrorMessage(numberOf(out), step, out.localWrite ? local : out.curlText);
        return false;
    }
    if (!sink.commit()) {
        SetLastErrorMessage(code::WriteFault, routine, local + QStringLiteral(": ") + sink.errorString());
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
    Operation op;
    op.url = urlOf(m_session->baseUrl, folder, true);
    op.listCommand = mlsd ? QByteArray("MLSD") : QByteArray("LIST");
    op.body = body;
    const Outcome out = run(op);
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

const cDirList* cFTP::GetDirectoryListing(const QString& sFilter) {
    m_directory.reset();
    const QString routine = QStringLiteral("FtpFindFirstFile");
    if (!ready(routine))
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
    QByteArray body;
    bool notOffered = false;
    bool ok = false;
    if (m_mlsdOffered.value_or(true)) {
        ok = listInto(*folder, true, &body, &notOffered);
        if (ok)
            m_mlsdOffered = true;
        else if (notOffered)
            m_mlsdOffered = false;
    }
    std::vector<cDirItem> items;
    if (ok) {
        items = remotelisting::parseMlsd(body);
    } else if (m_mlsdOffered == false) {
        body.clear();
        if (!listInto(*folder, false, &body, &notOffered))
            return nullptr;
        items = remotelisting::parseList(body, QDate::currentDate());
    } else {
        return nullptr;
    }
    auto list = std::make_unique<cDirList>();
    for (cDirItem& item : items)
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
