#include "FtpSession.h"

#include "FtpReply.h"

#include "platform/util/TextDecoding.h"
#include "platform/util/WorkGuard.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <new>
#include <optional>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
using SteadyClock = std::chrono::steady_clock;
using std::chrono::duration_cast;
using std::chrono::milliseconds;

// How long one wait for the sockets lasts before the limits are checked and events run.
constexpr int PollMs = 20;
// libcurl waits for some replies inside one call and calls its progress callback about once a second meanwhile;
// a callback this long after the wait's last pass is such a wait, and does the pass itself.
constexpr milliseconds InsideCall{100};
// The most of one reply kept: a reply that never ends is bounded in time by the limits, its text by this.
constexpr qsizetype MaxReplyChars = 16 * 1024;
// The whole replies kept of one operation: its commands' are the last ones.
constexpr qsizetype MaxReplies = 64;
// libcurl's own wait for a reply ends later than the session's limits, which say why an operation ended.
constexpr std::chrono::seconds ResponseBackstop{5};

// How many times in a row libcurl is called again at once when it gave no socket to wait on.
constexpr int MaxCallsAtOnce = 100;

// What the callbacks of one operation fill.
struct Transfer {
    FtpOutcome* out = nullptr;
    QFile* source = nullptr;
    int64_t sourceLeft = 0;
    QSaveFile* sink = nullptr;
    QByteArray* body = nullptr;
    int64_t maxBody = -1;
    SteadyClock::time_point lastActivity;
    QByteArray openReply; ///< the code of a multi-line reply still being read
    QString reply;        ///< the reply being read or the last one
    QStringList replies;  ///< the whole replies, in order (the last MaxReplies)
    std::function<void(int64_t)> onMoved;
    bool memoryFailed = false;
    bool tooLarge = false;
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
            if (t->reply.size() < MaxReplyChars)
                t->reply += QStringLiteral("\r\n") + textcodec::decode(line);
            if (line.startsWith(t->openReply + ' '))
                t->openReply.clear();
        } else if (ftpreply::isReplyStart(line)) {
            t->reply = textcodec::decode(line.left(MaxReplyChars));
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
            if (t->replies.size() >= MaxReplies)
                t->replies.removeFirst();
            t->replies << t->reply;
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
        if (t->tooLarge || (t->maxBody >= 0 && t->body->size() + static_cast<int64_t>(n) > t->maxBody)) {
            // What a listing sends past its cap is not kept; the session ends its data connection.
            t->tooLarge = true;
            return n;
        }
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
    FtpSession* session = nullptr;
    CURL* handle = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    Transfer t;
    FtpOutcome out;
    CurlSlist quote;
    CurlSlist postQuote;
    qsizetype judged = 0; ///< the commands of `quote`, whose replies the session judges itself
    std::unique_ptr<CurlMultiAttachment> attached;
    FtpTimeouts timeouts;
    std::optional<SteadyClock::duration> limit; ///< the whole-transfer limit, for a transfer of known size
    bool paced = false;
    bool listing = false;
    milliseconds within{0};
    /// The connection the operation opened last (after its control connection, when it opened one): its data
    /// connection, while open.
    curl_socket_t dataSocket = CURL_SOCKET_BAD;
    ino_t dataInode = 0;
    int64_t sourceSize = 0;
    curl_off_t written = 0; ///< an upload's bytes handed to the kernel
    int64_t taken = 0;      ///< an upload's bytes the server has taken: handed over, and no more held by the kernel
    /// Who hears an upload's `taken` as it grows.
    const std::function<void(int64_t)>* hearsTaken = nullptr;
    /// An upload's data connection once its last byte was handed over: libcurl has let it go, the session keeps it
    /// (its sending side shut, as a close would) to watch what the server still takes of it.
    int handedOver = -1;
    SteadyClock::time_point handedOverAt;
    /// The bytes the server had not taken of the upload when it last took some after the handover; -1 before it.
    int64_t untaken = -1;
    /// A listing cut at one of its bounds (the stop that cut it): its data connection ended, its login kept.
    Stop cut = Stop::None;
    SteadyClock::time_point started;
    SteadyClock::duration inEvents{}; ///< time spent in the owner's events, which is no time of the server's
    Stop stop = Stop::None;           ///< why the operation must end, once a check said so
    bool ended = false;

    Active() = default;
    Active(const Active&) = delete;
    Active& operator=(const Active&) = delete;
    void letGo() noexcept {
        if (handedOver >= 0)
            ::close(handedOver);
        handedOver = -1;
    }
    /// Nothing of the operation may stay pointed at by the handle once it is gone.
    ~Active() {
        letGo();
        attached.reset();
        if (handle)
            curl_easy_reset(handle);
    }
};

