#pragma once

#include <QString>

/// What a catalogue upload takes of the ERP's settings besides the account code, the image folders and the FTP
/// account: the shop's own row (the web table cuentas), the rule of the sale prices its lines are measured against,
/// and the folder of the articles' own pictures. Read once, by whoever starts the upload (readShopSettings); the
/// upload reads none of them again, so a save made meanwhile (in another window) cannot reach that upload.
struct ShopSettings {
    QString name;             ///< NOMBRE
    QString phone;            ///< TELEFONO: the shop's telephone, also sent as its WhatsApp number
    QString email;            ///< EMAIL_DE
    QString street;           ///< CALLE
    QString number;           ///< NUMERO
    QString town;             ///< LOCALIDAD
    QString postcode;         ///< CPOSTAL
    bool finalPrices = false; ///< PreciosFinales "SI" (any case, blanks around it): sale prices carry their taxes
    QString priceClass;       ///< ClasePrecioVenta: the column of the sale prices
    QString erpImageFolder;   ///< RutaImagenes: where a single article's thumbnails are made again from
};

/// Reads the values of ShopSettings from the stored settings (group "DATOS"), each as the ERP gives it.
ShopSettings readShopSettings();
