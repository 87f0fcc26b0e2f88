#include "SqlLogin.h"

#include "platform/util/ProgramSettings.h"

QString SqlLogin::user(const QString& database) {
    return ProgramSettings::instance().value(QString::fromLatin1(UserKey), database);
}

QString SqlLogin::password(const QString& database) {
    return ProgramSettings::instance().value(QString::fromLatin1(PasswordKey), database);
}
