#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// What the publication window stores and derives from its settings tab, without its widgets: the
// configuration keys of the two save buttons, the web shop's row of V_TA_TPV and the work files cleared
// at start.

/// The image folder stored when none is set, relative to the program folder.
inline const QString DefaultImageFolder = QStringLiteral("Imagenes\\ImagenesWeb");

/// The site frame as its "Grabar" stores it.
struct SiteSettings {
    QString ftpServer;          ///< SHOPCART_SERVER
    QString ftpUser;            ///< SHOPCART_USER
    QString ftpPassword;        ///< SHOPCART_PASS (secret)
    QString imageFolder;        ///< SHOPCART_CARPETAIMG
    QString remoteFolder;       ///< DIR_WEB_IMG
    QString accountCode;        ///< FTP_CODIGOCTA
    bool hostedServers = false; ///< CATALOGO_SERVER_ORVO "SI"/"NO"
    QString ordersMail;         ///< EMAIL_DE
};
/// Stores the site settings, in this order: SHOPCART_SERVER, SHOPCART_USER, SHOPCART_PASS,
/// SHOPCART_CARPETAIMG, DIR_WEB_IMG, FTP_CODIGOCTA, CATALOGO_SERVER_ORVO, EMAIL_DE (every value
/// trimmed). Returns the keys that could not be stored (each failure is in the error log).
QStringList saveSiteSettings(const SiteSettings& s);

/// The web-catalogue frame as its "Grabar" stores it.
struct WebCatalogueSettings {
    QString publicName;        ///< CATALOGOS-NOMBRE-PUBLICO
    QString publicPath;        ///< CATALOGOS-RutaWeb
    bool webCatalogue = false; ///< CATALOGOS-ConfigurarWeb "SI"/"NO"
    bool defaultQr = false;    ///< CATALOGOS-QR-USAR-PRED "SI"/"NO"
    QString accountCode;       ///< FTP_CODIGOCTA
    QString databaseId;        ///< ORVOCORE_IDBASE
};
/// Stores the web-catalogue settings in that order; returns the keys that could not be stored.
QStringList saveWebCatalogueSettings(const WebCatalogueSettings& s);

/// "SI" or "NO".
QString yesNo(bool on);
/// Whether a stored yes/no setting says yes ("SI", letter case and surrounding blanks ignored).
bool isYes(const QString& stored);

/// The absolute image folder for the folder setting: empty when it is blank; an absolute path stays as
/// it is, a relative one goes under the program folder ("\" read as "/", ending in "/").
QString imageFolderPath(const QString& imageFolder);

/// The MySQL login a new web shop row gets.
struct WebStoreLogin {
    QString Server;
    QString Dbname;
    QString Usuario;
    QString Password;
    QString Puerto;
};
/// What the save did to the web shop's row.
enum class WebStoreSave {
    Existing, ///< the ERP holds the row already: it is left as it is
    Added,
    NotWebStore, ///< the login's port is not 3306: such a row would never be found as the web shop's
    Failed,      ///< it could not be read or written (the error is in the error log, or its box was shown)
};
/// Adds the web shop's row to V_TA_TPV when the ERP holds none: a free code (codigoSucursalTPV) as
/// CODIGO and Sucursal, the user's business unit, "Tienda Catalogo", internet 1 and the login. A login
/// whose port is not 3306 adds nothing: the row would not be the web shop's, and every save would add
/// another.
WebStoreSave addWebStoreRowWhenMissing(const WebStoreLogin& login);

/// A point-of-sale code no row of V_TA_TPV holds: "9999", or the next lower free one (codes compared
/// without their leading blanks). nullopt when a read failed.
std::optional<QString> codigoSucursalTPV();

/// Deletes the work files a previous run may have left in the program folder: "TMPCMD.CMD",
/// "tmpcomandos.txt" and "imagenesactuales.txt" (found without regard to letter case).
void removeWorkFiles();
