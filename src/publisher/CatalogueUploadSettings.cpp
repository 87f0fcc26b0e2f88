/*
 * Builds the upload settings from one read of the stored keys, taking the FTP account from the
 * caller.
 */
#include "CatalogueUploadSettings.h"

#include "core/ConfigStore.h"

CatalogueUploadSettings CatalogueUploadSettings::stored(const FtpAccount& ftp) {
    CatalogueUploadSettings s;
    s.accountCode = Cfg(QStringLiteral("FTP_CODIGOCTA"));
    s.remoteImageFolder = Cfg(QStringLiteral("DIR_WEB_IMG"));
    s.imageFolder = Cfg(QStringLiteral("SHOPCART_CARPETAIMG"));
    s.ftp = ftp;
    return s;
}