FtpSession::FtpSession(QByteArray baseUrl, QByteArray user, QByteArray password, bool passive)
    : m_baseUrl(std::move(baseUrl)), m_user(std::move(user)), m_password(std::move(password)), m_passive(passive) {}

void FtpSession::pinAddress(const QString& host, int port, const QByteArray& address) {
    const QByteArray name = host.toUtf8();
    in6_addr any{};
    if (address.isEmpty() || inet_pton(AF_INET, name.constData(), &any) == 1 ||
        inet_pton(AF_INET6, name.constData(), &any) == 1)
        return;
    CurlSlist entry;
    appendCurlSlist(
        entry, (name + ':' + QByteArray::number(port) + ':' + (address.contains(':') ? '[' + address + ']' : address))
                   .constData());
    m_resolve = std::move(entry);
}

int FtpSession::onSocketOpened(void* user, curl_socket_t fd, curlsocktype purpose) noexcept {
    // The data connection is the operation's last: accepted in active mode, opened otherwise. A socket libcurl later
    // closes without telling (an accepted one) is told from whatever gets its number next by its inode.
    struct stat st {};
    auto* a = static_cast<Active*>(user);
    if ((purpose == CURLSOCKTYPE_IPCXN || purpose == CURLSOCKTYPE_ACCEPT) && fstat(fd, &st) == 0) {
        a->dataSocket = fd;
        a->dataInode = st.st_ino;
    }
    return CURL_SOCKOPT_OK;
}

int FtpSession::onSocketClosing(void* user, curl_socket_t fd) noexcept {
    // Every connection of the session closes here, the session's own end included.
    const auto* s = static_cast<const FtpSession*>(user);
    Active* a = s ? s->m_awaited : nullptr;
    if (!a || fd != a->dataSocket)
        return ::close(fd);
    a->dataSocket = CURL_SOCKET_BAD;
    int queued = 0;
    if (a->t.source && a->t.sourceLeft == 0 && a->handedOver < 0 && ioctl(fd, SIOCOUTQ, &queued) == 0 &&
        shutdown(fd, SHUT_WR) == 0) {
        // libcurl lets an upload's data connection go once the kernel has its last byte, and waits for the server's
        // word on the whole file. The server sees the end of the data as a close shows it, and the session sees what
        // it still takes.
        a->handedOver = fd;
        a->untaken = std::max(queued, 0);
        a->handedOverAt = SteadyClock::now();
        a->t.lastActivity = a->handedOverAt;
        return 0;
    }
    return ::close(fd);
}

