#pragma once

#include "FtpOperation.h"
#include "FtpOutcome.h"
#include "FtpTimeouts.h"

#include "platform/curl/CurlHandles.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

/// One FTP login through libcurl. Its connection waits in the multi handle's cache between operations, so the
/// multi handle lives as long as the session; an easy handle is reset and set up again for each operation. The
/// first operation on a connection logs in.
///
/// Besides the operation run() waits for, a list of commands may go on "behind" (startBehind) on a second connection
/// of its own, which it keeps for the next such list: it never takes the first connection, so a server that allows
/// one connection per address refuses the second (421) and the first goes on untouched. What runs behind moves on
/// whenever the session waits, so a rename costs no wait of its own while the next file travels.
///
/// Every wait lets Qt's events run and holds each operation to its limits: no reply line or data byte for longer
/// than the pause limit, a transfer of known size that outlasts FtpTimeouts::transferLimit, a listing slower than
/// that rule for what it moved so far or past its own limit. libcurl waits inside one call for a transfer's closing
/// reply and for the commands after it; there its progress callback lets the events run and checks the same limits
/// about once a second. Once every byte of an upload is handed to the kernel, the server's word on the whole file is
/// awaited under the rule before it: as long as the server takes some of what the kernel still holds for it within
/// each pause limit (and the transfer stays within its whole limit). One that took nothing for the pause limit is
/// given up, however much is still queued for it.
///
/// A listing cut at one of its bounds (its size cap, its pace, its own limit) ends its data connection only: the
/// server answers on the control connection, and the login stays for the next operation. libcurl asks for ASCII
/// (TYPE A) before every listing, whatever transfer type is set, so the binary transfer after it asks for TYPE I
/// again.
///
/// Error contract: run() and finishBehind() raise nothing for a network or server failure; their outcome keeps
/// libcurl's code and text and the server's last reply. Only std::bad_alloc leaves them. The password reaches
/// no error text.
///
/// A stop asked for by the person (WorkGuard::stopRequested) ends every operation under way: each gives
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

    /// The URL of an absolute server path: "%2F" keeps it absolute whatever the login folder; every part is
    /// percent-encoded, so blanks, "#", "?" and "%" in names are sent as they are. A folder's ends in "/".
    QByteArray urlOf(const QString& absolute, bool folder) const;
    /// An operation of commands only (and the login, on a new connection), in the transfer type given.
    FtpOperation commands(const QList<QByteArray>& quote, bool binary) const;
    /// The operation that asks a remote file's size in bytes (CURLE_REMOTE_FILE_NOT_FOUND when there is none).
    FtpOperation sizeOf(const QString& absolute) const;

    /// Every later connection to `host`:`port` goes to `address` (numeric) without looking the name up. A host given
    /// as an address needs none.
    void pinAddress(const QString& host, int port, const QByteArray& address);

    /// Runs one operation and waits for it, letting Qt's events run meanwhile. `onMoved` hears the data bytes moved so
    /// far: of a download or a listing, what came, after each piece; of an upload, what the server has taken (handed
    /// to the kernel, less what the kernel still holds for it), whenever the waits see it grow, never more than the
    /// file. A pause longer than `timeouts.stall` drops the connection and gives CURLE_OPERATION_TIMEDOUT with
    /// `stalled` set; an operation over one of its limits does too, with `tooSlow`.
    FtpOutcome run(const FtpOperation& op, const FtpTimeouts& timeouts,
                   const std::function<void(int64_t moved)>& onMoved = {});

    /// Starts `commands` behind; false when something runs behind already or libcurl refused.
    bool startBehind(const QList<QByteArray>& commands, const FtpTimeouts& timeouts);
    /// Waits for the commands started behind and gives what came of them (a default outcome when none run).
    FtpOutcome finishBehind();
    /// Ends what runs behind at once, without waiting for the server (whose connection was given up); what had
    /// come of it when it ended already.
    FtpOutcome abandonBehind();

private:
    struct Active;
    /// Why an operation must end: OverLimit a transfer past its whole limit; OverPace, OverWithin and OverSize a
    /// listing slower than its pace, past its own limit or its size cap; Unconfirmed an upload handed over whole
    /// whose server said nothing in the time it was given.
    enum class Stop { None, Stalled, Unconfirmed, OverLimit, OverPace, OverWithin, OverSize, Cancelled };
    struct CurlShareDeleter {
        void operator()(CURLSH* share) const noexcept { curl_share_cleanup(share); }
    };

    /// Sets the handle of `a` up for `op`; the code of the first option libcurl refused.
    CURLcode setUp(Active& a, const FtpOperation& op, bool behind);
    bool attach(Active& a);
    /// Lets libcurl work and Qt's events run until `awaited` has ended.
    void wait(Active& awaited);
    /// Why `a` must end now, if it must.
    Stop due(const Active& a, std::chrono::steady_clock::time_point now) const;
    /// Takes in what `a` moved (takeIn), and what must end it now: a listing at one of its bounds is cut (cut()) and
    /// goes on until the server's word on it.
    Stop check(Active& a, std::chrono::steady_clock::time_point now);
    /// Takes in what an upload moved: the bytes handed to the kernel, and what the server has taken of them, told to
    /// whoever hears it when it grew.
    void takeIn(Active& a, std::chrono::steady_clock::time_point now);
    /// Ends the data connection of a listing under way and keeps the control connection; false when it has none.
    bool cut(Active& a);
    /// The operation's data connection is open, and is not its control connection.
    static bool dataOpen(const Active& a);
    /// libcurl's socket callbacks: the operation's data connection, and the close of every connection.
    static int onSocketOpened(void* user, curl_socket_t fd, curlsocktype purpose) noexcept;
    static int onSocketClosing(void* user, curl_socket_t fd) noexcept;
    /// Lets the events run, and counts the time they took as nobody's: no operation under way is charged for it.
    void letEventsRun();
    /// libcurl's progress callback: inside one of libcurl's own waits, the wait's pass happens here.
    static int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept;
    /// Ends `a` with what the multi handle reported (or `code` without a report), and takes it out.
    void end(Active& a, CURLcode code, bool reported);

    CurlMulti m_multi = makeCurlMulti();
    CurlEasy m_easy = makeCurlEasy();
    /// The cache of the connection behind: libcurl would otherwise hand it the first connection when that one is idle.
    std::unique_ptr<CURLSH, CurlShareDeleter> m_behindCache;
    CurlEasy m_behindEasy;
    std::unique_ptr<Active> m_behind;
    Active* m_awaited = nullptr;                      ///< the operation run() waits for, while it runs
    std::chrono::steady_clock::time_point m_lastPass; ///< when the events last ran inside a wait
    CurlSlist m_resolve;                              ///< the pinned address, for every handle
    QByteArray m_baseUrl;
    QByteArray m_user;
    QByteArray m_password;
    bool m_passive;
};
