#pragma once

#include "FtpTimeouts.h"
#include "FtpUploadProtocol.h"
#include "cDirList.h"

#include "platform/util/Variant.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class FtpHostAddresses;
class FtpSession;
class FtpTransferObserver;
struct FtpOperation;
struct FtpOutcome;

/// The program's FTP client over libcurl: one control connection at a time, kept between operations,
/// with the current remote folder, the transfer type, the connection mode and the server's last reply
/// kept here. Paths sent to the server are absolute (the current folder joined with the name given),
/// names travel as UTF-8.
///
/// Error contract: no operation raises for a network or server failure. Each returns False (or -1/-2,
/// an empty text, no list) and leaves the reason in GetLastErrorMessage(): "<step> error code: <n>
/// Message: <text>" with a wininet-style number (12029 could not connect, 12002 timed out, 12030 the
/// connection was dropped, …), or the server's own reply alone when the server refused a command
/// (number 12003). The password reaches no error text, no log and no argument list.
///
/// An operation that got no answer in time (connection time-out, pause limit, or a transfer slower than its
/// whole-transfer limit: number 12002) gives the connection up: every later operation fails at once with 12002 until
/// OpenConnection makes a new one, so a server that stopped answering costs one wait, not one per operation. A
/// command the server refuses is an answer: the connection stays. A listing reads at most ListingMaxBytes.
///
/// A stop asked for by the operator (WorkGuard::stopRequested, the busy banner's "Cancelar") ends the operation under
/// way at once and fails every later one at once, with number 12017, until the stop is cleared.
///
/// With OcultarMsg True, transfers show their progress in the corner notification; with it False, the
/// server's refusals go to the progress window's lblArchivo (created, not shown). Transfers let Qt's
/// events run while they wait; an operation started from such an event while another runs is refused.
///
/// Not copyable.
class cFTP final : private FtpUploadProtocol::Connection {
public:
    cFTP();
    ~cFTP();
    cFTP(const cFTP&) = delete;
    cFTP& operator=(const cFTP&) = delete;

    /// The most of a folder listing read: a folder of images lists in a few megabytes, and a server whose listing
    /// never ends costs no more than this.
    static constexpr int64_t ListingMaxBytes = 32 * 1024 * 1024;

    Variant pProxyName; ///< kept only: proxies play no part in the connection
    Variant pProxyPass; ///< kept only
    bool OcultarMsg = false;

    /// The list of the last listing; an empty one (kept) when there was none.
    const cDirList& Directory();
    QString GetLastErrorMessage() const { return m_lastError; }
    /// The number of the last recorded failure (0 when none).
    int lastErrorCode() const { return m_lastErrorCode; }
    /// The last failure was a transfer slower than its limit (number 12002, as a time-out), not a silent server.
    bool lastFailureTooSlow() const { return m_lastTooSlow; }
    /// The last failure as a job tells it: where an upload's command was refused, that command and the server's
    /// answer ("STOR 1.bmp: 450 …"); otherwise GetLastErrorMessage().
    QString lastFailure() const;

    /// Logs in to the server at once. An empty or zero port is the FTP port: 21, or EM_TAVELIN_FTP_PORT when
    /// set; 1 to 65535 otherwise. An open connection is closed first.
    bool OpenConnection(const QString& sServer, const QString& sUser, const QString& sPassword, const QString& sPort);
    /// Ends the connection (the server is told goodbye).
    void CloseConnection();
    bool isConnected() const;

    /// Sends a local file under the remote name. The local file is opened first: a missing or unreadable
    /// one fails and leaves the remote side untouched. The data goes to a hidden name beside the remote name and is
    /// renamed to it only once whole (FtpUploadProtocol), so a cut transfer never leaves a truncated file under the
    /// remote name and a previous file of that name stays until the new one is complete. Progress after every 255
    /// bytes the server has taken: a server that reads slowly is seen reading, not the bytes handed to the network.
    ///
    /// With setRenameBehind(true), the rename goes on beside the next upload instead of being waited for: true
    /// then says the data arrived whole, and whether the file took its name comes through takeSettledUploads().
    bool FTPUploadFile(const QString& sLocal, const QString& sRemote);
    /// Fetches a remote file. A missing or empty remote file fails. The data is written beside the local
    /// file and put in its place only when the transfer completed; a failure leaves the old file.
    bool FTPDownloadFile(const QString& sLocal, const QString& sRemote);
    /// The same transfers without progress.
    bool SimpleFTPPutFile(const QString& sLocal, const QString& sRemote);
    bool SimpleFTPGetFile(const QString& sLocal, const QString& sRemote);
    bool RenameFTPFile(const QString& sExisting, const QString& sNewName);
    bool CreateFTPDirectory(const QString& sDirectory);
    bool RemoveFTPDirectory(const QString& sDirectory);
    bool DeleteFTPFile(const QString& sRemote);

