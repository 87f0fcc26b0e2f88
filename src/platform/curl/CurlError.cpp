/*
 * Turns a libcurl result code into a CurlError for people. kind() sorts codes into name
 * resolution, connection, timeout, too large, cancelled, TLS or other. fromCode stores the code
 * and libcurl's own text, with the handle's error-buffer detail after it, and picks a short
 * description by that kind. message() then joins the description and libcurl's text for display.
 */
#include "CurlError.h"

CurlError::Kind CurlError::kind() const {
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return Kind::Resolve;
    case CURLE_COULDNT_CONNECT:
        return Kind::Connect;
    case CURLE_OPERATION_TIMEDOUT:
        return Kind::Timeout;
    case CURLE_FILESIZE_EXCEEDED:
        return Kind::TooLarge;
    case CURLE_ABORTED_BY_CALLBACK:
        return Kind::Cancelled;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return Kind::Tls;
    default:
        return Kind::Other;
    }
}

QString CurlError::message() const {
    // With libcurl text T and description D the result is "D (T)"; with no libcurl text it is D
    // alone.
    return curlText.isEmpty() ? description : description + QStringLiteral(" (") + curlText + u')';
}

CurlError CurlError::fromCode(CURLcode code, const char* errorBuffer) {
    CurlError e;
    e.code = code;
    e.curlText = QString::fromUtf8(curl_easy_strerror(code));
    // A null buffer counts as no detail.
    const QString detail = errorBuffer ? QString::fromUtf8(errorBuffer).trimmed() : QString();
    // The detail is added only when it says something new: text T and a different buffer detail B
    // give "T: B".
    if (!detail.isEmpty() && detail != e.curlText)
        e.curlText += QStringLiteral(": ") + detail;
    switch (e.kind()) {
    case Kind::Resolve:
        e.description = QStringLiteral("The server name or address could not be resolved");
        break;
    case Kind::Connect:
        e.description = QStringLiteral("A connection with the server could not be established");
        break;
    case Kind::Timeout:
        e.description = QStringLiteral("The operation timed out");
        break;
    case Kind::TooLarge:
        e.description = QStringLiteral("The reply is larger than the request allows");
        break;
    case Kind::Cancelled:
        e.description = QStringLiteral("The request was cancelled");
        break;
    case Kind::Tls:
        // The two certificate-verification codes get their own description; every other TLS code
        // gets the generic one.
        e.description = code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_CACERT_BADFILE
                            ? QStringLiteral("The server's certificate could not be verified")
                            : QStringLiteral("A secure connection with the server could not be established");
        break;
    case Kind::Other:
        // For any code outside the sorted kinds the description is libcurl's own text for the
        // code.
        e.description = QString::fromUtf8(curl_easy_strerror(code));
        break;
    }
    return e;
}
