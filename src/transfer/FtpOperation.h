#pragma once

#include <QByteArray>
#include <QList>
#include <cstdint>

class QFile;
class QSaveFile;

/// One request on an FtpSession's connection: commands, a transfer either way, or a listing.
struct FtpOperation {
    QByteArray url;
    QList<QByteArray> quote;     ///< commands sent before anything else
    QList<QByteArray> postQuote; ///< commands sent after a transfer that completed
    bool nobody = false;         ///< no transfer: only the commands (and the login, for a new connection)
    bool binary = false;
    QByteArray listCommand;  ///< "MLSD" or "LIST" for a listing
    QFile* source = nullptr; ///< an upload's data, read from its current position
    int64_t sourceSize = 0;
    QSaveFile* sink = nullptr;  ///< a download's data
    QByteArray* body = nullptr; ///< a listing's data
    /// The size of a transfer whose whole length is known (FtpTimeouts::transferLimit bounds it); -1: none.
    int64_t wholeBytes = -1;
};
