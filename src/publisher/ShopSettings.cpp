/*
 * Builds ShopSettings from the stored settings in one pass, with one Cfg lookup per field, keeping
 * each text as given.
 */
#include "ShopSettings.h"

#include "core/ConfigStore.h"
#include "platform/util/TextRules.h"

ShopSettings readShopSettings() {
    ShopSettings s;
    s.name = Cfg(QStringLiteral("NOMBRE"));
    s.phone = Cfg(QStringLiteral("TELEFONO"));
    s.email = Cfg(QStringLiteral("EMAIL_DE"));
    s.street = Cfg(QStringLiteral("CALLE"));
    s.number = Cfg(QStringLiteral("NUMERO"));
    s.town = Cfg(QStringLiteral("LOCALIDAD"));
    s.postcode = Cfg(QStringLiteral("CPOSTAL"));
    // True only for "SI" in any letter case once surrounding blanks are trimmed; empty, "NO" or
    // any other text gives false.
    s.finalPrices = vb::trim(Cfg(QStringLiteral("PreciosFinales"))).compare(u"SI", Qt::CaseInsensitive) == 0;
    s.priceClass = Cfg(QStringLiteral("ClasePrecioVenta"));
    s.erpImageFolder = Cfg(QStringLiteral("RutaImagenes"));
    return s;
}
