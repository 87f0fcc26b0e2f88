/*
 * Runs the window's steps under a failure handler and ends the program with an exit status. A
 * failure caught by runWindowStep closes the banner and goes to TratamientoErrores. In an
 * unattended run it then goes through endProgram, which logs the reason, writes it to standard
 * error and terminates the process.
 */
#include "WindowSteps.h"

#include "core/Dll_Display.h"
#include "core/TratamientoErrores.h"
#include "platform/prompt/Prompter.h"
#include "platform/util/Clock.h"
#include "platform/util/ErrorLog.h"
#include "platform/util/RuntimeError.h"

#include <cstdio>
#include <exception>

namespace {

void logLine(const QString& routine, const QString& text, const QString& end) {
    const QString folder = carpetaLogErrores();
    // With no error log folder, nothing is written to the log.
    if (!folder.isEmpty())
        errorlog::append(
            folder + QString::fromLatin1(errorlog::FileName),
            errorlog::formatLine(Clock::instance().now(), QStringLiteral("- ") + routine, text, end, QString()));
}

void report(int status, const QString& routine, const QString& reason) {
    const QString text = reason + QStringLiteral(" (estado de salida %1)").arg(status);
    logLine(routine, text, QStringLiteral("Fin del programa"));
    // The line is prefixed with the program name and written as UTF-8. It is flushed so it is out
    // before the process terminates.
    const QByteArray out = (QStringLiteral("EM_Tavelin: ") + text + u'\n').toUtf8();
    std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stderr);
    std::fflush(stderr);
}

} // namespace

bool runWindowStep(const QString& routine, int unattendedStatus, const std::function<void()>& body) {
    ErrorInfo failure;
    // Only RuntimeError and std::exception are caught; any other exception leaves runWindowStep.
    try {
        body();
        return true;
    } catch (const RuntimeError& e) {
        failure = e.info();
    } catch (const std::exception& e) {
        // A standard exception is reported as an invalid procedure call, with its what() text.
        failure = {errnum::InvalidProcedureCall, QString::fromLocal8Bit(e.what()), QString()};
    }
    gDisplay().CartelCerrar();
    TratamientoErrores(failure, Variant(mb::OkOnly + mb::Critical), Variant(routine));
    if (runmode::unattended())
        endProgram(unattendedStatus, routine, errorlog::errorMessage(failure.number, failure.description));
    return false;
}

void logWindowFailure(const QString& routine, const QString& message) {
    logLine(routine, message, QString());
}

void endProgram(int status, const QString& routine, const QString& reason) {
    // An empty reason ends the program silently, with only the status.
    if (!reason.isEmpty())
        report(status, routine, reason);
    terminateProcess(status);
}
