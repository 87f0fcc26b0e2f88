/*
 * Reads the hosted-server settings from the program settings and turns them into the nine server
 * field values, with the image folder, database name and port filled in as fixed texts around
 * them. It also checks a typed text against the stored edit code and returns the trimmed service
 * address.
 */
#include "HostedServers.h"

#include "platform/util/ProgramSettings.h"
#include "platform/util/TextRules.h"

const QStringList& serverFieldKeys() {
    static const QStringList keys{"FTPSERVER", "DIR_WEB_IMG", "SERVER",  "DBNAME", "USUARIO",
                                  "PASSWORD",  "PUERTO",      "FTPUSER", "FTPPASS"};
    return keys;
}

std::vector<std::pair<QString, QString>> hostedServerValues(QStringList& missing) {
    const ProgramSettings& settings = ProgramSettings::instance();
    missing.clear();
    // A setting whose trimmed value is empty is added to `missing`, but its untrimmed value is
    // still returned, so callers must look at `missing` before using any value.
    const auto setting = [&](const QString& key) {
        const QString v = settings.value(key);
        if (vb::trim(v).isEmpty())
            missing << key;
        return v;
    };
    const QString site = setting(hostedkeys::Site);
    const QString server = setting(hostedkeys::MySqlServer);
    const QString user = setting(hostedkeys::MySqlUser);
    const QString password = setting(hostedkeys::MySqlPassword);
    const QString ftpUser = setting(hostedkeys::FtpUser);
    const QString ftpPassword = setting(hostedkeys::FtpPassword);
    // The pairs follow serverFieldKeys() order. FTPSERVER is the site host with "/catalogo"
    // appended, so a site "h" gives "h/catalogo".
    return {
        {QStringLiteral("FTPSERVER"), site + QStringLiteral("/catalogo")},
        {QStringLiteral("DIR_WEB_IMG"), QStringLiteral("catalogo/assets/images/")},
        {QStringLiteral("SERVER"), server},
        {QStringLiteral("DBNAME"), QStringLiteral("brimond_catalogo")},
        {QStringLiteral("USUARIO"), user},
        {QStringLiteral("PASSWORD"), password},
        {QStringLiteral("PUERTO"), QStringLiteral("3306")},
        {QStringLiteral("FTPUSER"), ftpUser},
        {QStringLiteral("FTPPASS"), ftpPassword},
    };
}

bool isEditCode(const QString& typed) {
    const QString code = ProgramSettings::instance().value(hostedkeys::EditCode);
    // An empty stored code makes this false whatever is typed, including an empty text. The stored
    // code is compared untrimmed.
    return !code.isEmpty() && typed.compare(code, Qt::CaseInsensitive) == 0;
}

QString builtInServiceUrl() {
    return vb::trim(ProgramSettings::instance().value(hostedkeys::ServiceUrl));
}
