#pragma once

#include "platform/util/Currency.h"

#include <QString>

/// The sale price of an article in a price list at the configured price class ("ClasePrecioVenta",
/// "4" when blank), from VT_MA_PRECIOS_ARTICULOS; 0 when the list is "||||", when the list has no such
/// article, or when the class is not a whole number from 1 up (logged).
Currency ObtenerPrecioVenta(const QString& articulo, const QString& lista);