    /// The current remote folder ("" when not connected).
    QString GetFTPDirectory();
    /// Enters a folder (absolute, or relative to the current one).
    bool SetFTPDirectory(const QString& sDir);
    /// Makes every missing level of a "/"-separated path and leaves the deepest current. Empty parts are
    /// skipped: "//a///b/" ends in "/a/b".
    void FtpCreaArbolDirectorios(const QString& sDir);
    /// Why the last FtpCreaArbolDirectorios left a level it could not enter: the command refused for the first such
    /// level and the server's answer ("MKD /a: 451 …", or "CWD /a: …" where the level was made or there); empty when
    /// every level was entered.
    const QString& folderTreeError() const { return m_folderTreeError; }
    /// The size of a remote file: -1 when there is no such file (nothing recorded), -2 on another failure.
    int64_t GetFTPFileSize(const QString& sFile);
    /// Lists the entries matching the filter ("*.*" or "*" every entry; "*.bmp"; a folder part "img/*.bmp")
    /// with MLSD where the server offers it, else LIST. No list when nothing matched or on failure;
    /// Directory() then holds what was read (nothing, for no match). A listing slower than the minimum rate for
    /// what it sent, or larger than ListingMaxBytes, fails; the connection stays.
    const cDirList* GetDirectoryListing(const QString& sFilter);

    void SetTransferASCII();
    void SetTransferBinary();
    /// Active or passive data connections, from the next OpenConnection on.
    void SetModeActive();
    void SetModePassive();

    /// "1,50 de 2,00 MB": bytes and total in megabytes, two decimals, the user's number settings.
    static QString MuestraMB(int64_t bytes, int64_t total);

    /// Who hears FileTransferProgress (not owned; may be null).
    void setObserver(FtpTransferObserver* observer) { m_observer = observer; }
    void setTimeouts(const FtpTimeouts& timeouts) { m_timeouts = timeouts; }
    /// Where the addresses its servers were reached at are kept (not owned; may be null): a run's, so each name is
    /// looked up once a run. Without one, every connection looks its server's name up.
    void setHostAddresses(FtpHostAddresses* addresses) { m_addresses = addresses; }
    const FtpTimeouts& timeouts() const { return m_timeouts; }

    /// The port a blank port text stands for: EM_TAVELIN_FTP_PORT when it holds one, else 21.
    static int defaultPort();

    /// The name an upload to `absolute` is written under until it is whole: in the same folder, hidden (a
    /// leading dot, which no shop page names), and carrying this process's id and a random tag of this
    /// client, so two runs, or two clients of one run, never write into each other's file:
    /// "/img/.7.bmp.4711-1a2b3c4d.<ending>". While the client holds the folder's FtpFolderLock the lock's mark
    /// follows the tag ("/img/.7.bmp.4711-1a2b3c4d-9f8e7d6c.part"): only such names are ever removed as left over.
    /// An upload that learns whether the login may rename uses the image's own name with the mark instead, when the
    /// client was alone in the folder as it took the lock ("/img/.7.bmp.9f8e7d6c.part", FtpUploadProtocol).
    QString partName(const QString& absolute, const QString& ending = QStringLiteral("part")) const;

    /// Clears `folder` (absolute, or relative to the current one) of what uploads of this program on this computer
    /// left there when cut off (FtpUploadProtocol::removeLeftovers): only while no other client holds the folder's
    /// lock, so no file being written is touched. The number of names dealt with; -1 when another client holds the
    /// lock or the folder could not be listed (`whyNotListed` then says why). The last error stays as it was.
    int removeLeftoverUploads(const QString& folder, QString* whyNotListed = nullptr);

    /// Whether the rename of an upload goes on beside the next upload (see FTPUploadFile). Off unless set.
    void setRenameBehind(bool on) { m_uploads.setRenameBehind(on); }
    /// What an earlier job of the run learned of the login this client is on (see FtpUploadProtocol), given after
    /// each login; added to what this session learned. A login to another server, port or user forgets it.
    void setLoginFacts(const FtpLoginFacts& known) { m_uploads.setLoginFacts(known); }
    /// What is known of the login this client is on, what its uploads learned included: read back after each upload.
    const FtpLoginFacts& loginFacts() const { return m_uploads.loginFacts(); }
    /// Why uploads go straight to their names in this session; StraightUploads::No while they go through hidden names.
    StraightUploads straightUploads() const { return loginFacts().straight; }

