#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <utility>
#include <vector>

using HttpHeader = std::pair<QByteArray, QByteArray>;

/// The limits of a request. Resolving and connecting share libcurl's connect limit (their sum);
/// sending and receiving are limits on a pause: the request fails when no byte of the request body
/// could be sent for `send`, or no byte of the reply arrived for `receive`. `total` bounds the whole
/// request, from its start to the reply's last byte, so a server that answers a byte now and then
/// cannot hold it for ever; by default it is the four limits together.
struct HttpTimeouts {
    std::chrono::milliseconds resolve{5000};
    std::chrono::milliseconds connect{5000};
    std::chrono::milliseconds send{10000};
    std::chrono::milliseconds receive{30000};
    std::chrono::milliseconds total{50000};
};

/// The most a reply may hold unless the request says otherwise (its status line and headers included).
inline constexpr qsizetype DefaultHttpReplyLimit = 1024 * 1024;

enum class HttpMethod { Get, Post };

/// How the caller waits for the reply.
enum class HttpWait {
    Blocking, ///< nothing else runs meanwhile
    /// Qt's pending events are processed while waiting (WorkGuard::processEvents), so windows repaint and timers
    /// fire, and a window closed meanwhile closes once the work has ended; a stop the person asks for meanwhile
    /// (WorkGuard::stopRequested) ends the request at once.
    EventLoop,
};

/// One HTTP/1.1 request. Redirects are never followed; an https URL is always verified (peer and host).
struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    QString url;
    /// Sent in this order. A name or value holding a line break makes the request fail before it is sent.
    std::vector<HttpHeader> headers;
    /// POST only: the body, sent exactly, and its "Content-Type" (none when empty).
    QByteArray body;
    QByteArray contentType;
    HttpTimeouts timeouts;
    /// The CA certificates to trust for https, in place of the system's; empty: the system's.
    QString caFile;
    HttpWait wait = HttpWait::Blocking;
    /// The most the reply may hold, in bytes (status line, headers and body, or the downloaded file): a
    /// larger one fails as soon as it says so or goes past it, and nothing beyond it is kept.
    qsizetype maxReplyBytes = DefaultHttpReplyLimit;
};
