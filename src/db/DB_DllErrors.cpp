// The error routine of DB_Dll and its error log.
#include "DB_Dll.h"

#include "platform/prompt/Prompter.h"
#include "platform/util/Clock.h"
#include "platform/util/ErrorLog.h"
#include "platform/util/ProgramFolder.h"
#include "platform/util/TextRules.h"

QString DB_Dll::errorLogPath() const {
    if (!gLogErr.isEmpty())
        return gLogErr;
    return paths::programFolderWithSlash() + QString::fromLatin1(errorlog::FileName);
}

int DB_Dll::TratamientoErrores(const ErrorInfo& CodErr, const Variant& Botones, const Variant& Rutina) {
    if (CodErr.number == 0)
        return 0;
    int answer = 0;
    try {
        const QString message = errorlog::errorMessage(CodErr.number, CodErr.description);
        const QString routinePart = Rutina.isMissing() ? QString() : QStringLiteral(" - ") + Rutina.toString();
        const QString title = errorlog::boxTitle(CodErr.source, Rutina.isMissing() ? QString() : Rutina.toString(),
                                                 QStringLiteral(" Aviso al operador!!! - 5 "));
        const int style = Botones.isMissing() ? 18 : Botones.toInt32();
        answer = msgBox(message, style, title);
        // The log is opened only once the box has been answered.
        errorlog::append(errorLogPath(),
                         errorlog::formatLine(Clock::instance().now(), routinePart, message,
                                              QStringLiteral("Respondió : "), errorlog::answerWord(answer, true)));
    } catch (const RuntimeError&) {
        // Like every writer of the log: a step that fails is skipped.
    }
    return answer;
}
