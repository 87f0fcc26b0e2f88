#include "CatalogosLinesPhase.h"

#include "ErpRows.h"
#include "RowValues.h"
#include "SalePrices.h"
#include "UploadRun.h"
#include "UploadWindow.h"
#include "WebLiterals.h"
#include "WebTableWriter.h"
#include "core/ConfigStore.h"
#include "db/DB_Dll.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/recordset/Recordset.h"
#include "platform/util/ProgressThrottle.h"
#include "platform/util/RuntimeError.h"
#include "platform/util/TextRules.h"

#include <cmath>
#include <optional>

namespace {

/// A validity date as the web column takes it ("yyyy-mm-dd"); a missing date gives the empty text.
QString dayText(const Variant& value) {
    if (value.type() == Variant::Type::Date)
        return valueText(Variant(QDateTime(value.dateValue().date(), QTime(0, 0))));
    return valueText(value).left(10);
}

} // namespace

QString CatalogosLinesPhase::query(const QString& catalogue) {
    return QStringLiteral(
               "SELECT a.IDINSERT,a.Observaciones,a.VigenciaDesde,a.VigenciaHasta,a.IDARTICULO,a.Precio as "
               "PrecioOriginal, ISNULL(a.PrecioOferta,0) as PrecioOferta, ISNULL(CASE WHEN a.preciooferta = 0 OR "
               "a.PrecioOferta is null THEN a.Precio ELSE a.PrecioOferta END,a.Precio) as Precio,a.IDLISTA,( CASE WHEN "
               "A.DescripcionArticulo IS NULL OR A.DescripcionArticulo = ''  THEN b.descripcion ELSE "
               "A.DescripcionArticulo END) AS descripcion  ,b.idrubro,c.descripcion as rubro FROM V_MV_INSERT a LEFT "
               "JOIN V_MA_ARTICULOS b ON a.IDARTICULO = b.IDARTICULO LEFT JOIN V_TA_RUBROS c on b.idrubro= c.idrubro "
               "Where idInsert=") +
           gDB().SQLValue(Variant(catalogue), QStringLiteral("@"));
}

Currency CatalogosLinesPhase::discount(Currency price, Currency salePrice) {
    if (salePrice <= Currency())
        return Currency();
    const double hundredths = Currency::product(price, Currency::fromScaled(100 * Currency::Scale)).toDouble();
    return Currency::fromDouble(100.0 - hundredths / salePrice.toDouble());
}

bool CatalogosLinesPhase::readListTaxes(const QString& list, QHash<QString, Variant>& taxes) {
    const ClsHerramientas& tools = ClsHerramientas::instance();
    taxes.clear();
    try {
        Recordset rs;
        rs.open(QStringLiteral("SELECT LTRIM(RTRIM(IdArticulo)) AS CLAVE, Impuestos FROM VT_MA_PRECIOS_ARTICULOS "
                               "WHERE IDLISTA=") +
                    erpText(tools.AjustarAncho(vb::trim(list), 4)) + QStringLiteral(" and TIPOLISTA='V' "),
                gDB().gCnn(), ado::OpenForwardOnly, ado::LockReadOnly, -1);
        for (; !rs.eof(); rs.moveNext()) {
            // A code that is Null matches no line.
            const Variant code = rs.value(QStringLiteral("CLAVE"));
            const QString key = tools.ValorCampo(code).toString();
            if (!code.isNull() && !taxes.contains(key))
                taxes.insert(key, Variant(tools.ValorCampo(rs.value(QStringLiteral("Impuestos"))).toString()));
        }
        rs.close();
    } catch (const RuntimeError&) {
        taxes.clear();
        return false;
    }
    return true;
}

Currency CatalogosLinesPhase::salePrice(SalePrices& prices, const QString& article, const QString& list,
                                        bool finalPrices, const QHash<QString, Variant>* listTaxes) {
    const ClsHerramientas& tools = ClsHerramientas::instance();
    Currency price = prices.price(article, vb::trim(list));
    if (!vb::trim(list).isEmpty() && finalPrices) {
        const auto known =
            listTaxes ? listTaxes->constFind(vb::trim(article)) : QHash<QString, Variant>::const_iterator();
        const Variant taxes =
            listTaxes && known != listTaxes->constEnd()
                ? *known
                : gDB().DatosTabla(QStringLiteral("VT_MA_PRECIOS_ARTICULOS"), article, QStringLiteral("Impuestos"),
                                   QStringLiteral("IdArticulo"), Variant(8),
                                   QStringLiteral(" IDLISTA=") + erpText(tools.AjustarAncho(vb::trim(list), 4)) +
                                       QStringLiteral(" and TIPOLISTA='V' "),
                                   true, false);
        // The lookup gives no value at all only when it failed (its box has been shown); no row is the empty
        // text.
        if (taxes.isEmpty())
            raiseErpReadFailure(QStringLiteral("VT_MA_PRECIOS_ARTICULOS"),
                                QStringLiteral("los impuestos (VT_MA_PRECIOS_ARTICULOS.Impuestos) de la lista ") +
                                    vb::trim(list));
        const Currency t = tools.ValorNumerico(valueText(tools.ValorCampo(taxes)));
        if (t > Currency())
            price = Currency::fromScaled(price.scaled() + t.scaled());
    }
    return price;
}

