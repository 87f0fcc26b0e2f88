#pragma once

#include "platform/util/Currency.h"

#include <QString>

/// The sale price of an article in a price list at the configured price class ("ClasePrecioVenta",
/// "4" when blank), from VT_MA_PRECIOS_ARTICULOS; 0 when the list is "||||" or the list has no such
/// article. Raises RuntimeError when the class is not a whole number from 1 or when the lookup fails
/// (after the database class's own box): a failed lookup is no "no price", whose discount would be wrong.
Currency ObtenerPrecioVenta(const QString& articulo, const QString& lista);
/// The same at the price class `clase` as the setting stores it (read once by a caller that prices many
/// articles).
Currency ObtenerPrecioVenta(const QString& articulo, const QString& lista, const QString& clase);

/// The column number of the price class as the setting stores it ("4" when blank). Raises RuntimeError
/// (invalid procedure call) when it is not a whole number from 1: any other text would read another
/// column, or compute with one.
int salePriceColumn(const QString& clase);
