/*
 * Writes an FTP job's lines as they happen: note appends each one, stamped with the clock's time,
 * to the temporary error log, and say does the same and, only in an unattended run, also copies it
 * to standard error.
 */
#include "FtpJobLog.h"

#include "platform/util/Clock.h"
#include "platform/util/ErrorLog.h"
#include "platform/util/RunMode.h"

#include <cstdio>

namespace ftpjoblog {

void say(const QString& message) {
    note(message);
    if (!runmode::unattended())
        return;
    QString line = message;
    // "\r\n" is replaced before the lone characters, so a Windows line end becomes one blank
    // rather than two.
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
    const QByteArray out = (QStringLiteral("EM_Tavelin: ") + line + u'\n').toUtf8();
    std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stderr);
    std::fflush(stderr);
}

void note(const QString& message) {
    errorlog::append(errorlog::tempLogPath(),
                     errorlog::formatLine(Clock::instance().now(), QStringLiteral("- EjecutarTrabajoFTP"), message,
                                          QString(), QString()));
}

} // namespace ftpjoblog
