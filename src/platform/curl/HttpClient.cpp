#include "HttpClient.h"

#include "CurlHandles.h"
#include "platform/util/WorkGuard.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <vector>

namespace {
using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long one wait for socket activity lasts before the limits are checked and, with
// HttpWait::EventLoop, Qt's events are processed.
constexpr int PollMs = 20;

CurlError requestError(const QString& description) {
    CurlError e;
    e.code = CURLE_BAD_FUNCTION_ARGUMENT;
    e.description = description;
    return e;
}

// A connection's socket. Its inode tells it from a later socket that is given its number once it is closed.
struct Socket {
    curl_socket_t fd;
    ino_t inode;
    uint64_t arrived = 0; ///< the bytes that had reached this machine on it when last looked at
};

// What the callbacks fill while the transfer runs.
struct Transfer {
    HttpReply reply;
    QSaveFile* file = nullptr;
    bool writeFailed = false;
    bool outOfMemory = false;
    qsizetype limit = 0;    ///< the most the reply may hold
    qsizetype received = 0; ///< what came of it so far: status lines, headers and body
    bool tooLarge = false;
    SteadyClock::time_point lastActivity;
    curl_off_t uploaded = 0;
    curl_off_t uploadTotal = 0;
    bool answered = false; ///< a byte of the answer came: the request is out
    std::vector<Socket> sockets;
};

// libcurl hands the status line and the headers over only line by line, so a reply that comes a byte at a
// time would look like silence until a line is whole. What reached the sockets is counted instead: every
// byte from the server, as it comes. (With https it counts what the encryption adds too.)
uint64_t bytesArrived(Transfer& t) {
    uint64_t sum = 0;
    for (Socket& s : t.sockets) {
        struct stat st {};
        tcp_info info{};
        socklen_t length = sizeof info;
        // A socket already closed keeps what it had when last looked at.
        if (fstat(s.fd, &st) == 0 && st.st_ino == s.inode &&
            getsockopt(s.fd, IPPROTO_TCP, TCP_INFO, &info, &length) == 0 &&
            length >= offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received)
            s.arrived = std::max<uint64_t>(s.arrived, info.tcpi_bytes_received);
        sum += s.arrived;
    }
    return sum;
}

int onSocket(void* user, curl_socket_t fd, curlsocktype purpose) noexcept {
    auto* t = static_cast<Transfer*>(user);
    struct stat st {};
    if (purpose != CURLSOCKTYPE_IPCXN || fstat(fd, &st) != 0)
        return CURL_SOCKOPT_OK;
    try {
        t->sockets.push_back({fd, st.st_ino});
    } catch (...) {
        t->outOfMemory = true;
        return CURL_SOCKOPT_ERROR;
    }
    return CURL_SOCKOPT_OK;
}

// Counts what arrived against the reply's limit; false, stopping the transfer, once it is past it.
bool withinLimit(Transfer* t, size_t n) {
    if (n > size_t(t->limit - t->received)) {
        t->tooLarge = true;
        return false;
    }
    t->received += qsizetype(n);
    return true;
}

// libcurl is C: nothing may be thrown through it, so each callback stops the transfer instead.
size_t onHeader(char* data, size_t size, size_t count, void* user) noexcept {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    t->lastActivity = SteadyClock::now();
    t->answered = true;
    if (!withinLimit(t, n))
        return 0;
    try {
        QByteArray line(data, static_cast<qsizetype>(n));
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        if (line.startsWith("HTTP/")) {
            // Each status line starts an answer: an interim "100 Continue" leaves nothing behind.
            t->reply.headers.clear();
            const qsizetype codeStart = line.indexOf(' ');
            const qsizetype reasonStart = codeStart < 0 ? -1 : line.indexOf(' ', codeStart + 1);
            t->reply.statusText =
                reasonStart < 0 ? QString() : QString::fromLatin1(line.mid(reasonStart + 1).trimmed());
        } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
            t->reply.headers.emplace_back(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
        }
    } catch (...) {
        t->outOfMemory = true;
        return 0;
    }
    return n;
}

size_t onBody(char* data, size_t size, size_t count, void* user) noexcept {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    t->lastActivity = SteadyClock::now();
    if (!withinLimit(t, n))
        return 0;
    if (t->file) {
        if (t->file->write(data, static_cast<qint64>(n)) != static_cast<qint64>(n)) {
            t->writeFailed = true;
            return 0;
        }
        return n;
    }
    try {
        t->reply.body.append(data, static_cast<qsizetype>(n));
    } catch (...) {
        t->outOfMemory = true;
        return 0;
    }
    return n;
}

bool hasLineBreak(const QByteArray& text) {
    return text.contains('\r') || text.contains('\n');
}

CurlError timedOut(const QString& detail, std::chrono::milliseconds limit) {
    CurlError e = CurlError::fromCode(CURLE_OPERATION_TIMEDOUT);
    e.curlText += detail.arg(limit.count());
    return e;
}

// Where a request stood when its total deadline ran out: a reply that came a byte at a time is told from one
// that never started, and both from a name lookup that never ended.
QString whereItStood(const HttpRequest& request, CURL* h, bool connected, uint64_t fromServer) {
    if (connected && fromServer > 0)
        return (request.url.startsWith(QStringLiteral("https:"), Qt::CaseInsensitive)
                    ? QStringLiteral("; %1 encrypted bytes had come from the server")
                    : QStringLiteral("; %1 bytes had come from the server"))
            .arg(static_cast<qulonglong>(fromServer));
    if (connected)
        return QStringLiteral("; nothing had come from the server");
    curl_off_t looked = 0;
    curl_easy_getinfo(h, CURLINFO_NAMELOOKUP_TIME_T, &looked);
    return looked == 0 ? QStringLiteral("; the server's name was still being looked up")
                       : QStringLiteral("; the connection with the server was not set up yet");
}

CurlError tooLarge(qsizetype limit) {
    CurlError e = CurlError::fromCode(CURLE_FILESIZE_EXCEEDED);
    e.curlText += QStringLiteral(": the reply holds more than %1 bytes").arg(limit);
    return e;
}

CurlError cancelled() {
    return CurlError::fromCode(CURLE_ABORTED_BY_CALLBACK);
}

// Only a wait that lets events run can hear the person's stop; one asked for before the request, it is
// not sent at all.
bool stopAsked(const HttpRequest& request) {
    return request.wait == HttpWait::EventLoop && WorkGuard::stopRequested();
}

HttpResult perform(const HttpRequest& request, QSaveFile* file) {
    for (const HttpHeader& h : request.headers)
        if (hasLineBreak(h.first) || hasLineBreak(h.second) || h.first.isEmpty())
            return requestError(QStringLiteral("A request header is not valid"));
    if (hasLineBreak(request.contentType))
        return requestError(QStringLiteral("The content type is not valid"));
    if (stopAsked(request))
        return cancelled();

    // What the handles point at is declared first, so it outlives them.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    Transfer t;
    t.file = file;
    t.limit = std::max<qsizetype>(request.maxReplyBytes, 0);
    CurlSlist headers;
    const QByteArray url = request.url.toUtf8();
    const QByteArray caFile = request.caFile.toLocal8Bit();
    CurlMulti multi = makeCurlMulti();
    CurlEasy easy = makeCurlEasy();
    const bool post = request.method == HttpMethod::Post;

    for (const HttpHeader& h : request.headers) {
        // "Name;" is libcurl's way of sending a header with an empty value.
        const QByteArray line = h.second.isEmpty() ? h.first + ';' : h.first + ": " + h.second;
        appendCurlSlist(headers, line.constData());
    }
    if (post) {
        appendCurlSlist(headers, request.contentType.isEmpty() ? "Content-Type:"
                                                               : ("Content-Type: " + request.contentType).constData());
        appendCurlSlist(headers, "Expect:"); // send the body at once, without waiting for "100 Continue"
        t.uploadTotal = request.body.size();
    }

    const long connectMs = static_cast<long>((request.timeouts.resolve + request.timeouts.connect).count());
    CURL* h = easy.get();
    CURLcode set = CURLE_OK;
    auto option = [&set](CURLcode code) {
        if (set == CURLE_OK)
            set = code;
    };
    option(curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer));
    option(curl_easy_setopt(h, CURLOPT_URL, url.constData()));
    option(curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https"));
    option(curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L));
    // The request goes only to the host the caller named: no proxy from the environment either.
    option(curl_easy_setopt(h, CURLOPT_PROXY, ""));
    option(curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)));
    option(curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L));
    // A request given up during a name lookup (its deadline, the person's stop) leaves the lookup to end on its
    // own thread, which frees what it holds itself: without this, taking the handle out waits for the lookup
    // however long the name server takes, and neither the deadline nor the stop would hold.
    option(curl_easy_setopt(h, CURLOPT_QUICK_EXIT, 1L));
    option(curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L));
    option(curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L));
    if (!caFile.isEmpty())
        option(curl_easy_setopt(h, CURLOPT_CAINFO, caFile.constData()));
    option(curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, connectMs));
    // A body whose announced length is past the limit is refused before any of it is read.
    option(curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.limit)));
    option(curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &onHeader));
    option(curl_easy_setopt(h, CURLOPT_HEADERDATA, &t));
    option(curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &onBody));
    option(curl_easy_setopt(h, CURLOPT_WRITEDATA, &t));
    option(curl_easy_setopt(h, CURLOPT_SOCKOPTFUNCTION, &onSocket));
    option(curl_easy_setopt(h, CURLOPT_SOCKOPTDATA, &t));
    option(curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get()));
    if (post) {
        option(curl_easy_setopt(h, CURLOPT_POST, 1L));
        option(curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size())));
        option(curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.constData()));
    } else {
        option(curl_easy_setopt(h, CURLOPT_HTTPGET, 1L));
    }
    if (set != CURLE_OK)
        return CurlError::fromCode(set, errorBuffer);

    CurlMultiAttachment attached(multi.get(), h);
    if (attached.code() != CURLM_OK)
        return requestError(QString::fromUtf8(curl_multi_strerror(attached.code())));

    const SteadyClock::time_point start = SteadyClock::now();
    t.lastActivity = start;
    bool connected = false;
    uint64_t arrived = 0;              // bytes from the server so far
    uint64_t arrivedBeforeRequest = 0; // of them, those of the connection's set-up (a TLS handshake)
    for (;;) {
        int running = 0;
        const CURLMcode mc = curl_multi_perform(multi.get(), &running);
        if (mc != CURLM_OK)
            return requestError(QString::fromUtf8(curl_multi_strerror(mc)));
        if (t.tooLarge)
            return tooLarge(t.limit);
        if (running == 0)
            break;
        if (const uint64_t count = bytesArrived(t); count != arrived) {
            arrived = count;
            t.lastActivity = SteadyClock::now();
        }
        if (SteadyClock::now() - start > request.timeouts.total)
            return timedOut(QStringLiteral(": the request did not end within %1 ms") +
                                whereItStood(request, h, connected, arrived - arrivedBeforeRequest),
                            request.timeouts.total);
        if (!connected) {
            // Until the request can go out, libcurl's connect limit applies; the pauses count from then.
            curl_off_t pretransfer = 0;
            curl_easy_getinfo(h, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
            if (pretransfer > 0) {
                connected = true;
                arrivedBeforeRequest = arrived;
                t.lastActivity = std::max(t.lastActivity, start + std::chrono::microseconds(pretransfer));
            }
        }
        if (connected) {
            curl_off_t uploaded = 0;
            curl_easy_getinfo(h, CURLINFO_SIZE_UPLOAD_T, &uploaded);
            if (uploaded != t.uploaded) {
                t.uploaded = uploaded;
                t.lastActivity = SteadyClock::now();
            }
            const bool sending = t.uploaded < t.uploadTotal && !t.answered;
            const milliseconds limit = sending ? request.timeouts.send : request.timeouts.receive;
            if (SteadyClock::now() - t.lastActivity > limit)
                return timedOut(sending ? QStringLiteral(": nothing could be sent for %1 ms")
                                        : QStringLiteral(": nothing was received for %1 ms"),
                                limit);
        }
        curl_multi_poll(multi.get(), nullptr, 0, PollMs, nullptr);
        if (request.wait == HttpWait::EventLoop && QCoreApplication::instance()) {
            // Time spent in the caller's events (another request started from a timer, say) is not a
            // pause of this transfer: its data may be waiting unread.
            const SteadyClock::time_point before = SteadyClock::now();
            WorkGuard::processEvents();
            t.lastActivity += SteadyClock::now() - before;
            if (stopAsked(request))
                return cancelled();
        }
    }

    CURLcode code = CURLE_OK;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued))
        if (message->msg == CURLMSG_DONE && message->easy_handle == h)
            code = message->data.result;
    if (t.outOfMemory)
        throw std::bad_alloc();
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        return tooLarge(t.limit);
    if (code != CURLE_OK) {
        CurlError e = CurlError::fromCode(code, errorBuffer);
        if (t.writeFailed && file)
            e.description = QStringLiteral("The file could not be written: ") + file->fileName();
        return e;
    }
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &t.reply.status);
    return std::move(t.reply);
}

} // namespace

HttpResult HttpClient::send(const HttpRequest& request) {
    return perform(request, nullptr);
}

HttpResult HttpClient::download(const HttpRequest& request, const QString& localFile) {
    QSaveFile file(localFile);
    if (!file.open(QIODevice::WriteOnly)) {
        CurlError e;
        e.code = CURLE_WRITE_ERROR;
        e.curlText = file.errorString();
        e.description = QStringLiteral("The file could not be written: ") + localFile;
        return e;
    }
    HttpRequest get = request;
    get.method = HttpMethod::Get;
    get.body.clear();
    HttpResult result = perform(get, &file);
    if (!result.ok() || result.reply().status < 200 || result.reply().status > 299) {
        file.cancelWriting(); // the unfinished file is removed with the holder
        return result;
    }
    if (!file.commit()) {
        CurlError e;
        e.code = CURLE_WRITE_ERROR;
        e.curlText = file.errorString();
        e.description = QStringLiteral("The file could not be written: ") + localFile;
        return e;
    }
    return result;
}
