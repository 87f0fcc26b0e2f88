/*
 * Runs a window step and turns any run-time or standard failure that escapes it into an ErrorInfo,
 * which goes to the error routine and, in an unattended run, ends the program. Failures that the
 * window reports itself are appended to the error log as a single line.
 */
#include "WindowSteps.h"

#include "core/Dll_Display.h"
#include "core/TratamientoErrores.h"
#include "platform/prompt/Prompter.h"
#include "platform/util/Clock.h"
#include "platform/util/ErrorLog.h"
#include "platform/util/RunMode.h"
#include "platform/util/RuntimeError.h"

#include <exception>

bool runWindowStep(const QString& routine, ExitStatus unattendedStatus, const std::function<void()>& body) {
    ErrorInfo failure;
    try {
        body();
        return true;
    } catch (const RuntimeError& e) {
        failure = e.info();
    } catch (const std::exception& e) {
        // A standard exception has no number of its own, so it is reported as an invalid procedure
        // call carrying its text.
        failure = {errnum::InvalidProcedureCall, QString::fromLocal8Bit(e.what()), QString()};
    }
    gDisplay().CartelCerrar();
    TratamientoErrores(failure, Variant(mb::OkOnly + mb::Critical), Variant(routine));
    if (runmode::unattended())
        endProcess(unattendedStatus, routine, errorlog::errorMessage(failure.number, failure.description));
    return false;
}

void logWindowFailure(const QString& routine, const QString& message) {
    const QString folder = errorLogFolder();
    // With no log folder, nothing is written and the failure is dropped without notice.
    if (!folder.isEmpty())
        errorlog::append(folder + QString::fromLatin1(errorlog::FileName),
                         errorlog::formatLine(Clock::instance().now(), QStringLiteral("- ") + routine, message,
                                              QString(), QString()));
}
