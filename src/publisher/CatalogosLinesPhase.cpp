#include "CatalogosLinesPhase.h"

#include "ErpRows.h"
#include "ObtenerPrecioVenta.h"
#include "RowValues.h"
#include "SalePrices.h"
#include "UploadRun.h"
#include "UploadWindow.h"
#include "WebLiterals.h"
#include "WebTableWriter.h"
#include "db/DB_Dll.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/recordset/RowStream.h"
#include "platform/util/Clock.h"
#include "platform/util/ErrorLog.h"
#include "platform/util/ProgressThrottle.h"
#include "platform/util/RuntimeError.h"
#include "platform/util/TextRules.h"

#include <cmath>
#include <cstdio>
#include <optional>

namespace {

/// A validity date as the web column takes it ("yyyy-mm-dd"); a missing date gives the empty text.
QString dayText(const Variant& value) {
    if (value.type() == Variant::Type::Date) {
        const QDate d = value.dateValue().date();
        char text[16];
        const int n = std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year(), d.month(), d.day());
        return QString::fromLatin1(text, n);
    }
    return valueText(value).left(10);
}

/// One line in the error log for a catalogue line sent after its sale price could not be read (the operator
/// went on past the error): its discount is 0, not one measured from the list's price.
void logSentWithoutPrice(const QString& line) {
    try {
        errorlog::append(errorlog::tempLogPath(),
                         errorlog::formatLine(Clock::instance().now(), QStringLiteral("- EnviarCatalogoWeb"),
                                              line + QStringLiteral(": la linea se envio sin su precio de venta "
                                                                    "(porc_descuento 0)."),
                                              QString(), QString()));
    } catch (...) {
        // A log that cannot be written loses the line.
    }
}

/// What the operator reads when a value a line's discount is measured against could not be read: the value
/// (`value`, with where it is kept), the line's article and its list, and in the box what going on past it does.
/// The text is made only when the read fails.
UploadRun::ReadFailure lineValueNotRead(const QString& value, const QString& article, const QString& list) {
    return {[&value, &article, &list] {
                return QStringLiteral("No se pudo leer ") + value + QStringLiteral(" del articulo ") +
                       vb::trim(article) + QStringLiteral(" en la lista ") + vb::trim(list) +
                       QStringLiteral(", con el que se calcula el descuento de su linea del catalogo.");
            },
            QStringLiteral("Omitir: la linea se envia sin descuento (porc_descuento 0)")};
}

/// Where the sale price is kept, as the operator reads of it: the price class's column, or why the class names
/// none.
QString salePriceSource(const QString& priceClass) {
    try {
        return QStringLiteral("(VT_MA_PRECIOS_ARTICULOS.PRECIO") + QString::number(salePriceColumn(priceClass)) + u')';
    } catch (const RuntimeError& e) {
        QString why = vb::trim(e.description());
        if (why.endsWith(u'.'))
            why.chop(1);
        return u'(' + why + u')';
    }
}

/// Where the catalogue's lines come from, up to the catalogue number.
const QString LinesFrom = QStringLiteral(
    "FROM V_MV_INSERT a LEFT JOIN V_MA_ARTICULOS b ON a.IDARTICULO = b.IDARTICULO LEFT JOIN V_TA_RUBROS c on "
    "b.idrubro= c.idrubro Where idInsert=");

} // namespace

QString CatalogosLinesPhase::query(const QString& catalogue) {
    return QStringLiteral(
               "SELECT a.IDINSERT,a.Observaciones,a.VigenciaDesde,a.VigenciaHasta,a.IDARTICULO,a.Precio as "
               "PrecioOriginal, ISNULL(a.PrecioOferta,0) as PrecioOferta, ISNULL(CASE WHEN a.preciooferta = 0 OR "
               "a.PrecioOferta is null THEN a.Precio ELSE a.PrecioOferta END,a.Precio) as Precio,a.IDLISTA,( CASE WHEN "
               "A.DescripcionArticulo IS NULL OR A.DescripcionArticulo = ''  THEN b.descripcion ELSE "
               "A.DescripcionArticulo END) AS descripcion  ,b.idrubro,c.descripcion as rubro ") +
           LinesFrom + gDB().SQLValue(Variant(catalogue), QStringLiteral("@"));
}

QString CatalogosLinesPhase::listsQuery(const QString& catalogue) {
    return QStringLiteral("SELECT IDLISTA, COUNT(*) AS n FROM V_MV_INSERT Where idInsert=") +
           gDB().SQLValue(Variant(catalogue), QStringLiteral("@")) + QStringLiteral(" GROUP BY IDLISTA");
}

