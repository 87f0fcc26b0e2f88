#pragma once

#include <QString>

struct FtpOutcome;

/// The wininet-style numbers cFTP records for its failures (its lastErrorCode()), and the texts its error
/// messages give them.
namespace ftpcode {

constexpr int FileNotFound = 2;
constexpr int AccessDenied = 5;
constexpr int InvalidHandle = 6; ///< no connection
constexpr int WriteFault = 29;
constexpr int ReadFault = 30;
constexpr int InvalidParameter = 87;
constexpr int InvalidName = 123;
constexpr int TooLarge = 122; ///< a listing larger than the client reads
constexpr int Busy = 170;     ///< another operation of the connection is under way
constexpr int InternalError = 12004;
constexpr int Timeout = 12002;       ///< no answer in time, or a transfer slower than its limit
constexpr int Cancelled = 12017;     ///< the operator asked to stop
constexpr int ExtendedError = 12003; ///< the server refused: its reply is the text
constexpr int NameNotResolved = 12007;
constexpr int CannotConnect = 12029;
constexpr int ConnectionAborted = 12030;

/// The text of a number; empty for one not listed above.
QString messageOf(int number);
/// The number of a failed operation: the operator's stop, the server's 421, a listing too large, a time-out, a local
/// file, the server's name or address, a refusal by the server (any reply of 400 or more), a dropped connection, else
/// an internal error.
int numberOf(const FtpOutcome& out);
/// A failure of `number` that is the server's refusal with an answer that may pass (`reply`: ftpreply::mayPass).
bool refusalMayPass(int number, const QString& reply);

} // namespace ftpcode