FtpSession::~FtpSession() {
    m_behind.reset();
    // libcurl says goodbye (QUIT) to each connection it still keeps and waits for the answer as long as the last
    // handle it saw would: a server that stopped answering would hold the end of the session that long. A handle of
    // the shortest reply time, seen last, makes that a second.
    auto seenLast = [this](CURLSH* cache) {
        const CurlEasy last = makeCurlEasy();
        curl_easy_setopt(last.get(), CURLOPT_SERVER_RESPONSE_TIMEOUT, 1L);
        if (cache)
            curl_easy_setopt(last.get(), CURLOPT_SHARE, cache);
        const CurlMultiAttachment seen(m_multi.get(), last.get());
    };
    try {
        seenLast(nullptr);
        if (m_behindCache)
            seenLast(m_behindCache.get());
    } catch (...) {
        // Without it the goodbye only takes longer.
    }
    // The connections close (onSocketClosing) while the session is whole.
    m_behindEasy.reset();
    m_behindCache.reset();
    m_easy.reset();
    m_multi.reset();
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

FtpOperation FtpSession::commands(const QList<QByteArray>& quote, bool binary) const {
    FtpOperation op;
    op.url = m_baseUrl + '/';
    op.nobody = true;
    op.binary = binary;
    op.quote = quote;
    return op;
}

FtpOperation FtpSession::sizeOf(const QString& absolute) const {
    FtpOperation op;
    op.url = urlOf(absolute, false);
    op.nobody = true;
    op.binary = true; // the size in bytes, whatever the transfer type
    return op;
}

CURLcode FtpSession::setUp(Active& a, const FtpOperation& op, bool behind) {
    a.session = this;
    Transfer& t = a.t;
    t.out = &a.out;
    t.source = op.source;
    t.sourceLeft = op.sourceSize;
    t.sink = op.sink;
    t.body = op.body;
    t.maxBody = op.maxBody;
    // A refused command ends the operation when the session has read its reply, not inside libcurl, which would
    // drop the connection with it: the next command on this connection then needs no new login.
    for (const QByteArray& c : op.quote)
        appendCurlSlist(a.quote, ('*' + c).constData());
    a.judged = op.quote.size();
    for (const QByteArray& c : op.postQuote)
        appendCurlSlist(a.postQuote, c.constData());
    if (op.wholeBytes >= 0)
        a.limit = a.timeouts.transferLimit(op.wholeBytes);
    a.paced = op.paced;
    a.listing = !op.listCommand.isEmpty();
    a.sourceSize = op.source ? op.sourceSize : 0;
    a.within = op.within;

    CURL* h = a.handle;
    curl_easy_reset(h);
    // libcurl's own wait for a reply is a backstop behind the session's limits, which end an operation first.
    milliseconds longest = std::max(a.timeouts.stall, a.within);
    if (a.limit)
        longest = std::max(longest, duration_cast<milliseconds>(*a.limit));
    const long responseSeconds = static_cast<long>((longest.count() + 999) / 1000 + ResponseBackstop.count());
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
    option(curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, responseSeconds));
    option(curl_easy_setopt(h, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD)));
    if (!m_passive)
        option(curl_easy_setopt(h, CURLOPT_FTPPORT, "-"));
    option(curl_easy_setopt(h, CURLOPT_TRANSFERTEXT, op.binary ? 0L : 1L));
    option(curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &onReplyLine));
    option(curl_easy_setopt(h, CURLOPT_HEADERDATA, &t));
    option(curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &onWrite));
    option(curl_easy_setopt(h, CURLOPT_WRITEDATA, &t));
    option(curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L));
    option(curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &FtpSession::onProgress));
    option(curl_easy_setopt(h, CURLOPT_XFERINFODATA, &a));
    option(curl_easy_setopt(h, CURLOPT_SOCKOPTFUNCTION, &FtpSession::onSocketOpened));
    option(curl_easy_setopt(h, CURLOPT_SOCKOPTDATA, &a));
    // A connection keeps the close function of the operation that opened it, and may outlive that operation.
    option(curl_easy_setopt(h, CURLOPT_CLOSESOCKETFUNCTION, &FtpSession::onSocketClosing));
    option(curl_easy_setopt(h, CURLOPT_CLOSESOCKETDATA, this));
    if (m_resolve)
        option(curl_easy_setopt(h, CURLOPT_RESOLVE, m_resolve.get()));
    if (behind)
        option(curl_easy_setopt(h, CURLOPT_SHARE, m_behindCache.get()));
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

FtpSession::Stop FtpSession::due(const Active& a, SteadyClock::time_point now) const {
    if (WorkGuard::stopRequested())
        return Stop::Cancelled;
    const SteadyClock::duration pause = now - a.t.lastActivity;
    if (a.cut != Stop::None) // a listing cut at its bound: only the server's word on it is awaited
        return pause > a.timeouts.stall ? Stop::Stalled : Stop::None;
    if (a.handedOver >= 0) {
        // Every byte of the upload was handed to the kernel: the rule before it holds. A server that has taken
        // nothing of what the kernel still holds for it for the pause limit is given up, however much is still
        // queued (on a real link the queue grows to megabytes, minutes at the minimum rate); each byte it takes
        // starts the pause again, so one that reads slowly loses nothing. The transfer's whole limit bounds it too.
        if (pause > a.timeouts.stall)
            return Stop::Unconfirmed;
    } else if (pause > a.timeouts.stall && !(a.t.source && a.written >= a.sourceSize)) {
        // An upload handed over whole whose queue could not be seen (an active-mode data connection, which libcurl
        // closes itself) waits under its whole limit.
        return Stop::Stalled;
    }
    const SteadyClock::duration ran = now - a.started - a.inEvents;
    if (a.limit && ran > *a.limit)
        return Stop::OverLimit;
    if (a.paced && ran > a.timeouts.transferLimit(a.out.moved))
        return Stop::OverPace;
    if (a.within.count() > 0 && ran > a.within)
        return Stop::OverWithin;
    return Stop::None;
}

