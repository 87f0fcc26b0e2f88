/*
 * Sends the ERP's sale price lists to the web table precios. run has WebTableWriter clear the
 * target rows first. It then reads V_MA_PRECIOS left-joined to the articles for their VAT rate and
 * turns each row into one RowValues literal, with every price passed through withVat. The table is
 * committed after the last row. Progress goes either to the run's label or to a busy banner, as
 * reportsOnLabel chooses, and the phase always lets the run continue.
 */
#include "PreciosPhase.h"

#include "BusyBanner.h"
#include "RowValues.h"
#include "UploadRun.h"
#include "WebLiterals.h"
#include "WebTableWriter.h"
#include "core/FileUtilities.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/util/TextRules.h"

namespace {
/// The rate taken when an article has none (0, empty, or no article row at all).
const Currency DefaultRate = Currency::fromScaled(21 * Currency::Scale);
} // namespace

// Example: price 100, rate 0, list without VAT. The rate becomes 21, the VAT is 100 × 21 / 100 =
// 21, and the result is 121.
Currency PreciosPhase::withVat(Currency price, Currency rate, const QString& conIva) {
    QString yes = conIva;
    // A price of 0 or below is returned unchanged, so a missing price never gains VAT.
    if (ValorBooleano(yes, false) || price <= Currency())
        return price;
    if (rate == Currency())
        rate = DefaultRate;
    // The product in the money type, the division in double precision, rounded back to money.
    const Currency vat = Currency::fromDouble(Currency::product(price, rate).toDouble() / 100);
    return Currency::fromScaled(price.scaled() + vat.scaled());
}

PhaseEnd PreciosPhase::run(UploadRun& run) {
    const ClsHerramientas& tools = ClsHerramientas::instance();
    QString query = QStringLiteral("SELECT a.*,b.tasaiva FROM V_MA_PRECIOS a LEFT JOIN V_MA_ARTICULOS b ON "
                                   "a.idarticulo=b.idarticulo WHERE a.TIPOLISTA='V' ");
    // A blank list reads every sale list; otherwise only that list, its code passed through
    // AjustarAncho at width 4 before quoting.
    if (!vb::trim(run.priceList()).isEmpty())
        query = QStringLiteral("SELECT a.*,b.tasaiva FROM V_MA_PRECIOS a LEFT JOIN V_MA_ARTICULOS b ON "
                               "a.idarticulo=b.idarticulo WHERE a.TIPOLISTA='V' AND a.IDLISTA=") +
                erpText(tools.AjustarAncho(run.priceList(), 4));
    // No run that sends prices has a catalogue: every row goes.
    const QStringList deletes =
        UploadRun::webDeletes(QStringLiteral("precios"), QStringLiteral("idarticulo"), run.catalogueArticles);

    if (run.reportsOnLabel())
        run.info(QStringLiteral("Enviando..."));
    else
        run.banner(QStringLiteral("Procesando precios"), QStringLiteral("Aguarde por favor"));

    WebTableWriter table(run, QStringLiteral("INSERT INTO precios (idlista, nombre, idarticulo,precio1, precio2, "
                                             "precio3, precio4, precio5, precio6, precio7, precio8, precio9, "
                                             "precio10) values"));
    table.onRowSkipped = [&run] { run.info(QStringLiteral("Error al insertar")); };
    // Skipped here means the old rows were not removed. Nothing is read or inserted then, and the
    // banner opened above is closed before the error is shown.
    if (table.begin(deletes) == StepResult::Skipped) {
        run.busyBanner().CartelCerrar();
        run.info(QStringLiteral("Error al borrar"));
    } else {
        ErpRows rows;
        std::vector<int> c;
        // Indexes into c in the order of the names given to columns: Precio1 to Precio1+7 cover
        // precio1 to precio8 (3 to 10), so Tasa is 11 and ConIva is 12.
        enum { Lista, Nombre, Articulo, Precio1, Tasa = Precio1 + 8, ConIva };
        if (run.openErp({query}, rows) == StepResult::Done &&
            run.columns(rows,
                        {"IdLista", "Nombre", "IdArticulo", "precio1", "precio2", "precio3", "precio4", "precio5",
                         "precio6", "precio7", "precio8", "tasaiva", "ConIva"},
                        c) == StepResult::Done) {
            for (; !rows.atEnd(); rows.next()) {
                run.letEventsRun();
                run.row(QStringLiteral("Enviando Precios, Procesando "), rows.position(), rows.count());
                run.checkCancel();
                const QString list = vb::ltrim(valueText(rows.value(c[Lista])));
                const QString article = vb::ltrim(valueText(rows.value(c[Articulo])));
                // The same text names the row to step and to the writer.
                const QString what = QStringLiteral("precios ") + list + u' ' + article;
                run.step(
                    [&] {
                        // The rate and the VAT flag are read once per row and applied to all eight
                        // prices.
                        const Currency rate = valueNumber(rows.value(c[Tasa]));
                        const QString conIva = valueText(rows.value(c[ConIva]));
                        RowValues values(what);
                        values.text(list).text(vb::ltrim(valueText(rows.value(c[Nombre])))).text(article);
                        Currency price8;
                        // The ERP gives eight price columns but the web table takes ten, so
                        // precio9 and precio10 repeat the VAT-adjusted eighth price.
                        for (int k = 0; k < 8; ++k) {
                            price8 = withVat(valueNumber(rows.value(c[Precio1 + k])), rate, conIva);
                            values.number(price8);
                        }
                        values.number(price8).number(price8);
                        table.add(values.finish(), what);
                    },
                    what);
            }
            // Reached only when the read and the column lookup both succeeded; otherwise nothing
            // is committed.
            table.commit();
        }
    }
    // "Listo." is shown even when the delete failed and nothing was sent.
    if (run.reportsOnLabel())
        run.info(QStringLiteral("Listo."));
    return PhaseEnd::Continue;
}
