/*
 * Turns a failed FTP operation's outcome into one of the header's numbers and gives each number
 * its message text; numberOf checks the outcome's flags in a fixed precedence before the curl code
 * and the server's reply.
 */
#include "FtpErrorCode.h"

#include "FtpOutcome.h"
#include "FtpReply.h"

namespace ftpcode {

QString messageOf(int number) {
    switch (number) {
    case FileNotFound:
        return QStringLiteral("The system cannot find the file specified.");
    case AccessDenied:
        return QStringLiteral("Access is denied.");
    case InvalidHandle:
        return QStringLiteral("There is no connection to an FTP server.");
    case WriteFault:
        return QStringLiteral("The local file could not be written.");
    case ReadFault:
        return QStringLiteral("The local file could not be read.");
    case InvalidParameter:
        return QStringLiteral("The parameter is incorrect.");
    case InvalidName:
        return QStringLiteral("The file name, folder name or path is not valid.");
    case Busy:
        return QStringLiteral("Another FTP operation of this connection is under way.");
    case Timeout:
        return QStringLiteral("The operation timed out");
    case Cancelled:
        return QStringLiteral("The operation was canceled");
    case NameNotResolved:
        return QStringLiteral("The server name or address could not be resolved");
    case CannotConnect:
        return QStringLiteral("A connection with the server could not be established");
    case ConnectionAborted:
        return QStringLiteral("The connection with the server was terminated abnormally");
    case InternalError:
        return QStringLiteral("An internal error occurred");
    case TooLarge:
        return QStringLiteral("The data area passed to a system call is too small.");
    // ExtendedError has no case here, so it gets an empty string, as any unlisted number does.
    default:
        return QString();
    }
}

// True only for ExtendedError; the reply's leading number is then judged by ftpreply::mayPass, so
// no other number passes, whatever the reply.
bool refusalMayPass(int number, const QString& reply) {
    return number == ExtendedError && ftpreply::mayPass(ftpreply::replyNumber(reply));
}

int numberOf(const FtpOutcome& out) {
    // The checks run by priority: a cancelled transfer that also timed out reports Cancelled, not
    // Timeout.
    if (out.cancelled)
        return Cancelled;
    if (out.closing)
        return ExtendedError; // the server's 421: too many connections, or closing
    if (out.tooLarge)
        return TooLarge;
    if (out.stalled || out.code == CURLE_OPERATION_TIMEDOUT)
        return Timeout;
    if (out.localRead)
        return ReadFault;
    if (out.localWrite)
        return WriteFault;
    // Resolve and connect failures are decided before the reply check, so they keep their own
    // numbers even when a reply of 400 or more was recorded.
    switch (out.code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return NameNotResolved;
    case CURLE_COULDNT_CONNECT:
        return CannotConnect;
    default:
        break;
    }
    // The server answered the failed step with a refusal: its reply is the reason.
    if (ftpreply::replyNumber(out.reply) >= 400)
        return ExtendedError;
    // Curl codes for a broken link or a malformed server reply give ConnectionAborted, and any
    // other code gives InternalError; for example, CURLE_PARTIAL_FILE with a reply of 226 passes
    // the reply check and lands here.
    switch (out.code) {
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_FTP_WEIRD_SERVER_REPLY:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_CANT_GET_HOST:
        return ConnectionAborted;
    default:
        return InternalError;
    }
}

} // namespace ftpcode
