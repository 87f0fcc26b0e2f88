#pragma once

#include <cstdint>

/// Listens to a cFTP's block transfers (the FTP window does, to draw its own progress).
class FtpTransferObserver {
public:
    virtual ~FtpTransferObserver() = default;
    /// Bytes moved so far (of an upload, those the server has taken) and the transfer's total, raised after every
    /// block of 255 bytes and once more at the end with the final count as both values (0 and 0 for an empty file).
    virtual void FileTransferProgress(int64_t lCurrentBytes, int64_t lTotalBytes) = 0;
};