void FtpSession::takeIn(Active& a, SteadyClock::time_point now) {
    if (!a.t.source)
        return;
    // The bytes the kernel takes of an upload are its activity, not only the pieces libcurl reads; after the
    // handover, the bytes the server takes.
    curl_off_t written = 0;
    if (curl_easy_getinfo(a.handle, CURLINFO_SIZE_UPLOAD_T, &written) == CURLE_OK && written > a.written) {
        a.written = written;
        a.t.lastActivity = now;
    }
    int queued = 0;
    if (a.handedOver >= 0 && ioctl(a.handedOver, SIOCOUTQ, &queued) == 0) {
        // The shut sending side's end counts as one more byte in the queue until the server's kernel acknowledges
        // it: it is no byte of the file.
        queued = std::max(queued - 1, 0);
        if (queued < a.untaken) {
            a.untaken = queued;
            a.t.lastActivity = now;
        }
    }
    // What the server has taken: what was handed to the kernel, less what the kernel still holds for it (sent and
    // not acknowledged, or not sent yet). A kernel that cannot tell leaves it as it was.
    int64_t taken = a.taken;
    if (a.handedOver >= 0)
        taken = a.sourceSize - a.untaken;
    else if (dataOpen(a) && ioctl(a.dataSocket, SIOCOUTQ, &queued) == 0)
        taken = a.written - queued;
    taken = std::min(taken, a.sourceSize);
    if (taken <= a.taken)
        return;
    a.taken = taken;
    if (a.hearsTaken && *a.hearsTaken)
        (*a.hearsTaken)(taken);
}

FtpSession::Stop FtpSession::check(Active& a, SteadyClock::time_point now) {
    takeIn(a, now);
    Stop stop = due(a, now);
    if (a.t.tooLarge && a.cut == Stop::None && stop == Stop::None)
        stop = Stop::OverSize;
    const bool bound = stop == Stop::OverPace || stop == Stop::OverWithin || stop == Stop::OverSize;
    if (bound && a.listing && cut(a)) {
        a.cut = stop;
        a.t.lastActivity = now;
        return Stop::None;
    }
    return stop;
}

bool FtpSession::dataOpen(const Active& a) {
    curl_socket_t control = CURL_SOCKET_BAD;
    struct stat st {};
    return a.dataSocket != CURL_SOCKET_BAD && fstat(a.dataSocket, &st) == 0 && st.st_ino == a.dataInode &&
           !(curl_easy_getinfo(a.handle, CURLINFO_ACTIVESOCKET, &control) == CURLE_OK && control == a.dataSocket);
}

bool FtpSession::cut(Active& a) {
    if (!dataOpen(a))
        return false;
    // libcurl ends a transfer it is told to stop by dropping the control connection, and the login with it. A data
    // connection that ends is a transfer that ended: the data socket is replaced by one that says so at once, and the
    // server, whose data connection is reset, answers on the control connection, which stays.
    int ended[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ended) != 0)
        return false;
    ::close(ended[1]);
    const bool replaced = dup3(ended[0], a.dataSocket, O_CLOEXEC) >= 0;
    ::close(ended[0]);
    return replaced;
}

void FtpSession::letEventsRun() {
    const SteadyClock::time_point before = SteadyClock::now();
    WorkGuard::processEvents();
    m_lastPass = SteadyClock::now();
    const SteadyClock::duration spent = m_lastPass - before;
    for (Active* a : {m_awaited, m_behind.get() != m_awaited ? m_behind.get() : nullptr}) {
        if (a && !a->ended) {
            a->t.lastActivity += spent;
            a->inEvents += spent;
        }
    }
}

int FtpSession::onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept {
    auto* a = static_cast<Active*>(user);
    try {
        FtpSession& s = *a->session;
        if (SteadyClock::now() - s.m_lastPass < InsideCall)
            return 0; // the wait's own passes keep up
        // libcurl is inside one of its own waits (a transfer's closing reply, the commands after it): the window,
        // which is shown first what the server has taken by now, and the person's "Cancelar" get their turn here,
        // and so do the limits.
        s.takeIn(*a, SteadyClock::now());
        s.letEventsRun();
        a->stop = s.check(*a, SteadyClock::now());
        return a->stop == Stop::None ? 0 : 1;
    } catch (...) {
        a->t.memoryFailed = true;
        return 1;
    }
}

