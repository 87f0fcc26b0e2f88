/*
 * Makes libcurl's easy and multi handles after a one-time process-wide set-up, each failure
 * surfacing as std::bad_alloc. Header lists grow without losing the held list when an append
 * fails. A multi handle can be asked whether it gave a socket to wait on. An easy handle is
 * attached to a multi handle for a scope and removed on its end only when adding succeeded.
 */
#include "CurlHandles.h"

#include <mutex>
#include <new>
#include <sys/select.h>

void curlGlobalInit() {
    static std::once_flag once;
    // If the set-up throws, call_once leaves the flag unset, so the next call tries again.
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw std::bad_alloc(); // libcurl fails its set-up only when it cannot allocate
    });
}

CurlEasy makeCurlEasy() {
    curlGlobalInit();
    CurlEasy handle(curl_easy_init());
    if (!handle)
        throw std::bad_alloc();
    return handle;
}

CurlMulti makeCurlMulti() {
    curlGlobalInit();
    CurlMulti handle(curl_multi_init());
    if (!handle)
        throw std::bad_alloc();
    return handle;
}

void appendCurlSlist(CurlSlist& list, const char* line) {
    // curl_slist_append returns the list's head with the old nodes inside it; with an empty holder
    // it is the new single node.
    curl_slist* grown = curl_slist_append(list.get(), line);
    if (!grown)
        throw std::bad_alloc(); // the old list is still whole and still held
    // Ownership is dropped without freeing, because the old nodes now belong to the grown list
    // that reset takes over.
    static_cast<void>(list.release());
    list.reset(grown);
}

bool curlWaitsOnASocket(CURLM* multi) {
    fd_set r;
    fd_set w;
    fd_set e;
    FD_ZERO(&r);
    FD_ZERO(&w);
    FD_ZERO(&e);
    int highest = -1;
    // highest stays -1 when libcurl put no socket in any set.
    curl_multi_fdset(multi, &r, &w, &e, &highest);
    return highest >= 0;
}

CurlMultiAttachment::CurlMultiAttachment(CURLM* multi, CURL* easy) noexcept
    : m_multi(multi), m_easy(easy), m_code(curl_multi_add_handle(multi, easy)) {}

CurlMultiAttachment::~CurlMultiAttachment() {
    // A handle that was never added is not removed.
    if (m_code == CURLM_OK)
        curl_multi_remove_handle(m_multi, m_easy);
}