    /// The end of an upload whose rename went on behind.
    struct SettledUpload {
        QString remote; ///< as FTPUploadFile was given it, trimmed
        bool ok = false;
        QString error; ///< why it did not take its name: the refused command and the server's answer, where refused
        int code = 0;  ///< the number of that failure
        bool mayPass = false; ///< the server's last answer was a refusal that may pass (ftpreply::mayPass)
        int reply = 0;        ///< the number of that answer, where the server refused; 0 otherwise
    };
    /// An upload's rename goes on behind.
    bool renamePending() const { return m_uploads.renamePending(); }
    /// The uploads whose renames have ended since the last call, in order.
    std::vector<SettledUpload> takeSettledUploads();
    /// Waits for a rename still going on behind.
    void finishUploads();

private:
    /// What a transfer shows while it runs: FileTransferProgress against `total`, and with `notify` the
    /// notification's bar and label too.
    struct ShownProgress {
        int64_t total = 0;
        bool notify = false;
    };

    /// The notification's bar and line at the start of a transfer, when it `notify`s.
    static void startShowing(const ShownProgress& shown);
    /// Records a failure as the last error: its number, and its text (the server's reply, for a refusal).
    void SetLastErrorMessage(const FtpStep& step);
    /// The text a failure is told with.
    QString errorText(const FtpStep& step) const;
    /// Runs one operation on the open session: the client is busy meanwhile, the last reply is kept, and a
    /// time-out gives the connection up.
    FtpOutcome run(const FtpOperation& op, const ShownProgress* shown = nullptr);
    /// A name joined to the current folder, unless it is absolute.
    QString joined(const QString& name) const;
    /// The same for a name sent to the server; one that holds a line break fails, recorded under `routine`.
    std::optional<QString> absolutePath(const QString& name, const QString& routine);
    /// Runs commands; a failure is recorded under `routine`.
    bool command(const QString& routine, const QList<QByteArray>& commands);
    /// One command of a verb and an absolute path ("MKD /a/b").
    bool pathCommand(const QString& routine, const QByteArray& verb, const QString& name);
    /// The session and the client are usable; unless `settle` is false, a rename going on behind ends first.
    bool ready(const QString& routine, bool settle);
    bool upload(const QString& sLocal, const QString& sRemote, bool withProgress, const QString& routine);
    bool download(const QString& sLocal, const QString& sRemote, bool withProgress, const QString& routine);
    bool setDirectory(const QString& sDir, bool record);
    /// The entries of a folder (absolute), MLSD where the server offers it, else LIST; nothing on failure (`why`).
    std::optional<std::vector<cDirItem>> listEntries(const QString& folder, std::chrono::milliseconds within,
                                                     FtpStep* why);
    FtpOutcome listInto(const QString& folder, bool mlsd, QByteArray* body, std::chrono::milliseconds within);

    // What the upload protocol uses of the connection.
    FtpSession& session() override { return *m_session; }
    FtpOutcome transfer(const FtpOperation& op, bool shown) override;
    FtpOutcome settleBehind(bool abandon) override;
    bool usable() const override { return isConnected(); }
    bool binary() const override { return m_binary; }
    std::optional<std::vector<cDirItem>> list(const QString& folder, std::chrono::milliseconds within,
                                              FtpStep* why) override {
        return listEntries(folder, within, why);
    }
    const FtpTimeouts& limits() const override { return m_timeouts; }

    std::unique_ptr<FtpSession> m_session;
    bool m_connected = false;
    bool m_gaveUp = false; ///< an operation got no answer in time: the connection is not used again
    bool m_busy = false;
    std::optional<bool> m_mlsdOffered;
    QString m_currentDir;
    bool m_binary = false;  ///< ASCII until told otherwise
    bool m_passive = false; ///< for the next OpenConnection
    QString m_lastError;
    QString m_lastRefusedCommand; ///< the command the last failure was the server's refusal of, when known
    int m_lastErrorCode = 0;
    bool m_lastTooSlow = false;
    QString m_lastReply;
    QString m_folderTreeError;
    std::unique_ptr<cDirList> m_directory;
    FtpTransferObserver* m_observer = nullptr;
    FtpTimeouts m_timeouts = FtpTimeouts::configured();
    FtpHostAddresses* m_addresses = nullptr;
    const ShownProgress* m_uploadShown = nullptr; ///< what the upload under way shows of its data
    FtpUploadProtocol m_uploads{*this};
};
