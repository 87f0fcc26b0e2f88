#pragma once

#include "HttpRequest.h"
#include "HttpResult.h"

#include <QString>

/// The program's HTTP client over libcurl. Each call owns its handles, so a second request may start
/// while another waits with HttpWait::EventLoop (from a timer or a click). Nothing is logged, and no
/// header value or body reaches an error text. No exception leaves it except std::bad_alloc.
class HttpClient {
public:
    /// Sends the request and reads the reply into memory.
    static HttpResult send(const HttpRequest& request);
    /// Sends a GET and writes the body to `localFile`. The file is written beside its place and put
    /// there only when the whole body arrived with a 2xx status; otherwise no file is left (an older
    /// file of that name stays as it was), and a non-2xx reply still comes back with its status.
    static HttpResult download(const HttpRequest& request, const QString& localFile);
};
