#pragma once

#include "platform/curl/HttpRequest.h"
#include "publication/ModeFlags.h"
#include "publication/PublicLink.h"
#include "publisher/CatalogueUploadSettings.h"
#include "publisher/FtpAccount.h"
#include "publisher/ShopSettings.h"
#include "publisher/WebStoreRow.h"

#include <QString>
#include <optional>

/// Everything a publication takes from outside, read in one place: the mode flags of the command line, the
/// stored settings (group "DATOS") and the web shop's row of V_TA_TPV. The window shows these values and
/// hands them to the run; the run reads none of them again, nor anything the window shows.
struct PublicationSettings {
    ModeFlags mode;                      ///< "@ParametroAdicional", read once at start-up
    QString accountCode;                 ///< FTP_CODIGOCTA as stored (the run trims it)
    QString remoteImageFolder;           ///< DIR_WEB_IMG
    QString imageFolder;                 ///< SHOPCART_CARPETAIMG: the local folder of the web images
    FtpAccount ftp;                      ///< SHOPCART_SERVER, SHOPCART_USER, SHOPCART_PASS
    std::optional<WebStoreRow> webStore; ///< the web shop's MySQL login; none when the ERP holds no such row
    bool webCatalogue = false;           ///< CATALOGOS-ConfigurarWeb "SI": the service gives the link
    QString publicWebPath;               ///< CATALOGOS-RutaWeb
    QString databaseId;                  ///< ORVOCORE_IDBASE
    HttpTimeouts linkTimeouts;           ///< the limits of the link request
    QString linkCaFile;                  ///< CA certificates the link request trusts; empty: the setting OrvoCoreCaFile
    ShopSettings shop;                   ///< the shop's row, the sale prices' rule, RutaImagenes

    /// The web shop's row can be used: a server is named and the port is 3306 (blanks around it allowed).
    bool hasWebStore() const;
    /// What the catalogue's link is made from.
    CatalogueLinkSettings linkSettings() const;
    /// What the upload of the catalogue's rows takes: the account code, the image folders, the FTP account, the shop.
    CatalogueUploadSettings uploadSettings() const;
};

/// Reads the stored settings and the web shop's row once, each value as the ERP gives it (a key that is
/// missing reads as one blank). A read that fails raises, or shows its box and reads as missing, as the
/// database class does.
PublicationSettings loadPublicationSettings(const ModeFlags& mode);
/// Reads the stored settings (the configuration keys) again into `settings`; the mode flags and the web
/// shop's row stay as they are.
void readStoredSettings(PublicationSettings& settings);

/// When the image folder setting is blank, stores the default folder (DefaultImageFolder) and takes it.
/// Returns whether it stored it.
bool storeDefaultImageFolder(PublicationSettings& settings);
