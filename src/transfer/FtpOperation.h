#pragma once

#include <QByteArray>
#include <QList>
#include <chrono>
#include <cstdint>

class QFile;
class QSaveFile;

/// One request on an FtpSession's connection: commands, a transfer either way, or a listing.
struct FtpOperation {
    QByteArray url;
    /// Commands sent before anything else, with `nobody`. A refusal of one is an answer, not a lost connection: the
    /// operation ends with CURLE_QUOTE_ERROR and that reply, and the connection stays for the next operation.
    QList<QByteArray> quote;
    QList<QByteArray> postQuote; ///< commands sent after a transfer that completed
    bool nobody = false;         ///< no transfer: only the commands (and the login, for a new connection)
    bool binary = false;
    QByteArray listCommand;  ///< "MLSD" or "LIST" for a listing
    QFile* source = nullptr; ///< an upload's data, read from its current position
    int64_t sourceSize = 0;
    QSaveFile* sink = nullptr;  ///< a download's data
    QByteArray* body = nullptr; ///< a listing's data
    /// A listing's data past this many bytes is not read: the operation fails with `tooLarge`. -1: no cap.
    int64_t maxBody = -1;
    /// The size of a transfer whose whole length is known (FtpTimeouts::transferLimit bounds it); -1: none.
    int64_t wholeBytes = -1;
    /// A transfer of unknown length (a listing), held at every moment to the limit of a transfer of the bytes it has
    /// moved so far: a server that trickles it ends it as one that trickles a file does.
    bool paced = false;
    /// A limit of its own for the whole operation, besides the others; zero: none.
    std::chrono::milliseconds within{0};
};
