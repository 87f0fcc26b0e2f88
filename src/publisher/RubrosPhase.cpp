#include "RubrosPhase.h"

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

    QStringList deletes{QStringLiteral("delete FROM rubros")};
    QStringList queries{QStringLiteral("SELECT * FROM V_TA_RUBROS ")};
    if (!run.categories.isEmpty()) {
        QStringList web;
        for (const QString& c : run.categories)
            web << vb::trim(c);
        deletes.clear();
        for (const QString& in :
             UploadRun::inLists(QStringLiteral("idrubro"), web, [](const QString& c) { return webText(Variant(c)); }))
            deletes << QStringLiteral("delete FROM rubros WHERE (") + in + u')';
        queries.clear();
        for (const QString& in : UploadRun::inLists(QStringLiteral("idrubro"), run.categories, erpText))
            queries << QStringLiteral("SELECT * FROM V_TA_RUBROS WHERE (") + in + u')';
    }

    WebTableWriter table(run, QStringLiteral("INSERT INTO rubros (idrubro,descripcion) values"));
    ErpRows rows;
    std::vector<int> c;
    if (table.begin(deletes) == StepResult::Done && run.openErp(queries, rows) == StepResult::Done &&
        run.columns(rows, {QStringLiteral("idRubro"), QStringLiteral("Descripcion")}, c) == StepResult::Done) {
        for (; !rows.atEnd(); rows.next()) {
            run.letEventsRun();
            run.row(QStringLiteral("Enviando Rubros, Procesando "), rows.position(), rows.count());
            run.checkCancel();
            const QString code = vb::ltrim(valueText(rows.value(c[0])));
            table.add(u'(' + webText(Variant(code)) + u',' + webText(Variant(valueText(rows.value(c[1])))) + u')',
                      QStringLiteral("rubros ") + code);
        }
        table.commit();
    }
    if (run.reportsOnLabel())
        run.info(QStringLiteral("Listo."));
    return PhaseEnd::Continue;
}
