/*
 * Chooses the ERP query of active articles, deletes the matching web rows of articulos, then reads
 * the ERP rows and queues one insert per article through WebTableWriter, committing at the end.
 * Each row is added inside run.step, so a row that fails is reported and the loop goes on. While
 * reading, each article's category is padded to width 4 and appended to run.categories once. Every
 * way the method returns gives Continue, even after a failed delete or read.
 */
#include "ArticulosPhase.h"

#include "RowValues.h"
#include "UploadRun.h"
#include "WebLiterals.h"
#include "WebTableWriter.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/util/TextRules.h"

#include <QSet>

PhaseEnd ArticulosPhase::run(UploadRun& run) {
    const ClsHerramientas& tools = ClsHerramientas::instance();
    QStringList queries;
    // A price list that is not blank takes precedence over the catalogue; its code is padded to
    // width 4 and only sale lists ('V') are joined.
    if (!vb::trim(run.priceList()).isEmpty()) {
        queries << QStringLiteral("SELECT a.* FROM V_MA_ARTICULOS a LEFT JOIN V_MA_PRECIOS b ON "
                                  "a.idarticulo=b.idarticulo WHERE b.TIPOLISTA='V' and b.IdLista=") +
                       erpText(tools.AjustarAncho(run.priceList(), 4)) +
                       QStringLiteral(" and a.suspendido=0 and a.suspendidov=0");
    } else if (!run.catalogueArticles.isEmpty()) {
        // The catalogue's articles in bounded statements: one term per article would overflow the
        // expression limits of the database with a large catalogue.
        queries = UploadRun::erpStatements(QStringLiteral("SELECT * FROM V_MA_ARTICULOS  WHERE "),
                                           QStringLiteral("IDARTICULO"), run.catalogueArticles,
                                           QStringLiteral(" and suspendido=0 and suspendidoV=0"));
    } else {
        // With neither a list nor catalogue articles, every active article is read.
        queries << QStringLiteral("SELECT * FROM V_MA_ARTICULOS WHERE suspendido=0 and suspendidoV=0");
    }
    // The deletes follow the catalogue's articles even when a price list chose the query.
    const QStringList deletes =
        UploadRun::webDeletes(QStringLiteral("articulos"), QStringLiteral("idarticulo"), run.catalogueArticles);

    if (run.reportsOnLabel())
        run.info(QStringLiteral("Enviando..."));
    // Lets pending events run so that the label appears before the delete and the ERP read.
    run.letEventsRun();

    WebTableWriter table(run, QStringLiteral("INSERT INTO articulos (idarticulo, descripcion, idrubro, impuestos, "
                                             "tasaiva, exento, precio1, precio2, precio3, precio4, precio5, precio6, "
                                             "precio7, precio8, precio9, precio10, idlista, "
                                             "cant_propuesta,fhultimocosto,codbarra) values"));
    table.onRowSkipped = [&run] { run.info(QStringLiteral("Error al insertar")); };
    // When the old rows could not be deleted, nothing is inserted and the phase moves on.
    if (table.begin(deletes) == StepResult::Skipped) {
        run.info(QStringLiteral("Error al borrar"));
    } else {
        ErpRows rows;
        std::vector<int> c;
        // These index into c in the order of the names given to columns: Precio1 is 5 and covers
        // precio1 to precio8 (5 to 12), so Cantidad is 13, Fecha 14 and Barra 15.
        enum { Id, Descripcion, Presentacion, Rubro, Exento, Precio1, Cantidad = Precio1 + 8, Fecha, Barra };
        if (run.openErp(queries, rows) == StepResult::Done &&
            run.columns(rows,
                        {"IdArticulo", "Descripcion", "Presentacion", "idRubro", "Exento", "precio1", "precio2",
                         "precio3", "precio4", "precio5", "precio6", "precio7", "precio8", "cantidadpropuesta",
                         "fhultimocosto", "codigobarra"},
                        c) == StepResult::Done) {
            // It is seeded with the categories already listed, so none is appended twice.
            QSet<QString> seen(run.categories.cbegin(), run.categories.cend());
            for (; !rows.atEnd(); rows.next()) {
                run.letEventsRun();
                run.rowOnBanner(QStringLiteral("Enviando Articulos, Procesando "), rows.position(), rows.count());
                run.checkCancel();
                // Only leading blanks are trimmed from the code.
                const QString code = vb::ltrim(valueText(rows.value(c[Id])));
                const QString what = QStringLiteral("articulos ") + code;
                run.step(
                    [&] {
                        // The impuestos and tasaiva columns are sent as literal 0, and the
                        // descripcion column joins the description and the presentation with a
                        // space.
                        RowValues values(what);
                        values.text(code)
                            .text(valueText(rows.value(c[Descripcion])) + u' ' + valueText(rows.value(c[Presentacion])))
                            .text(vb::ltrim(valueText(rows.value(c[Rubro]))))
                            .literal(QStringLiteral("0"))
                            .literal(QStringLiteral("0"))
                            .text(valueText(rows.value(c[Exento])));
                        // After the loop, price8 holds the eighth price, which precio9 and
                        // precio10 repeat.
                        Currency price8;
                        for (int k = 0; k < 8; ++k) {
                            price8 = valueNumber(rows.value(c[Precio1 + k]));
                            values.number(price8);
                        }
                        // The idlista column is sent as an empty string literal.
                        values.number(price8)
                            .number(price8)
                            .literal(QStringLiteral("''"))
                            .number(valueNumber(rows.value(c[Cantidad])))
                            .text(valueText(rows.value(c[Fecha])))
                            .text(valueText(rows.value(c[Barra])));
                        table.add(values.finish(), what);
                    },
                    what);
                // Every article read names its category, sent or not (each category once).
                const QString category = tools.AjustarAncho(valueText(rows.value(c[Rubro])), 4);
                if (!seen.contains(category)) {
                    seen.insert(category);
                    run.categories << category;
                }
            }
            // The commit is reached only when the ERP rows were read and their columns found.
            table.commit();
        }
    }
    if (run.reportsOnLabel())
        run.info(QStringLiteral("Listo."));
    return PhaseEnd::Continue;
}
