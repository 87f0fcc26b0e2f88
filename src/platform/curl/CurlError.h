#pragma once

#include <QString>
#include <curl/curl.h>

/// A transfer that failed below the protocol's own answers: the libcurl code, libcurl's text for it
/// (with the detail of the handle's error buffer) and a short description for people. It never holds
/// a header value, a password or a body.
struct CurlError {
    enum class Kind {
        Resolve,
        Connect,
        Timeout,
        Tls,
        TooLarge,  ///< the reply went past the request's limit (CURLE_FILESIZE_EXCEEDED)
        Cancelled, ///< the person asked to stop while it waited (CURLE_ABORTED_BY_CALLBACK)
        Other
    };

    CURLcode code = CURLE_OK;
    QString curlText;
    QString description;

    Kind kind() const;
    /// The description with libcurl's text after it in parentheses.
    QString message() const;

    /// The error for a libcurl code; `errorBuffer` is the handle's CURLOPT_ERRORBUFFER (may be empty or null).
    static CurlError fromCode(CURLcode code, const char* errorBuffer = nullptr);
};
