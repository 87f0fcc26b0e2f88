#pragma once

#include <curl/curl.h>
#include <memory>

/// libcurl's process-wide set-up, done once before the first handle (the handle makers below call
/// it). It is never undone: handles may live until the process ends.
void curlGlobalInit();

struct CurlEasyDeleter {
    void operator()(CURL* handle) const noexcept { curl_easy_cleanup(handle); }
};
struct CurlMultiDeleter {
    void operator()(CURLM* handle) const noexcept { curl_multi_cleanup(handle); }
};
struct CurlSlistDeleter {
    void operator()(curl_slist* list) const noexcept { curl_slist_free_all(list); }
};

using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;
using CurlMulti = std::unique_ptr<CURLM, CurlMultiDeleter>;
/// A header or command list; an empty list is a null holder.
using CurlSlist = std::unique_ptr<curl_slist, CurlSlistDeleter>;

/// New handles; each throws std::bad_alloc when libcurl cannot make one.
CurlEasy makeCurlEasy();
CurlMulti makeCurlMulti();
/// Appends a copy of `line` to the list; throws std::bad_alloc when libcurl cannot.
void appendCurlSlist(CurlSlist& list, const char* line);
/// Whether the multi handle gave a socket to wait on. Not so while it runs a transfer when libcurl 7.88 has set up an
/// FTP data connection without starting it: it starts it when called again, which a wait on the sockets never does.
bool curlWaitsOnASocket(CURLM* multi);

/// Keeps an easy handle inside a multi handle for its life and takes it out again, as libcurl asks,
/// before either handle is cleaned up. Declare it after both holders.
class CurlMultiAttachment {
public:
    /// Returns the code of curl_multi_add_handle through ok().
    CurlMultiAttachment(CURLM* multi, CURL* easy) noexcept;
    ~CurlMultiAttachment();
    CurlMultiAttachment(const CurlMultiAttachment&) = delete;
    CurlMultiAttachment& operator=(const CurlMultiAttachment&) = delete;
    CURLMcode code() const { return m_code; }

private:
    CURLM* m_multi;
    CURL* m_easy;
    CURLMcode m_code;
};
