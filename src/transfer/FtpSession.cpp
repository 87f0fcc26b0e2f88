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
#include <optional>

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

// An operation the person's stop ended, or kept from starting.
void markStopped(FtpOutcome& out) {
    out.cancelled = true;
    out.curlText = QStringLiteral("stopped at the operator's request");
}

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
        if (t->openReply.isEmpty()) {
            t->out->replyBefore = t->out->reply;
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

/// One operation attached to the multi handle, and what its callbacks fill. It stays where it was made: its
/// callbacks point at it.
struct FtpSession::Active {
    CURL* handle = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    Transfer t;
    FtpOutcome out;
    CurlSlist quote;
    CurlSlist postQuote;
    std::unique_ptr<CurlMultiAttachment> attached;
    FtpTimeouts timeouts;
    std::optional<SteadyClock::duration> limit; ///< the whole-transfer limit, for a transfer of known size
    SteadyClock::time_point started;
    SteadyClock::duration inEvents{}; ///< time spent in the owner's events, which is no time of the server's
    bool ended = false;

    Active() = default;
    Active(const Active&) = delete;
    Active& operator=(const Active&) = delete;
    /// Nothing of the operation may stay pointed at by the handle once it is gone.
    ~Active() {
        attached.reset();
        if (handle)
            curl_easy_reset(handle);
    }
};

FtpSession::FtpSession(QByteArray baseUrl, QByteArray user, QByteArray password, bool passive)
    : m_baseUrl(std::move(baseUrl)), m_user(std::move(user)), m_password(std::move(password)), m_passive(passive) {}

FtpSession::~FtpSession() {
    m_behind.reset();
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

CURLcode FtpSession::setUp(Active& a, const FtpOperation& op) {
    Transfer& t = a.t;
    t.out = &a.out;
    t.source = op.source;
    t.sourceLeft = op.sourceSize;
    t.sink = op.sink;
    t.body = op.body;
    for (const QByteArray& c : op.quote)
        appendCurlSlist(a.quote, c.constData());
    for (const QByteArray& c : op.postQuote)
        appendCurlSlist(a.postQuote, c.constData());
    if (op.wholeBytes >= 0)
        a.limit = a.timeouts.transferLimit(op.wholeBytes);

    CURL* h = a.handle;
    curl_easy_reset(h);
    const long stallSeconds =
        std::max<long>(1, static_cast<long>((a.timeouts.stall.count() + 999) / 1000)); // libcurl counts seconds
    CURLcode set = CURLE_OK;
    auto option = [&set](CURLcode c) {
        if (set == CURLE_OK)
            set = c;
    };
    option(curl_easy_setopt(h, CURLOPT_ERRORBUFFER, a.errorBuffer));
    option(curl_easy_setopt(h, CURLOPT_URL, op.url.constData()));
    option(curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "ftp"));
    option(curl_easy_setopt(h, CURLOPT_PROXY, "")); // the connection goes to the server named, never elsewhere
    option(curl_easy_setopt(h, CURLOPT_USERNAME, m_user.constData()));
    option(curl_easy_setopt(h, CURLOPT_PASSWORD, m_password.constData()));
    option(curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L));
    // An operation ended during a name lookup (a limit, the person's stop) leaves the lookup to end on its own
    // thread, which frees what it holds itself; without this, taking the handle out (end(), ~Active) waits for
    // the lookup however long the name server takes. curl_easy_reset clears it again, but only after the
    // handle is out.
    option(curl_easy_setopt(h, CURLOPT_QUICK_EXIT, 1L));
    option(curl_easy_setopt(h, CURLOPT_VERBOSE, 0L));
    option(curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(a.timeouts.connect.count())));
    option(curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, stallSeconds));
    option(curl_easy_setopt(h, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD)));
    if (!m_passive)
        option(curl_easy_setopt(h, CURLOPT_FTPPORT, "-"));
    option(curl_easy_setopt(h, CURLOPT_TRANSFERTEXT, op.binary ? 0L : 1L));
    option(curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &onReplyLine));
    option(curl_easy_setopt(h, CURLOPT_HEADERDATA, &t));
    option(curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &onWrite));
    option(curl_easy_setopt(h, CURLOPT_WRITEDATA, &t));
    if (a.quote)
        option(curl_easy_setopt(h, CURLOPT_QUOTE, a.quote.get()));
    if (a.postQuote)
        option(curl_easy_setopt(h, CURLOPT_POSTQUOTE, a.postQuote.get()));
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
    return set;
}

bool FtpSession::attach(Active& a) {
    a.attached = std::make_unique<CurlMultiAttachment>(m_multi.get(), a.handle);
    if (a.attached->code() != CURLM_OK) {
        a.ended = true;
        a.out.code = CURLE_FAILED_INIT;
        a.out.curlText = QString::fromUtf8(curl_multi_strerror(a.attached->code()));
        a.attached.reset();
        return false;
    }
    a.started = SteadyClock::now();
    a.t.lastActivity = a.started;
    return true;
}

