/*
 * Parses FTP reply text: spotting a reply's first line, reading its number, classing refusals
 * worth another try, and taking the quoted folder out of a 257 reply.
 */
#include "FtpReply.h"

#include <cctype>

namespace ftpreply {

bool isReplyStart(const QByteArray& line) {
    return line.size() >= 4 && std::isdigit(static_cast<unsigned char>(line[0])) &&
           std::isdigit(static_cast<unsigned char>(line[1])) && std::isdigit(static_cast<unsigned char>(line[2])) &&
           (line[3] == ' ' || line[3] == '-');
}

int replyNumber(const QString& reply) {
    // For "257 \"/a\"" left(3) is "257"; toInt gives 0 when those characters do not form a number.
    return reply.left(3).toInt();
}

bool mayPass(int reply) {
    return (reply >= 400 && reply < 500) || reply == 550;
}

std::optional<QString> quotedPath(const QString& reply) {
    const qsizetype open = reply.indexOf(u'"');
    if (open < 0)
        return std::nullopt;
    QString path;
    for (qsizetype i = open + 1; i < reply.size(); ++i) {
        if (reply[i] == u'"') {
            // A doubled quote is one quote in the name: for 257 "/a""b" ok the loop returns /a"b.
            if (i + 1 < reply.size() && reply[i + 1] == u'"') {
                path += u'"';
                ++i;
                continue;
            }
            return path;
        }
        path += reply[i];
    }
    // An opening quote with no closing one gives nothing, even if text was gathered.
    return std::nullopt;
}

} // namespace ftpreply
