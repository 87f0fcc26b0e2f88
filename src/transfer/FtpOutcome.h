#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <curl/curl.h>

/// What came of one FtpOperation.
struct FtpOutcome {
    CURLcode code = CURLE_OK;
    QString curlText;       ///< libcurl's text of a failure, with its error buffer's detail
    bool dataPhase = false; ///< the server accepted the transfer (a 1xx reply came)
    bool localRead = false; ///< the local file failed while being read
    bool localWrite = false;
    bool stalled = false;   ///< nothing came for longer than the pause limit; the connection was dropped
    bool tooSlow = false;   ///< the transfer took longer than its limit; the connection was dropped
    bool tooLarge = false;  ///< a listing passed its size cap; the rest was not read
    bool cancelled = false; ///< the person asked to stop (WorkGuard::stopRequested); the connection was dropped
    /// The server closed the connection with a 421 reply ("too many connections", "closing"): a refusal, whatever
    /// code libcurl gave it, and no sign that the server stopped answering.
    bool closing = false;
    int64_t moved = 0; ///< data bytes moved either way
    int64_t contentLength = -1;
    QString entryPath;   ///< the login folder the server named
    QByteArray address;  ///< the address the connection went to (numeric), when it got there
    QString reply;       ///< the server's last whole reply during the operation (the refusal, for a refused command)
    QString replyBefore; ///< the whole reply before that one
};