Currency CatalogosLinesPhase::discount(Currency price, Currency salePrice) {
    if (salePrice <= Currency())
        return Currency();
    const double hundredths = Currency::product(price, Currency::fromScaled(100 * Currency::Scale)).toDouble();
    return Currency::fromDouble(100.0 - hundredths / salePrice.toDouble());
}

bool CatalogosLinesPhase::readListTaxes(const QString& list, ListTaxes& taxes) {
    const ClsHerramientas& tools = ClsHerramientas::instance();
    taxes = ListTaxes();
    try {
        RowStream rows;
        rows.open(QStringLiteral("SELECT LTRIM(RTRIM(IdArticulo)) AS CLAVE, Impuestos FROM VT_MA_PRECIOS_ARTICULOS "
                                 "WHERE IDLISTA=") +
                      erpText(tools.AjustarAncho(vb::trim(list), 4)) + QStringLiteral(" and TIPOLISTA='V' "),
                  gDB().gCnn());
        const int clave = rows.column(QStringLiteral("CLAVE"));
        const int impuestos = rows.column(QStringLiteral("Impuestos"));
        while (rows.next()) {
            // A code that is Null matches no line.
            const Variant& code = rows.value(clave);
            if (code.isNull())
                continue;
            const QString text = tools.ValorCampo(code).toString();
            ListTaxes::Entry& e = taxes.byLooseKey[SalePrices::looseKey(text)];
            if (++e.rows == 1) {
                e.code = text;
                e.taxes = Variant(tools.ValorCampo(rows.value(impuestos)).toString());
            }
        }
    } catch (const RuntimeError&) {
        taxes = ListTaxes();
        return false;
    }
    return true;
}

std::optional<Variant> CatalogosLinesPhase::ListTaxes::find(const QString& article) const {
    const QString code = vb::trim(article);
    const auto near = byLooseKey.constFind(SalePrices::looseKey(code));
    if (near == byLooseKey.constEnd())
        return Variant(QString());
    if (near->rows == 1 && near->code == code)
        return near->taxes;
    return std::nullopt;
}

Currency CatalogosLinesPhase::salePrice(SalePrices& prices, const QString& article, const QString& list,
                                        bool finalPrices, const ListTaxes* listTaxes) {
    return withTaxes(prices.price(article, vb::trim(list)), article, list, finalPrices, listTaxes);
}

