#include "ObtenerPrecioVenta.h"

#include "WebLiterals.h"
#include "core/ConfigStore.h"
#include "core/TratamientoErrores.h"
#include "db/DB_Dll.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/recordset/Recordset.h"
#include "platform/util/TextRules.h"

#include <cmath>

Currency ObtenerPrecioVenta(const QString& articulo, const QString& lista) {
    const ClsHerramientas& tools = ClsHerramientas::instance();
    QString clase = Cfg(QStringLiteral("ClasePrecioVenta"));
    if (vb::trim(clase).isEmpty())
        clase = QStringLiteral("4");
    if (vb::trim(lista) == u"||||")
        return Currency();
    // The class names a column (PRECIO1, PRECIO2, ...): anything but a whole number from 1 would read
    // another column or compute with one.
    const double number = vb::val(clase);
    if (number < 1 || number != std::floor(number) || number > 99) {
        logSkippedStep(QStringLiteral("ObtenerPrecioVenta"), QStringLiteral("ClasePrecioVenta"),
                       ErrorInfo{errnum::InvalidProcedureCall, QStringLiteral("Clase de precio no válida"), {}});
        return Currency();
    }
    QString sql = QStringLiteral("SELECT PRECIO") + QString::number(static_cast<int>(number)) +
                  QStringLiteral(" AS VENTA FROM VT_MA_PRECIOS_ARTICULOS WHERE IDARTICULO=") +
                  erpText(tools.AjustarAncho(articulo, 25)) + QStringLiteral(" AND IDLISTA=") +
                  erpText(tools.AjustarAncho(lista, 4)) + QStringLiteral(" AND TIPOLISTA='V'");
    Recordset rs;
    gDB().AbrirRecordset(sql, rs, nullptr, ado::OpenForwardOnly, ado::LockReadOnly, -1, true);
    if (rs.state() != ado::StateOpen || rs.eof())
        return Currency();
    return tools.ValorNumerico(valueText(rs.value(QStringLiteral("VENTA"))));
}
