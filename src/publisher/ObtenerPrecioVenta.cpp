/*
 * Looks up one article's sale price in one list with a single-row query on
 * VT_MA_PRECIOS_ARTICULOS. The price class picks the PRECIOn column, and salePriceColumn checks it
 * before any SQL is composed. The two-argument form only reads the class from the configuration
 * and passes it on.
 */
#include "ObtenerPrecioVenta.h"

#include "ErpRows.h"
#include "WebLiterals.h"
#include "core/ConfigStore.h"
#include "db/DB_Dll.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/recordset/Recordset.h"
#include "platform/util/RuntimeError.h"
#include "platform/util/TextRules.h"

#include <cmath>

namespace {
const QString Routine = QStringLiteral("ObtenerPrecioVenta");
}

int salePriceColumn(const QString& clase) {
    const QString stored = vb::trim(clase).isEmpty() ? QStringLiteral("4") : clase;
    // The class names a column (PRECIO1, PRECIO2, ...): anything but a whole number from 1 would read
    // another column or compute with one.
    const double number = vb::val(stored);
    // Examples: "2" gives column 2, while "2.5", "0", "100" or text that reads as 0 are all
    // refused.
    if (number < 1 || number != std::floor(number) || number > 99)
        throw RuntimeError(errnum::InvalidProcedureCall,
                           QStringLiteral("Clase de precio de venta no valida (ClasePrecioVenta = ") +
                               vb::trim(stored) + QStringLiteral(")."),
                           Routine);
    return static_cast<int>(number);
}

Currency ObtenerPrecioVenta(const QString& articulo, const QString& lista) {
    return ObtenerPrecioVenta(articulo, lista, Cfg(QStringLiteral("ClasePrecioVenta")));
}

Currency ObtenerPrecioVenta(const QString& articulo, const QString& lista, const QString& clase) {
    const ClsHerramientas& tools = ClsHerramientas::instance();
    // The "||||" list returns 0 before the class is checked, so a bad class goes unnoticed for it.
    if (vb::trim(lista) == u"||||")
        return Currency();
    const int column = salePriceColumn(clase);
    QString sql = QStringLiteral("SELECT PRECIO") + QString::number(column) +
                  QStringLiteral(" AS VENTA FROM VT_MA_PRECIOS_ARTICULOS WHERE IDARTICULO=") +
                  erpText(tools.AjustarAncho(articulo, 25)) + QStringLiteral(" AND IDLISTA=") +
                  erpText(tools.AjustarAncho(lista, 4)) + QStringLiteral(" AND TIPOLISTA='V'");
    Recordset rs;
    gDB().AbrirRecordset(sql, rs, nullptr, ado::OpenForwardOnly, ado::LockReadOnly, -1, true);
    // A recordset that is not open means the read failed. Raising here keeps a failed read from
    // passing as a missing price of 0.
    if (rs.state() != ado::StateOpen)
        raiseErpReadFailure(Routine, QStringLiteral("el precio de venta (VT_MA_PRECIOS_ARTICULOS.PRECIO") +
                                         QString::number(column) + u')');
    // No row means the list does not hold the article, which prices at 0.
    if (rs.eof())
        return Currency();
    return tools.ValorNumerico(valueText(rs.value(QStringLiteral("VENTA"))));
}
