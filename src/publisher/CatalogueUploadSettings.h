#pragma once

#include "publisher/FtpAccount.h"
#include "publisher/ShopSettings.h"

#include <QString>

/// What a catalogue upload takes from the stored settings, handed over once by its caller: the shop account's
/// phase, the logo, the catalogue's lines and the image uploads read none of these settings again, so a value stored
/// meanwhile cannot split one upload between two values (its folder from one, its lines' account code from the other)
/// nor reach the rows it sends (the shop's row, the lines' discounts).
struct CatalogueUploadSettings {
    QString accountCode;       ///< FTP_CODIGOCTA as stored (trimmed where it is used)
    QString remoteImageFolder; ///< DIR_WEB_IMG: the configured remote image folder
    QString imageFolder;       ///< SHOPCART_CARPETAIMG: the local folder of the web images
    FtpAccount ftp;            ///< the web shop's FTP account the logo goes with
    ShopSettings shop;         ///< the shop's row, the sale prices' rule, the articles' own picture folder
};
