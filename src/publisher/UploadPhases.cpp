/*
 * Builds a fresh instance of each upload phase, held by shared pointer; only the shop account's
 * and the catalogue lines' phases take anything from the settings.
 */
#include "ArticulosPhase.h"
#include "CatalogosDeletePhase.h"
#include "CatalogosLinesPhase.h"
#include "ClientesPhase.h"
#include "CuentasPhase.h"
#include "PreciosPhase.h"
#include "RubrosPhase.h"
#include "UploadPhase.h"
#include "VendedoresPhase.h"

UploadPhases standardUploadPhases(const CatalogueUploadSettings& settings) {
    UploadPhases p;
    p.cuentas = std::make_shared<CuentasPhase>(settings);
    p.catalogosDelete = std::make_shared<CatalogosDeletePhase>();
    // Takes only the shop's ClasePrecioVenta, the column its line sale prices come from.
    p.catalogosLines = std::make_shared<CatalogosLinesPhase>(settings.shop.priceClass);
    p.vendedores = std::make_shared<VendedoresPhase>();
    p.rubros = std::make_shared<RubrosPhase>();
    p.clientes = std::make_shared<ClientesPhase>();
    p.articulos = std::make_shared<ArticulosPhase>();
    p.precios = std::make_shared<PreciosPhase>();
    return p;
}
