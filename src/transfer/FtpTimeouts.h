#pragma once

#include <chrono>

/// How long an FTP operation may wait.
struct FtpTimeouts {
    std::chrono::milliseconds connect{15000}; ///< to open the control connection
    /// The longest pause: no reply line from the server (its greeting included) and no data byte either way
    /// for this long fails the operation, so a server that stops answering never hangs the program.
    std::chrono::milliseconds stall{30000};

    /// The times in force: the pause limit from the setting "FtpStallSeconds" (1 to 3600; 30 when unset or
    /// not a number in that range).
    static FtpTimeouts configured();
};