Currency CatalogosLinesPhase::withTaxes(Currency price, const QString& article, const QString& list, bool finalPrices,
                                        const ListTaxes* listTaxes) {
    const ClsHerramientas& tools = ClsHerramientas::instance();
    if (!vb::trim(list).isEmpty() && finalPrices) {
        const std::optional<Variant> known = listTaxes ? listTaxes->find(article) : std::nullopt;
        const Variant taxes =
            known ? *known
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
    // How many lines there are and which lists they name, first: the lines themselves are read as they are sent,
    // and the lists' prices are read before, so that the ERP answers nothing else while it sends the lines.
    ErpRows lists;
    std::vector<int> l;
    if (run.openErp({listsQuery(run.catalogue())}, lists) != StepResult::Done ||
        run.columns(lists, {"IDLISTA", "n"}, l) != StepResult::Done)
        return PhaseEnd::Continue;
    long count = 0;
    QStringList named;
    for (; !lists.atEnd(); lists.next()) {
        count += lists.value(l[1]).toInt32();
        named << valueText(lists.value(l[0]));
    }
    if (count == 0)
        return PhaseEnd::Continue;
    // The price class is the one the run was given, and each list's sale prices are read once (SalePrices).
    const QString& priceClass = m_priceClass;
    SalePrices prices(priceClass);
    const QString priceSource = salePriceSource(priceClass);
    const QString priceValue = QStringLiteral("el precio de venta ") + priceSource;
    const QString taxesValue = QStringLiteral("los impuestos del precio de venta (VT_MA_PRECIOS_ARTICULOS.Impuestos)");
    QHash<QString, std::optional<ListTaxes>> listTaxes;
    const auto taxesOf = [&](const QString& list) -> const ListTaxes* {
        // Each line's taxes come from its list read at once: looked up line by line, the trimmed code compared by
        // the database reads the whole price table again for every line.
        auto known = listTaxes.find(vb::trim(list));
        if (known == listTaxes.end()) {
            ListTaxes read;
            known = listTaxes.insert(vb::trim(list),
                                     readListTaxes(list, read) ? std::optional(std::move(read)) : std::nullopt);
        }
        return known->has_value() ? &known->value() : nullptr;
    };
    for (const QString& list : std::as_const(named)) {
        // A list whose prices cannot be read now is asked again by each of its lines.
        run.step([&] { prices.readAhead(vb::trim(list)); }, QStringLiteral("VT_MA_PRECIOS_ARTICULOS ") + vb::trim(list),
                 {[&] {
                      return QStringLiteral("No se pudieron leer los precios de venta de la lista ") + vb::trim(list) +
                             u' ' + priceSource + u'.';
                  },
                  QStringLiteral("Omitir: cada linea de la lista los pide de nuevo")});
        if (run.finalPrices && !vb::trim(list).isEmpty())
            taxesOf(list);
    }

    RowStream rows;
    std::vector<int> c;
    enum { Insert, Observaciones, Desde, Hasta, Articulo, Original, Oferta, Precio, Lista, Descripcion, Rubro, Nombre };
    bool any = false;
    if (run.openErpStream(query(run.catalogue()), rows,
                          [&] {
                              c.clear();
                              for (const char* name : {"IDINSERT", "Observaciones", "VigenciaDesde", "VigenciaHasta",
                                                       "IDARTICULO", "PrecioOriginal", "PrecioOferta", "Precio",
                                                       "IDLISTA", "descripcion", "idrubro", "rubro"})
                                  c.push_back(rows.column(QLatin1String(name)));
                              any = rows.next();
                          }) != StepResult::Done ||
        !any)
        return PhaseEnd::Continue;

    WebTableWriter table(run, QStringLiteral("INSERT INTO catalogos (idCatalogo,idcliente,descripcion,idrubro,"
                                             "nombre_rubro,observaciones,vigencia_desde,vigencia_hasta,idArticulo,"
                                             "precio,preciooferta,precio_original,idlista,porc_descuento) values"));
    if (table.begin({}) == StepResult::Skipped)
        return PhaseEnd::Continue;
    // The caption, the bar and the window's events every few dozen milliseconds, and for the last line: drawn
    // for every line they cost more than the line itself.
    ProgressThrottle shown;
    QString last;
    // The line being sent, as the boxes of its reads name it: their texts are made only when a read fails.
    QString article;
    QString listRead;
    const UploadRun::ReadFailure priceNotRead = lineValueNotRead(priceValue, article, listRead);
    const UploadRun::ReadFailure taxesNotRead = lineValueNotRead(taxesValue, article, listRead);
    do {
        article = valueText(rows.value(c[Articulo]));
        last = article;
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
        // The discount's two reads are steps of their own, each named in its box: the sale price, then its taxes. A
        // read that fails, passed over by the operator, leaves the discount at 0 and the line is still sent.
        Currency off;
        QString list;
        Currency price;
        bool read = false; // the list and the price were read
        listRead = valueText(rows.value(c[Lista]));
        Currency sale;
        StepResult priced = run.step(
            [&] {
                list = listRead;
                price = valueNumber(rows.value(c[Precio]));
                read = true;
                sale = prices.price(article, vb::trim(list));
            },
            what, priceNotRead);
        if (priced == StepResult::Done)
            priced = run.step(
                [&] {
                    const ListTaxes* taxes = run.finalPrices && !vb::trim(list).isEmpty() ? taxesOf(list) : nullptr;
                    off = discount(price, withTaxes(sale, article, list, run.finalPrices, taxes));
                },
                what, taxesNotRead);
        const StepResult sent = run.step(
            [&] {
                if (!read) {
                    list = valueText(rows.value(c[Lista]));
                    price = valueNumber(rows.value(c[Precio]));
                    read = true;
                }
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
        if (priced == StepResult::Skipped && sent == StepResult::Done) {
            logSentWithoutPrice(what);
            ++run.linesWithoutPrice;
        }
        if (show)
            run.letEventsRun();
    } while (run.readOn(rows, QStringLiteral("catalogos")));
    // The lines were counted without the articles and categories joined to them: should those have given a
    // line twice, the count was short, and the last line is shown again with the true one.
    if (UploadWindow* w = run.window(); w && rows.position() != count) {
        const QString all = QString::number(rows.position());
        w->setLblGrabado(QStringLiteral("INSERTANDO ARTICULO ") + vb::trim(last));
        w->drawPicMsg(100.0, 255, QStringLiteral("Leidos: ") + all + QStringLiteral(" de ") + all);
    }
    table.commit();
    return PhaseEnd::Continue;
}
