#include "TratamientoErrores.h"

#include "platform/prompt/Prompter.h"
#include "platform/util/Clock.h"
#include "platform/util/ErrorLog.h"
#include "platform/util/ProgramFolder.h"
#include "platform/util/TextRules.h"

QString errorLogFolder() {
    // The user's own temporary folder, by the program's path rules ($TMPDIR when set and not blank).
    const QString folder = paths::tempFolder();
    return folder.isEmpty() ? QString() : folder + u'/';
}

int TratamientoErrores(const ErrorInfo& error, const Variant& style, const Variant& routine) {
    int answer = 0;
    try {
        const QString logPath = errorlog::tempLogPath();
        // Created (or kept) before anything is shown, also when there is nothing to show.
        errorlog::create(logPath);
        const QString message = errorlog::errorMessage(error.number, error.description);
        const QString routinePart = routine.isMissing() ? QString() : QStringLiteral(" - ") + routine.toString();
        const QString title = errorlog::boxTitle(error.source, routine.isMissing() ? QString() : routine.toString(),
                                                 QStringLiteral(" Aviso al operador!!! - 2 "));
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

int reportFailure(const QString& routine, const QString& what, const ErrorInfo& detail, int style,
                  const QString& subject) {
    int answer = 0;
    try {
        const QString logPath = errorlog::tempLogPath();
        QString text = vb::trim(what);
        if (!text.endsWith(u'.'))
            text += u'.';
        if (!logPath.isEmpty())
            text += QStringLiteral("\r\n") + errorlog::detailInLog();
        try {
            answer = msgBox(text, style, OperatorNotice);
        } catch (...) {
            answer = 0;
        }
        // The program's own failures are told in the operator's words already: the box's sentence is their detail.
        const QString told =
            vb::trim(what) == vb::trim(detail.description) ? QString() : vb::trim(what) + QStringLiteral(" | ");
        const QString message = (subject.isEmpty() ? QString() : subject + QStringLiteral(": ")) + told +
                                errorlog::errorMessage(detail.number, detail.description);
        errorlog::append(logPath,
                         errorlog::formatLine(Clock::instance().now(), QStringLiteral("- ") + routine, message,
                                              QStringLiteral("Respondio : "), errorlog::ownAnswerWord(answer)));
    } catch (...) {
        // The answer stands without its line.
    }
    return answer;
}

namespace {
/// One line for a step that did not run to its end, `how` saying what became of it.
void logStep(const QString& routine, const QString& subject, const ErrorInfo& error, const QString& how) {
    try {
        const QString logPath = errorlog::tempLogPath();
        const QString message =
            subject + QStringLiteral(": ") + errorlog::errorMessage(error.number, error.description);
        errorlog::append(logPath, errorlog::formatLine(Clock::instance().now(), QStringLiteral("- ") + routine, message,
                                                       how, QString()));
    } catch (...) {
        // A log that cannot be written loses the line.
    }
}
} // namespace

void logSkippedStep(const QString& routine, const QString& subject, const ErrorInfo& error) {
    logStep(routine, subject, error, QStringLiteral("Paso omitido"));
}

void logCancelledStep(const QString& routine, const QString& subject, const ErrorInfo& error) {
    logStep(routine, subject, error, QStringLiteral("Paso cancelado"));
}

void logDroppedCharacters(const QString& routine, const QString& row) {
    try {
        const QString message = row + QStringLiteral(": se quitaron del texto caracteres nulos (o invalidos) que la "
                                                     "base de datos no admite; la fila se envio sin ellos.");
        errorlog::append(errorlog::tempLogPath(),
                         errorlog::formatLine(Clock::instance().now(), QStringLiteral("- ") + routine, message,
                                              QString(), QString()));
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