void FtpSession::end(Active& a, CURLcode code, bool reported) {
    a.ended = true;
    FtpOutcome& out = a.out;
    switch (a.stop) {
    case Stop::None:
        break;
    case Stop::Cancelled:
        code = CURLE_ABORTED_BY_CALLBACK;
        out.cancelled = true;
        out.curlText = QStringLiteral("stopped at the operator's request");
        break;
    case Stop::Stalled:
        code = CURLE_OPERATION_TIMEDOUT;
        out.stalled = true;
        out.curlText = QStringLiteral("no llego nada del servidor en %1 ms").arg(a.timeouts.stall.count());
        break;
    case Stop::Unconfirmed: {
        code = CURLE_OPERATION_TIMEDOUT;
        out.stalled = true;
        const qint64 waited = duration_cast<milliseconds>(SteadyClock::now() - a.handedOverAt).count();
        out.curlText =
            a.untaken > 0
                ? QStringLiteral(
                      "se entrego cada byte del archivo, y el servidor no dijo nada del archivo entero en "
                      "los %1 ms esperados desde entonces; no tomo ninguno de los %2 bytes que aun esperaban "
                      "aqui durante %3 ms, el limite de pausa")
                      .arg(waited)
                      .arg(a.untaken)
                      .arg(a.timeouts.stall.count())
                : QStringLiteral("se entrego cada byte del archivo y el servidor los tomo, pero no dijo nada del "
                                 "archivo entero en los %1 ms esperados desde entonces, los ultimos %2 ms (el limite "
                                 "de pausa) sin una palabra")
                      .arg(waited)
                      .arg(a.timeouts.stall.count());
        break;
    }
    case Stop::OverLimit:
        code = CURLE_OPERATION_TIMEDOUT;
        out.tooSlow = true;
        out.curlText = QStringLiteral("la transferencia tardo mas de %1 ms, su limite a %2 bytes por segundo; "
                                      "se habian movido %3 bytes")
                           .arg(duration_cast<milliseconds>(*a.limit).count())
                           .arg(a.timeouts.minimumRate)
                           .arg(out.moved);
        break;
    case Stop::OverPace:
    case Stop::OverWithin:
    case Stop::OverSize:
        break; // a listing that could not be cut: told below
    }
    switch (a.stop != Stop::None ? a.stop : a.cut) {
    case Stop::OverPace:
        code = CURLE_OPERATION_TIMEDOUT;
        out.tooSlow = true;
        out.curlText =
            QStringLiteral("el listado llego a menos de %1 bytes por segundo; habian llegado %2 bytes en %3 ms")
                .arg(a.timeouts.minimumRate)
                .arg(out.moved)
                .arg(duration_cast<milliseconds>(SteadyClock::now() - a.started - a.inEvents).count());
        break;
    case Stop::OverWithin:
        code = CURLE_OPERATION_TIMEDOUT;
        out.tooSlow = true;
        out.curlText = QStringLiteral("el listado tardo mas que su limite de %1 ms; habian llegado %2 bytes")
                           .arg(a.within.count())
                           .arg(out.moved);
        break;
    case Stop::OverSize:
        code = CURLE_FILESIZE_EXCEEDED;
        break;
    default:
        break;
    }
    if (a.t.tooLarge) {
        out.tooLarge = true;
        out.curlText = QStringLiteral("el listado paso de %1 bytes; el resto no se leyo").arg(a.t.maxBody);
    }
    if (code == CURLE_OK && a.judged > 0) {
        // The commands' replies are the operation's last ones; the first refusal among them is its end.
        const QStringList& replies = a.t.replies;
        if (replies.size() < a.judged) {
            code = CURLE_FTP_WEIRD_SERVER_REPLY;
            out.curlText = QStringLiteral("el servidor no respondio a todos los comandos");
        }
        for (qsizetype i = replies.size() - std::min(a.judged, replies.size()); i < replies.size(); ++i) {
            const int number = ftpreply::replyNumber(replies[i]);
            if (number >= 400 || number < 100) {
                code = CURLE_QUOTE_ERROR;
                out.reply = replies[i];
                out.replyBefore = i > 0 ? replies[i - 1] : QString();
                out.curlText = QStringLiteral("the server refused a command: ") + replies[i];
                break;
            }
        }
    }
    if (code != CURLE_OK && !out.cancelled && !out.stalled && !out.tooSlow && ftpreply::replyNumber(out.reply) == 421)
        out.closing = true; // libcurl gives a 421 as a time-out; it is the server's refusal
    out.code = code;
    if (code != CURLE_OK && out.curlText.isEmpty()) {
        out.curlText = QString::fromUtf8(curl_easy_strerror(code));
        if (reported && a.errorBuffer[0])
            out.curlText += QStringLiteral(": ") + QString::fromUtf8(a.errorBuffer).trimmed();
    }
    if (code == CURLE_OK) {
        curl_off_t length = -1;
        if (curl_easy_getinfo(a.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK)
            out.contentLength = length;
        char* entry = nullptr;
        if (curl_easy_getinfo(a.handle, CURLINFO_FTP_ENTRY_PATH, &entry) == CURLE_OK && entry)
            out.entryPath = QString::fromUtf8(entry);
        char* address = nullptr;
        if (curl_easy_getinfo(a.handle, CURLINFO_PRIMARY_IP, &address) == CURLE_OK && address)
            out.address = QByteArray(address);
    }
    // Taking the handle out before libcurl has finished with it drops its connection without waiting for the
    // server.
    a.attached.reset();
    a.letGo();
    curl_easy_reset(a.handle);
}

void FtpSession::wait(Active& awaited) {
    Active* const outer = m_awaited;
    m_awaited = &awaited;
    m_lastPass = SteadyClock::now();
    Active* const both[] = {&awaited, m_behind && m_behind.get() != &awaited ? m_behind.get() : nullptr};
    auto forEachRunning = [&both](auto&& f) {
        for (Active* a : both)
            if (a && !a->ended)
                f(*a);
    };
    int idle = 0; // calls in a row that left libcurl no socket to wait on
    while (!awaited.ended) {
        int running = 0;
        const CURLMcode mc = curl_multi_perform(m_multi.get(), &running);
        if (mc != CURLM_OK) {
            forEachRunning([&](Active& a) {
                a.out.curlText = QString::fromUtf8(curl_multi_strerror(mc));
                end(a, CURLE_FAILED_INIT, false);
            });
            break;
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
            a.stop = check(a, now);
            if (a.stop != Stop::None)
                end(a, CURLE_ABORTED_BY_CALLBACK, false);
        });
        if (awaited.ended)
            break;
        if (running == 0) {
            awaited.out.curlText = QStringLiteral("the operation ended without a result");
            end(awaited, CURLE_FAILED_INIT, false);
            break;
        }
        // libcurl may leave a data connection it has set up unstarted, with no socket to wait on, until it is
        // called again: it is, at once, rather than after a whole poll.
        if (curlWaitsOnASocket(m_multi.get()))
            idle = 0;
        else if (idle++ < MaxCallsAtOnce)
            continue;
        curl_multi_poll(m_multi.get(), nullptr, 0, PollMs, nullptr);
        letEventsRun();
    }
    m_awaited = outer;
}

