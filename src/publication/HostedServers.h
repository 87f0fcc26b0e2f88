#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// The maker's hosted catalogue servers, which the settings tab can fill in at one tick, and the code
// that unlocks the web catalogue's identity fields. Host names, logins and the code are program
// settings (EM_Tavelin.conf over EM_Tavelin.defaults), never part of the code.

/// The settings keys.
namespace hostedkeys {
inline const QString Site = QStringLiteral("HostedCatalogueSite");          ///< host of the hosted catalogue site
inline const QString MySqlServer = QStringLiteral("HostedMySqlServer");     ///< address of the hosted MySQL server
inline const QString MySqlUser = QStringLiteral("HostedMySqlUser");         ///< its user
inline const QString MySqlPassword = QStringLiteral("HostedMySqlPassword"); ///< its password (secret)
inline const QString FtpUser = QStringLiteral("HostedFtpUser");             ///< FTP user of the hosted site
inline const QString FtpPassword = QStringLiteral("HostedFtpPassword");     ///< its password (secret)
inline const QString EditCode = QStringLiteral("CatalogueEditCode");        ///< unlocks the identity fields (secret)
inline const QString ServiceUrl = QStringLiteral("OrvoCoreUrl");            ///< the maker's service address
} // namespace hostedkeys

/// The nine server fields' keys, in the order they are always handled.
const QStringList& serverFieldKeys();

/// The hosted values for the nine server fields, in serverFieldKeys() order (field key, value).
/// `missing` receives the settings keys that hold no value; the values are not usable then.
std::vector<std::pair<QString, QString>> hostedServerValues(QStringList& missing);

/// Whether the typed text is the edit code, letter case ignored. Never true when no code is set.
bool isEditCode(const QString& typed);

/// The built-in address of the maker's service (empty when not configured).
QString builtInServiceUrl();
