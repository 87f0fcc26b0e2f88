#pragma once

#include "FtpOperation.h"
#include "FtpOutcome.h"
#include "FtpTimeouts.h"

#include "platform/curl/CurlHandles.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

/// One FTP connection through libcurl. The connection waits in the multi handle's cache between operations, so
/// the multi handle lives as long as the session; the easy handle is reset and set up again for each operation.
/// The first operation logs in.
///
/// Error contract: run() raises nothing for a network or server failure; its outcome keeps libcurl's code and
/// text and the server's last reply. Only std::bad_alloc leaves it. The password reaches no error text.
///
/// Not copyable.
class FtpSession {
public:
    /// `baseUrl`: "ftp://host:port". `passive` holds for every operation of the session.
    FtpSession(QByteArray baseUrl, QByteArray user, QByteArray password, bool passive);
    /// Wipes the password.
    ~FtpSession();
    FtpSession(const FtpSession&) = delete;
    FtpSession& operator=(const FtpSession&) = delete;

    const QByteArray& baseUrl() const { return m_baseUrl; }
    /// The URL of an absolute server path: "%2F" keeps it absolute whatever the login folder; every part is
    /// percent-encoded, so blanks, "#", "?" and "%" in names are sent as they are. A folder's ends in "/".
    QByteArray urlOf(const QString& absolute, bool folder) const;

    /// Runs one operation and waits for it, letting Qt's events run meanwhile. `onMoved` hears the data bytes
    /// moved so far after each piece of data. A pause longer than `timeouts.stall` drops the connection and gives
    /// CURLE_OPERATION_TIMEDOUT with `stalled` set.
    FtpOutcome run(const FtpOperation& op, const FtpTimeouts& timeouts,
                   const std::function<void(int64_t moved)>& onMoved = {});

private:
    CurlMulti m_multi = makeCurlMulti();
    CurlEasy m_easy = makeCurlEasy();
    QByteArray m_baseUrl;
    QByteArray m_user;
    QByteArray m_password;
    bool m_passive;
};
