/*
 * Reports why the program ends, once in the temporary error log and once on standard error, and
 * can then stop the process with the matching exit status.
 */
#include "ProcessEnd.h"

#include "core/TratamientoErrores.h"
#include "platform/prompt/Prompter.h"
#include "platform/util/Clock.h"
#include "platform/util/ErrorLog.h"
#include "platform/util/Terminate.h"

#include <cstdio>

void reportProcessEnd(ExitStatus status, const QString& routine, const QString& reason) {
    // Any exception from formatting or writing is swallowed, so endProcess still reaches the
    // termination even when the line cannot be written.
    try {
        // For example, NotPublished with reason "x" gives "x (estado de salida 1)".
        const QString text = reason + QStringLiteral(" (estado de salida %1)").arg(static_cast<int>(status));
        const QString line = errorlog::formatLine(Clock::instance().now(), QStringLiteral("- ") + routine, text,
                                                  QStringLiteral("Fin del programa"), QString());
        errorlog::append(errorlog::tempLogPath(), line);
        const QByteArray out = (QStringLiteral("EM_Tavelin: ") + text + u'\n').toUtf8();
        std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stderr);
        // Flushed at once so the line is out before the process is terminated.
        std::fflush(stderr);
    } catch (...) {
        // The end goes on without its line.
    }
}

void endProcess(ExitStatus status, const QString& routine, const QString& reason) {
    reportProcessEnd(status, routine, reason);
    // The enum's integer value is the exit status, for example 75 for AnotherRunActive.
    terminateProcess(static_cast<int>(status));
}
