#include "TratamientoErrores.h"

#include "platform/korvex/ClsEquipo.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/prompt/Prompter.h"
#include "platform/util/Clock.h"
#include "platform/util/ErrorLog.h"
#include "platform/util/TextRules.h"

QString carpetaLogErrores() {
    // TMPDIR is this system's name for the user's temporary folder (TEMP/TMP on the original's).
    QString folder = vb::trim(qEnvironmentVariable("TMPDIR"));
    if (folder.isEmpty())
        folder = ClsEquipo::instance().CarpetaTemporal();
    if (folder.isEmpty())
        return QString(); // no safe temporary folder (said on standard error): the log is not written
    folder = ClsHerramientas::instance().RutaConBarra(folder);
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

int TratamientoErrores(const ErrorInfo& error, const Variant& style, const Variant& routine) {
    int answer = 0;
    try {
        const QString folder = carpetaLogErrores();
        const QString logPath = folder.isEmpty() ? QString() : folder + QString::fromLatin1(errorlog::FileName);
        // Created (or kept) before anything is shown, also when there is nothing to show.
        errorlog::create(logPath);
        const QString message = errorlog::errorMessage(error.number, error.description);
        const QString routinePart = routine.isMissing() ? QString() : QStringLiteral(" - ") + routine.toString();
        const QString title = error.source + routinePart + QStringLiteral(" Aviso al operador!!! - 2 ");
        if (error.number == 0)
            return 0;
        try {
            const int boxStyle = style.isMissing() ? (mb::AbortRetryIgnore | mb::Critical) : style.toInt32();
            answer = msgBox(message, boxStyle, title);
        } catch (...) {
            answer = 0; // a box that cannot be shown leaves the answer 0
        }
        errorlog::append(logPath, errorlog::formatLine(Clock::instance().now(), routinePart, message,
                                                       QStringLiteral("Respondio : "), errorlog::answerWord(answer)));
    } catch (...) {
        // Errors inside the error routine are passed over; the answer stands.
    }
    return answer;
}

void logSkippedStep(const QString& routine, const QString& subject, const ErrorInfo& error) {
    try {
        const QString logPath = carpetaLogErrores() + QString::fromLatin1(errorlog::FileName);
        const QString message =
            subject + QStringLiteral(": ") + errorlog::errorMessage(error.number, error.description);
        errorlog::append(logPath, errorlog::formatLine(Clock::instance().now(), QStringLiteral("- ") + routine, message,
                                                       QStringLiteral("Paso omitido"), QString()));
    } catch (...) {
        // A log that cannot be written loses the line.
    }
}

void runSkippingFailure(const QString& routine, const QString& subject, const std::function<void()>& step) {
    try {
        step();
    } catch (const RuntimeError& e) {
        logSkippedStep(routine, subject, e.info());
    }
}
