#pragma once

#include "FtpOperation.h"
#include "FtpOutcome.h"
#include "FtpTimeouts.h"

#include "platform/curl/CurlHandles.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

/// One FTP login through libcurl. Its connections wait in the multi handle's cache between operations, so the
/// multi handle lives as long as the session; an easy handle is reset and set up again for each operation. The
/// first operation on a connection logs in.
///
/// Besides the operation run() waits for, a list of commands may go on "behind" (startBehind): it takes an idle
/// connection, or a second one of its own, and moves on whenever the session waits, so a rename costs no wait of
/// its own while the next file travels.
///
/// Error contract: run() and finishBehind() raise nothing for a network or server failure; their outcome keeps
/// libcurl's code and text and the server's last reply. Only std::bad_alloc leaves them. The password reaches
/// no error text.
///
/// A stop asked for by the person (WorkGuard::stopRequested) ends every operation under way at once: each gives
/// CURLE_ABORTED_BY_CALLBACK with `cancelled` set, and an operation started while it holds does not start.
///
/// Not copyable.
class FtpSession {
public:
    /// `baseUrl`: "ftp://host:port". `passive` holds for every operation of the session.
    FtpSession(QByteArray baseUrl, QByteArray user, QByteArray password, bool passive);
    /// Drops what still runs behind and wipes the password.
    ~FtpSession();
    FtpSession(const FtpSession&) = delete;
    FtpSession& operator=(const FtpSession&) = delete;

    const QByteArray& baseUrl() const { return m_baseUrl; }
    /// The URL of an absolute server path: "%2F" keeps it absolute whatever the login folder; every part is
    /// percent-encoded, so blanks, "#", "?" and "%" in names are sent as they are. A folder's ends in "/".
    QByteArray urlOf(const QString& absolute, bool folder) const;

    /// Runs one operation and waits for it, letting Qt's events run meanwhile. `onMoved` hears the data bytes
    /// moved so far after each piece of data. A pause longer than `timeouts.stall` drops the connection and gives
    /// CURLE_OPERATION_TIMEDOUT with `stalled` set; so does a transfer of `wholeBytes` that outlasts
    /// timeouts.transferLimit(), with `tooSlow` set.
    FtpOutcome run(const FtpOperation& op, const FtpTimeouts& timeouts,
                   const std::function<void(int64_t moved)>& onMoved = {});

    /// Starts `commands` behind; false when something runs behind already or libcurl refused.
    bool startBehind(const QList<QByteArray>& commands, const FtpTimeouts& timeouts);
    bool behindStarted() const { return m_behind != nullptr; }
    /// Waits for the commands started behind and gives what came of them (a default outcome when none run).
    FtpOutcome finishBehind();
    /// Ends what runs behind at once, without waiting for the server (whose connection was given up); what had
    /// come of it when it ended already.
    FtpOutcome abandonBehind();

private:
    struct Active;
    /// Sets the handle of `a` up for `op`; the code of the first option libcurl refused.
    CURLcode setUp(Active& a, const FtpOperation& op);
    bool attach(Active& a);
    /// Lets libcurl work and Qt's events run until `awaited` has ended.
    void wait(Active& awaited);
    /// Ends `a` with what the multi handle reported (or `code` without a report), and takes it out.
    void end(Active& a, CURLcode code, bool reported);

    CurlMulti m_multi = makeCurlMulti();
    CurlEasy m_easy = makeCurlEasy();
    CurlEasy m_behindEasy;
    std::unique_ptr<Active> m_behind;
    QByteArray m_baseUrl;
    QByteArray m_user;
    QByteArray m_password;
    bool m_passive;
};
