/*
 * Copies the ERP's salespeople whose password is not empty into the web table vendedores, clearing
 * the table first. A WebTableWriter collects one values row per salesperson, and the rows are
 * committed after the loop. If the delete is skipped, or the ERP rows or their three columns
 * cannot be opened, the phase returns Continue without writing anything.
 */
#include "VendedoresPhase.h"

#include "RowValues.h"
#include "UploadRun.h"
#include "WebLiterals.h"
#include "WebTableWriter.h"
#include "platform/util/TextRules.h"

PhaseEnd VendedoresPhase::run(UploadRun& run) {
    WebTableWriter table(run, QStringLiteral("INSERT INTO vendedores (idvendedor,nombre, clave) values"));
    if (table.begin({QStringLiteral("delete FROM vendedores ")}) == StepResult::Skipped)
        return PhaseEnd::Continue;
    ErpRows rows;
    std::vector<int> c;
    // c receives the indices of IdVendedor, Nombre and Clave in that order, which the loop reads
    // as c[0], c[1] and c[2].
    if (run.openErp({QStringLiteral("SELECT * FROM OrvoOnLineVendedores where clave<>''")}, rows) != StepResult::Done ||
        run.columns(rows, {QStringLiteral("IdVendedor"), QStringLiteral("Nombre"), QStringLiteral("Clave")}, c) !=
            StepResult::Done)
        return PhaseEnd::Continue;
    for (; !rows.atEnd(); rows.next()) {
        run.letEventsRun();
        run.rowOnBanner(QStringLiteral("Enviando Vendedores, Procesando "), rows.position(), rows.count());
        run.checkCancel();
        const Variant& id = rows.value(c[0]);
        const QString code = vb::ltrim(valueText(id));
        const QString what = QStringLiteral("vendedores ") + code;
        // Each row runs as its own step, named with the trimmed code, so a failure is reported for
        // that salesperson.
        run.step(
            [&] {
                RowValues values(what);
                // A salesperson without a code keeps it NULL; a missing name is the empty text.
                if (id.isNull())
                    values.literal(QStringLiteral("NULL"));
                else
                    values.text(code);
                // Only the code and the password are left-trimmed; the name goes as it was read.
                values.text(valueText(rows.value(c[1]))).text(vb::ltrim(valueText(rows.value(c[2]))));
                table.add(values.finish(), what);
            },
            what);
    }
    // With no salesperson left the table stays empty.
    table.commit();
    return PhaseEnd::Continue;
}
