#pragma once

#include "platform/util/Currency.h"

#include <QString>

/// The sale price of an article in a price list at the configured price class ("ClasePrecioVenta",
/// "4" when blank), from VT_MA_PRECIOS_ARTICULOS; 0 when the list is "||||" or the list has no such
/// article. Raises RuntimeError when the class is not a whole number from 1 or when the lookup fails
/// (after the database class's own box): a failed lookup is no "no price", whose discount would be wrong.
Currency ObtenerPrecioVenta(const QString& articulo, const QString& lista);
