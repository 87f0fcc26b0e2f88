#pragma once

#include <chrono>
#include <cstdint>

/// How long an FTP operation may wait.
struct FtpTimeouts {
    std::chrono::milliseconds connect{15000}; ///< to open the control connection
    /// The longest pause: no reply line from the server (its greeting included) and no data byte either way
    /// for this long fails the operation, so a server that stops answering never hangs the program.
    std::chrono::milliseconds stall{30000};
    /// The slowest average rate, in bytes per second, a transfer of known size may keep. A server that sends or
    /// takes a byte now and then never pauses long enough for the pause limit; the whole transfer is bounded too.
    int64_t minimumRate = 4 * 1024;

    /// The longest a transfer of `bytes` may take as a whole: the pause limit, plus the bytes at the minimum rate.
    std::chrono::milliseconds transferLimit(int64_t bytes) const;

    /// The times in force: the pause limit from the setting "FtpStallSeconds" (1 to 3600; 30 when unset or
    /// not a number in that range), the minimum rate from "FtpMinimumRate" in kilobytes per second (1 to
    /// 1048576; 4 when unset or not a number in that range).
    static FtpTimeouts configured();
};
