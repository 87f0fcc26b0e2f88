#include "FtpSession.h"

#include "FtpReply.h"

#include "platform/util/TextDecoding.h"
#include "platform/util/WorkGuard.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <new>

namespace {
using SteadyClock = std::chrono::steady_clock;

// How long one wait for the sockets lasts before the pause limit is checked and events run.
constexpr int PollMs = 20;

// What the callbacks of one operation fill.
struct Transfer {
    FtpOutcome* out = nullptr;
    QFile* source = nullptr;
    int64_t sourceLeft = 0;
    QSaveFile* sink = nullptr;
    QByteArray* body = nullptr;
    SteadyClock::time_point lastActivity;
    QByteArray openReply; ///< the code of a multi-line reply still being read
    QString reply;        ///< the reply being read or the last one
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
        } else if (ftpreply::isReplyStart(line)) {
            t->reply = textcodec::decode(line);
            if (line[3] == '-')
                t->openReply = line.left(3);
            else if (line[0] == '1')
                t->out->dataPhase = true;
        } else {
            return n; // a line libcurl made up itself ("Content-Length: …"), not the server's
        }
        if (t->openReply.isEmpty())
            t->out->reply = t->reply;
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

FtpSession::FtpSession(QByteArray baseUrl, QByteArray user, QByteArray password, bool passive)
    : m_baseUrl(std::move(baseUrl)), m_user(std::move(user)), m_password(std::move(password)), m_passive(passive) {}

FtpSession::~FtpSession() {
    m_password.fill('\0');
}

QByteArray FtpSession::urlOf(const QString& absolute, bool folder) const {
    QByteArray url = m_baseUrl + "/%2F";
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

FtpOutcome FtpSession::run(const FtpOperation& op, const FtpTimeouts& timeouts,
                           const std::function<void(int64_t moved)>& onMoved) {
    FtpOutcome out;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    Transfer t;
    t.out = &out;
    t.source = op.source;
    t.sourceLeft = op.sourceSize;
    t.sink = op.sink;
    t.body = op.body;
    t.onMoved = [&out, &onMoved](int64_t n) {
        out.moved += n;
        if (onMoved)
            onMoved(out.moved);
    };

    CurlSlist quote;
    for (const QByteArray& c : op.quote)
        appendCurlSlist(quote, c.constData());
    CurlSlist postQuote;
    for (const QByteArray& c : op.postQuote)
        appendCurlSlist(postQuote, c.constData());

    CURL* h = m_easy.get();
    curl_easy_reset(h);
    const long stallSeconds =
        std::max<long>(1, static_cast<long>((timeouts.stall.count() + 999) / 1000)); // libcurl counts seconds
    CURLcode set = CURLE_OK;
    auto option = [&set](CURLcode c) {
        if (set == CURLE_OK)
            set = c;
    };
    option(curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer));
    option(curl_easy_setopt(h, CURLOPT_URL, op.url.constData()));
    option(curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "ftp"));
    option(curl_easy_setopt(h, CURLOPT_PROXY, "")); // the connection goes to the server named, never elsewhere
    option(curl_easy_setopt(h, CURLOPT_USERNAME, m_user.constData()));
    option(curl_easy_setopt(h, CURLOPT_PASSWORD, m_password.constData()));
    option(curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L));
    option(curl_easy_setopt(h, CURLOPT_VERBOSE, 0L));
    option(curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.connect.count())));
    option(curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, stallSeconds));
    option(curl_easy_setopt(h, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD)));
    if (!m_passive)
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
    CurlMultiAttachment attached(m_multi.get(), h);
    if (attached.code() != CURLM_OK) {
        out.code = CURLE_FAILED_INIT;
        out.curlText = QString::fromUtf8(curl_multi_strerror(attached.code()));
        return out;
    }
    t.lastActivity = SteadyClock::now();
    bool done = false;
    while (!done) {
        int running = 0;
        const CURLMcode mc = curl_multi_perform(m_multi.get(), &running);
        if (mc != CURLM_OK) {
            out.code = CURLE_FAILED_INIT;
            out.curlText = QString::fromUtf8(curl_multi_strerror(mc));
            return out;
        }
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(m_multi.get(), &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == h) {
                out.code = message->data.result;
                done = true;
            }
        }
        if (done || running == 0)
            break;
        if (SteadyClock::now() - t.lastActivity > timeouts.stall) {
            // Taking the handle out mid-way drops the connection without waiting for the server.
            out.code = CURLE_OPERATION_TIMEDOUT;
            out.stalled = true;
            out.curlText = QStringLiteral("nothing came from the server for %1 ms").arg(timeouts.stall.count());
            return out;
        }
        curl_multi_poll(m_multi.get(), nullptr, 0, PollMs, nullptr);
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
        return out;
    }
    curl_off_t length = -1;
    if (curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK)
        out.contentLength = length;
    char* entry = nullptr;
    if (curl_easy_getinfo(h, CURLINFO_FTP_ENTRY_PATH, &entry) == CURLE_OK && entry)
        out.entryPath = QString::fromUtf8(entry);
    return out;
}
