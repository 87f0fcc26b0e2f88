/*
 * Replaces the web table rubros with the ERP's categories. The deletes and the queries cover every
 * category, or only run.categories when that list is filled. Each row becomes a two-text RowValues
 * entry for the writer, committed after the loop. Progress goes to the label or to a banner.
 */
#include "RubrosPhase.h"

#include "RowValues.h"
#include "UploadRun.h"
#include "WebLiterals.h"
#include "WebTableWriter.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/util/TextRules.h"

PhaseEnd RubrosPhase::run(UploadRun& run) {
    if (run.reportsOnLabel())
        run.info(QStringLiteral("Enviando..."));
    else
        run.banner(QStringLiteral("enviando Rubros"));

    // In a catalogue run, only the categories of the catalogue's articles.
    const QStringList deletes =
        UploadRun::webDeletes(QStringLiteral("rubros"), QStringLiteral("idrubro"), run.categories);
    // With no categories, one query reads all of V_TA_RUBROS. Otherwise erpStatements builds the
    // queries filtered on idrubro from the list.
    const QStringList queries = run.categories.isEmpty()
                                    ? QStringList{QStringLiteral("SELECT * FROM V_TA_RUBROS ")}
                                    : UploadRun::erpStatements(QStringLiteral("SELECT * FROM V_TA_RUBROS WHERE "),
                                                               QStringLiteral("idrubro"), run.categories);

    WebTableWriter table(run, QStringLiteral("INSERT INTO rubros (idrubro,descripcion) values"));
    ErpRows rows;
    std::vector<int> c;
    // The three steps short-circuit: if the delete, the read or the column lookup fails, nothing
    // is inserted or committed, yet the phase still returns Continue.
    if (table.begin(deletes) == StepResult::Done && run.openErp(queries, rows) == StepResult::Done &&
        run.columns(rows, {QStringLiteral("idRubro"), QStringLiteral("Descripcion")}, c) == StepResult::Done) {
        for (; !rows.atEnd(); rows.next()) {
            run.letEventsRun();
            run.row(QStringLiteral("Enviando Rubros, Procesando "), rows.position(), rows.count());
            run.checkCancel();
            // Only leading blanks leave the code; the description is sent as read.
            const QString code = vb::ltrim(valueText(rows.value(c[0])));
            const QString what = QStringLiteral("rubros ") + code;
            table.add(RowValues(what).text(code).text(valueText(rows.value(c[1]))).finish(), what);
        }
        table.commit();
    }
    if (run.reportsOnLabel())
        run.info(QStringLiteral("Listo."));
    return PhaseEnd::Continue;
}
