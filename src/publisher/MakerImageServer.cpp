/*
 * Builds the image server's connection details from the program settings and the customer's folder
 * from the configuration; a caller checks complete() on the account before composing its upload
 * folder.
 */
#include "publisher/MakerImageServer.h"

#include "core/ConfigStore.h"
#include "platform/util/ProgramSettings.h"
#include "platform/util/TextRules.h"

MakerImageServer MakerImageServer::fromSettings() {
    const ProgramSettings& settings = ProgramSettings::instance();
    // Only the host is trimmed; user and password go through as stored.
    return {settings.value(QStringLiteral("ImageFtpServer")).trimmed(), settings.value(QStringLiteral("ImageFtpUser")),
            settings.value(QStringLiteral("ImageFtpPassword"))};
}

QString MakerImageServer::missingHostMessage() {
    return QStringLiteral("No esta configurado el servidor FTP de imagenes (clave ImageFtpServer de ") +
           QString::fromLatin1(ProgramSettings::FileName) + QStringLiteral(").");
}

MakerImageAccount MakerImageAccount::fromConfiguration() {
    // Both parts are trimmed, so a value of blanks counts as missing in complete().
    return {vb::trim(Cfg(QStringLiteral("FTP_CODIGOCTA"))), vb::trim(Cfg(QStringLiteral("ORVOCORE_IDBASE")))};
}
