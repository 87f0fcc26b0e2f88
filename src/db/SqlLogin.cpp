/*
 * Both lookups go through setting(). It gives nullopt when settingscheck::usable() says the
 * settings file cannot be used. Otherwise it gives the stored value, with the database name as the
 * default.
 */
#include "SqlLogin.h"

#include "platform/korvex/SettingsCheck.h"
#include "platform/util/ProgramSettings.h"

namespace {
std::optional<QString> setting(const char* key, const QString& def) {
    if (!settingscheck::usable())
        return std::nullopt;
    return ProgramSettings::instance().value(QString::fromLatin1(key), def);
}
} // namespace

std::optional<QString> SqlLogin::user(const QString& database) {
    return setting(UserKey, database);
}

std::optional<QString> SqlLogin::password(const QString& database) {
    return setting(PasswordKey, database);
}