FtpOutcome FtpSession::run(const FtpOperation& op, const FtpTimeouts& timeouts,
                           const std::function<void(int64_t moved)>& onMoved) {
    Active a;
    a.handle = m_easy.get();
    a.timeouts = timeouts;
    // What came of a download or a listing is heard as it comes; what the server has taken of an upload, as the
    // checks see it grow.
    a.t.onMoved = [&a, &onMoved](int64_t n) {
        a.out.moved += n;
        if (onMoved && !a.t.source)
            onMoved(a.out.moved);
    };
    a.hearsTaken = &onMoved;
    if (WorkGuard::stopRequested()) {
        a.stop = Stop::Cancelled;
        end(a, CURLE_ABORTED_BY_CALLBACK, false);
        return a.out;
    }
    const CURLcode set = setUp(a, op, false);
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
    if (!m_behindEasy) {
        m_behindCache.reset(curl_share_init());
        if (!m_behindCache ||
            curl_share_setopt(m_behindCache.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT) != CURLSHE_OK) {
            m_behindCache.reset();
            return false;
        }
        m_behindEasy = makeCurlEasy();
    }
    auto a = std::make_unique<Active>();
    a->handle = m_behindEasy.get();
    a->timeouts = timeouts;
    if (setUp(*a, this->commands(commands, false), true) != CURLE_OK || !attach(*a))
        return false;
    m_behind = std::move(a);
    // The first command goes out now.
    m_lastPass = SteadyClock::now();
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
        m_behind->out.curlText = QStringLiteral("se abandono la conexion, que dejo de responder");
        end(*m_behind, CURLE_OPERATION_TIMEDOUT, false);
    }
    const std::unique_ptr<Active> a = std::move(m_behind);
    return a->out;
}
