/*
 * Checks whether the program's settings file can be used and, when it cannot, tells the user
 * through reportOnce. Each distinct message is said once: a log line is written first, then a
 * critical OK-only box is shown.
 */
#include "SettingsCheck.h"

#include "platform/prompt/Prompter.h"
#include "platform/util/Clock.h"
#include "platform/util/ErrorLog.h"
#include "platform/util/ProgramSettings.h"
#include "platform/util/RunMode.h"

#include <QSet>

namespace settingscheck {

bool usable() {
    QString reason;
    // Every state but Unusable counts as usable, a missing file included, and `reason` is read
    // only for Unusable.
    if (ProgramSettings::instance().state(&reason) != ProgramSettings::FileState::Unusable)
        return true;
    reportOnce(reason + QStringLiteral(" Mientras no se corrija, no se usa ningun usuario, contrasena ni clave "
                                       "predeterminados."));
    return false;
}

void reportOnce(const QString& message) {
    // Texts already said, kept for the whole process: the same text twice shows one box, while a
    // different text gets its own.
    static QSet<QString> told;
    if (told.contains(message))
        return;
    told.insert(message);
    // Written before the box, which has no answer but OK.
    if (!runmode::unattended()) {
        errorlog::append(errorlog::tempLogPath(),
                         errorlog::formatLine(Clock::instance().now(), QStringLiteral("- Configuracion"), message,
                                              QStringLiteral("Respondio : "), errorlog::ownAnswerWord(mb::Ok)));
    }
    msgBox(message, mb::OkOnly | mb::Critical, defaultPromptTitle());
}

} // namespace settingscheck