void FtpSession::end(Active& a, CURLcode code, bool reported) {
    a.ended = true;
    a.out.code = code;
    if (code != CURLE_OK && a.out.curlText.isEmpty()) {
        a.out.curlText = QString::fromUtf8(curl_easy_strerror(code));
        if (reported && a.errorBuffer[0])
            a.out.curlText += QStringLiteral(": ") + QString::fromUtf8(a.errorBuffer).trimmed();
    }
    if (code == CURLE_OK) {
        curl_off_t length = -1;
        if (curl_easy_getinfo(a.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK)
            a.out.contentLength = length;
        char* entry = nullptr;
        if (curl_easy_getinfo(a.handle, CURLINFO_FTP_ENTRY_PATH, &entry) == CURLE_OK && entry)
            a.out.entryPath = QString::fromUtf8(entry);
    }
    // Taking the handle out before libcurl has finished with it drops its connection without waiting for the
    // server.
    a.attached.reset();
    curl_easy_reset(a.handle);
}

void FtpSession::wait(Active& awaited) {
    Active* const both[] = {&awaited, m_behind && m_behind.get() != &awaited ? m_behind.get() : nullptr};
    auto forEachRunning = [&both](auto&& f) {
        for (Active* a : both)
            if (a && !a->ended)
                f(*a);
    };
    while (!awaited.ended) {
        int running = 0;
        const CURLMcode mc = curl_multi_perform(m_multi.get(), &running);
        if (mc != CURLM_OK) {
            forEachRunning([&](Active& a) {
                a.out.curlText = QString::fromUtf8(curl_multi_strerror(mc));
                end(a, CURLE_FAILED_INIT, false);
            });
            return;
        }
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(m_multi.get(), &queued)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            forEachRunning([&](Active& a) {
                if (message->easy_handle == a.handle)
                    end(a, message->data.result, true);
            });
        }
        const SteadyClock::time_point now = SteadyClock::now();
        forEachRunning([&](Active& a) {
            if (now - a.t.lastActivity > a.timeouts.stall) {
                a.out.stalled = true;
                a.out.curlText = QStringLiteral("nothing came from the server for %1 ms").arg(a.timeouts.stall.count());
                end(a, CURLE_OPERATION_TIMEDOUT, false);
            } else if (a.limit && now - a.started - a.inEvents > *a.limit) {
                a.out.tooSlow = true;
                a.out.curlText = QStringLiteral("the transfer took longer than %1 ms, its limit at %2 bytes per "
                                                "second; %3 bytes had moved")
                                     .arg(std::chrono::duration_cast<std::chrono::milliseconds>(*a.limit).count())
                                     .arg(a.timeouts.minimumRate)
                                     .arg(a.out.moved);
                end(a, CURLE_OPERATION_TIMEDOUT, false);
            }
        });
        if (awaited.ended)
            break;
        if (running == 0) {
            awaited.out.curlText = QStringLiteral("the operation ended without a result");
            end(awaited, CURLE_FAILED_INIT, false);
            break;
        }
        curl_multi_poll(m_multi.get(), nullptr, 0, PollMs, nullptr);
        const SteadyClock::time_point before = SteadyClock::now();
        WorkGuard::processEvents();
        const SteadyClock::duration spent = SteadyClock::now() - before;
        forEachRunning([&](Active& a) {
            a.t.lastActivity += spent;
            a.inEvents += spent;
        });
        if (WorkGuard::stopRequested()) {
            forEachRunning([&](Active& a) {
                markStopped(a.out);
                end(a, CURLE_ABORTED_BY_CALLBACK, false);
            });
        }
    }
}

FtpOutcome FtpSession::run(const FtpOperation& op, const FtpTimeouts& timeouts,
                           const std::function<void(int64_t moved)>& onMoved) {
    Active a;
    a.handle = m_easy.get();
    a.timeouts = timeouts;
    a.t.onMoved = [&a, &onMoved](int64_t n) {
        a.out.moved += n;
        if (onMoved)
            onMoved(a.out.moved);
    };
    if (WorkGuard::stopRequested()) {
        markStopped(a.out);
        a.out.code = CURLE_ABORTED_BY_CALLBACK;
        return a.out;
    }
    const CURLcode set = setUp(a, op);
    if (set != CURLE_OK) {
        a.out.code = set;
        a.out.curlText = QString::fromUtf8(curl_easy_strerror(set));
        return a.out;
    }
    if (!attach(a))
        return a.out;
    wait(a);
    if (a.t.memoryFailed)
        throw std::bad_alloc();
    return a.out;
}

bool FtpSession::startBehind(const QList<QByteArray>& commands, const FtpTimeouts& timeouts) {
    if (m_behind || WorkGuard::stopRequested())
        return false;
    if (!m_behindEasy)
        m_behindEasy = makeCurlEasy();
    auto a = std::make_unique<Active>();
    a->handle = m_behindEasy.get();
    a->timeouts = timeouts;
    FtpOperation op;
    op.url = m_baseUrl + '/';
    op.nobody = true;
    op.quote = commands;
    if (setUp(*a, op) != CURLE_OK || !attach(*a))
        return false;
    m_behind = std::move(a);
    // The first command goes out now, on an idle connection when there is one.
    int running = 0;
    curl_multi_perform(m_multi.get(), &running);
    return true;
}

FtpOutcome FtpSession::finishBehind() {
    if (!m_behind)
        return {};
    if (!m_behind->ended)
        wait(*m_behind);
    const std::unique_ptr<Active> a = std::move(m_behind);
    if (a->t.memoryFailed)
        throw std::bad_alloc();
    return a->out;
}

FtpOutcome FtpSession::abandonBehind() {
    if (!m_behind)
        return {};
    if (!m_behind->ended) {
        m_behind->out.stalled = true;
        m_behind->out.curlText = QStringLiteral("given up with the connection, which stopped answering");
        end(*m_behind, CURLE_OPERATION_TIMEDOUT, false);
    }
    const std::unique_ptr<Active> a = std::move(m_behind);
    return a->out;
}