PhaseEnd CatalogosLinesPhase::run(UploadRun& run) {
    ErpRows rows;
    std::vector<int> c;
    enum { Insert, Observaciones, Desde, Hasta, Articulo, Original, Oferta, Precio, Lista, Descripcion, Rubro, Nombre };
    if (run.openErp({query(run.catalogue())}, rows) != StepResult::Done ||
        run.columns(rows,
                    {"IDINSERT", "Observaciones", "VigenciaDesde", "VigenciaHasta", "IDARTICULO", "PrecioOriginal",
                     "PrecioOferta", "Precio", "IDLISTA", "descripcion", "idrubro", "rubro"},
                    c) != StepResult::Done ||
        rows.count() == 0)
        return PhaseEnd::Continue;

    WebTableWriter table(run, QStringLiteral("INSERT INTO catalogos (idCatalogo,idcliente,descripcion,idrubro,"
                                             "nombre_rubro,observaciones,vigencia_desde,vigencia_hasta,idArticulo,"
                                             "precio,preciooferta,precio_original,idlista,porc_descuento) values"));
    if (table.begin({}) == StepResult::Skipped)
        return PhaseEnd::Continue;
    const long count = rows.count();
    QHash<QString, std::optional<QHash<QString, Variant>>> listTaxes;
    // The price class is read once for the run, and each list's sale prices once (SalePrices).
    SalePrices prices(Cfg(QStringLiteral("ClasePrecioVenta")));
    // The caption, the bar and the window's events every few dozen milliseconds, and for the last line: drawn
    // for every line they cost more than the line itself.
    ProgressThrottle shown;
    for (; !rows.atEnd(); rows.next()) {
        const QString article = valueText(rows.value(c[Articulo]));
        const long position = rows.position();
        const bool show = shown.due(position == count);
        if (UploadWindow* w = run.window(); w && show) {
            w->setLblGrabado(QStringLiteral("INSERTANDO ARTICULO ") + vb::trim(article));
            w->drawPicMsg(static_cast<double>(position) * 100.0 / static_cast<double>(count), 255,
                          QStringLiteral("Leidos: ") + QString::number(position) + QStringLiteral(" de ") +
                              QString::number(count));
        }
        // Related articles once gave the same line again, with nothing of theirs in it: each line goes once.
        const QString what = QStringLiteral("catalogos ") + vb::trim(article);
        run.step(
            [&] {
                const QString list = valueText(rows.value(c[Lista]));
                const Currency price = valueNumber(rows.value(c[Precio]));
                // Each line's taxes come from its list read at once: looked up line by line, the trimmed code
                // compared by the database reads the whole price table again for every line.
                const QHash<QString, Variant>* taxes = nullptr;
                if (run.finalPrices && !vb::trim(list).isEmpty()) {
                    auto known = listTaxes.find(vb::trim(list));
                    if (known == listTaxes.end()) {
                        QHash<QString, Variant> read;
                        known = listTaxes.insert(
                            vb::trim(list), readListTaxes(list, read) ? std::optional(std::move(read)) : std::nullopt);
                    }
                    if (known->has_value())
                        taxes = &known->value();
                }
                const Currency off = discount(price, salePrice(prices, article, list, run.finalPrices, taxes));
                RowValues values(what);
                values.literal(webNumber(rows.value(c[Insert])))
                    .text(run.accountCode)
                    .text(vb::trim(valueText(rows.value(c[Descripcion]))))
                    .text(vb::trim(valueText(rows.value(c[Rubro]))))
                    .text(vb::trim(valueText(rows.value(c[Nombre]))))
                    .text(valueText(rows.value(c[Observaciones])))
                    .text(dayText(rows.value(c[Desde])))
                    .text(dayText(rows.value(c[Hasta])))
                    .text(vb::trim(article))
                    .number(price)
                    .number(valueNumber(rows.value(c[Oferta])))
                    .number(valueNumber(rows.value(c[Original])))
                    .text(list)
                    .text(off.toString());
                table.add(values.finish(), what);
            },
            what);
        if (show)
            run.letEventsRun();
    }
    table.commit();
    return PhaseEnd::Continue;
}
