/*
 * Gathers a publication's inputs into one PublicationSettings and derives from it what the link
 * and upload steps take. loadPublicationSettings sets the mode flags, reads the stored keys
 * through readStoredSettings, and fills webStore only when the row is found. linkSettings and
 * uploadSettings copy subsets, and linkSettings trims the path and database id.
 */
#include "PublicationSettings.h"

#include "MainWindowSettings.h"
#include "core/ConfigStore.h"
#include "platform/util/TextRules.h"

bool PublicationSettings::hasWebStore() const {
    // The port must be exactly "3306" once trimmed: " 3306 " passes, "3307" or a blank port fails,
    // and a missing row fails before either is looked at.
    return webStore && !vb::trim(webStore->Server).isEmpty() && vb::trim(webStore->Puerto) == QLatin1String("3306");
}

CatalogueLinkSettings PublicationSettings::linkSettings() const {
    CatalogueLinkSettings s;
    s.catalogue = mode.catalogue;
    s.modoCatalogo = mode.ModoCatalogo;
    s.webCatalogue = webCatalogue;
    s.publicWebPath = vb::trim(publicWebPath);
    s.databaseId = vb::trim(databaseId);
    // With no web shop row the database name is left empty rather than failing.
    s.webDatabaseName = webStore ? webStore->Dbname : QString();
    s.site = ftp.server;
    s.accountCode = accountCode;
    s.timeouts = linkTimeouts;
    s.caFile = linkCaFile;
    return s;
}

CatalogueUploadSettings PublicationSettings::uploadSettings() const {
    CatalogueUploadSettings s;
    s.accountCode = accountCode;
    s.remoteImageFolder = remoteImageFolder;
    s.imageFolder = imageFolder;
    s.ftp = ftp;
    s.shop = shop;
    return s;
}

PublicationSettings loadPublicationSettings(const ModeFlags& mode) {
    PublicationSettings s;
    s.mode = mode;
    readStoredSettings(s);
    WebStoreRow row;
    // Any answer other than Found leaves webStore empty, so hasWebStore reports false for that
    // run.
    if (readWebStoreRow(row) == WebStoreRead::Found)
        s.webStore = row;
    return s;
}

void readStoredSettings(PublicationSettings& s) {
    s.ftp.server = Cfg(QStringLiteral("SHOPCART_SERVER"));
    s.ftp.user = Cfg(QStringLiteral("SHOPCART_USER"));
    s.ftp.password = Cfg(QStringLiteral("SHOPCART_PASS"));
    s.imageFolder = Cfg(QStringLiteral("SHOPCART_CARPETAIMG"));
    s.accountCode = Cfg(QStringLiteral("FTP_CODIGOCTA"));
    s.remoteImageFolder = Cfg(QStringLiteral("DIR_WEB_IMG"));
    s.publicWebPath = Cfg(QStringLiteral("CATALOGOS-RutaWeb"));
    s.databaseId = Cfg(QStringLiteral("ORVOCORE_IDBASE"));
    s.webCatalogue = isYes(Cfg(QStringLiteral("CATALOGOS-ConfigurarWeb")));
    s.shop = readShopSettings();
}

bool storeDefaultImageFolder(PublicationSettings& s) {
    // A folder of only blanks counts as unset and is replaced; any other text is kept and nothing
    // is stored.
    if (!vb::trim(s.imageFolder).isEmpty())
        return false;
    GrabaCfg(QStringLiteral("SHOPCART_CARPETAIMG"), Variant(DefaultImageFolder), QString(), false, DefaultConfigGroup,
             true, false);
    s.imageFolder = DefaultImageFolder;
    return true;
}
