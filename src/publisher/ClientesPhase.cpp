/*
 * Replaces the web table clientes with the ERP's active, unblocked clients. The aliases of query()
 * drive the column lookup. The Columns table then says, in the web table's order, how each value
 * is written: as it is, through NormalizarTexto, or as a number. run() clears the table and opens
 * the query. It resolves the column positions by name, then builds one value list per row and adds
 * it to the table writer, committing once after the last row. The phase always returns Continue,
 * whatever failed.
 */
#include "ClientesPhase.h"

#include "RowValues.h"
#include "UploadRun.h"
#include "WebLiterals.h"
#include "WebTableWriter.h"
#include "platform/korvex/ClsHerramientas.h"

QString ClientesPhase::query() {
    // NULL iva and clase become '1', most other text columns become '', and numero becomes 0. The
    // aliases are the names run() looks up, so renaming one makes the lookup fail and no row is
    // sent.
    return QStringLiteral("select ISNULL( codigo,'') as codigo,"
                          " ISNULL( codigoopcional,'') as codigoopcional, "
                          " ISNULL( razon_social,'') as razon_social,"
                          " ISNULL( calle, '') as calle, "
                          " isnull(numero, 0) as numero,"
                          " ISNULL( piso, '') as piso , "
                          " ISNULL( departamento,'') as departamento,"
                          " ISNULL( localidad, '') as localidad,"
                          " ISNULL( numero_documento, '') as numero_documento,"
                          " ISNULL( iva, '1') as iva ,"
                          " ISNULL( clase, '1') as clase ,"
                          " ISNULL( descuento, '') as descuento,"
                          " LTRIM(ISNULL( idvendedor, '')) as idvendedor,"
                          " ISNULL( TELEFONO, '') as TELEFONO,"
                          " ISNULL( mail, '') as mail,"
                          " ISNULL( idlista, '') as idlista,"
                          " LTRIM(ISNULL(  idvendedor1, '')) as idvendedor1,"
                          " LTRIM(ISNULL(  idvendedor2, '')) as idvendedor2,"
                          " LTRIM(ISNULL(  idvendedor3, '')) as idvendedor3,"
                          " LTRIM(ISNULL(  idvendedor4, '')) as idvendedor4 ,"
                          " LTRIM(ISNULL(  idvendedor5, '')) as idvendedor5,"
                          "  '' as idvendedor6 ,"
                          " LTRIM(isnull(clave,''))  as clave "
                          " From Vt_Clientes"
                          " where dada_de_baja=0 and BLOQUEO=0 ");
}

namespace {

// Text is sent as read, Normalised is passed through NormalizarTexto first, and Number goes
// through valueNumber.
enum class Kind { Text, Normalised, Number };

// name is the query's alias for the column, and kind picks how its value is written.
struct Column {
    const char* name;
    Kind kind;
};

// The first 21 columns, in the web table's order; idvendedor6 ('') and clave follow.
const Column Columns[] = {
    {"codigo", Kind::Text},       {"codigoopcional", Kind::Text},  {"razon_social", Kind::Normalised},
    {"calle", Kind::Normalised},  {"numero", Kind::Number},        {"piso", Kind::Text},
    {"departamento", Kind::Text}, {"localidad", Kind::Normalised}, {"numero_documento", Kind::Text},
    {"iva", Kind::Text},          {"clase", Kind::Number},         {"descuento", Kind::Number},
    {"idvendedor", Kind::Text},   {"TELEFONO", Kind::Text},        {"mail", Kind::Text},
    {"idlista", Kind::Text},      {"idvendedor1", Kind::Text},     {"idvendedor2", Kind::Text},
    {"idvendedor3", Kind::Text},  {"idvendedor4", Kind::Text},     {"idvendedor5", Kind::Text},
};

} // namespace

PhaseEnd ClientesPhase::run(UploadRun& run) {
    if (run.reportsOnLabel())
        run.info(QStringLiteral("Enviando..."));
    WebTableWriter table(run, QStringLiteral("INSERT INTO clientes (codigo, codigoopcional, razon_social, calle, "
                                             "numero, piso, departamento, localidad, numero_documento, iva, clase, "
                                             "descuento, idvendedor, telefono, mail, idlista, idvendedor1, "
                                             "idvendedor2, idvendedor3, idvendedor4, idvendedor5, idvendedor6, "
                                             "clave) values"));
    // Reports each row the writer skips with a generic message; the row's code is not part of it.
    table.onRowSkipped = [&run] { run.info(QStringLiteral("Error al insertar")); };
    // begin runs the delete first; when it is skipped, no insert is tried and the phase still
    // returns Continue.
    if (table.begin({QStringLiteral("delete FROM clientes ")}) == StepResult::Skipped) {
        run.info(QStringLiteral("Error al borrar"));
    } else {
        // The lookup list is the 21 names of Columns followed by clave. Thus c[0] to c[20] match
        // Columns index for index, and c.back() is clave. idvendedor6 is a constant, so it is not
        // looked up.
        QStringList names;
        for (const Column& col : Columns)
            names << QLatin1String(col.name);
        names << QStringLiteral("clave");
        ErpRows rows;
        std::vector<int> c;
        // Rows are sent only when both the query opened and every name resolved; otherwise commit
        // is never reached.
        if (run.openErp({query()}, rows) == StepResult::Done && run.columns(rows, names, c) == StepResult::Done) {
            const ClsHerramientas& tools = ClsHerramientas::instance();
            // Each row first lets events run, updates the progress text and checks for a cancel,
            // before any value is built.
            for (; !rows.atEnd(); rows.next()) {
                run.letEventsRun();
                run.row(QStringLiteral("Enviando clientes, Procesando "), rows.position(), rows.count());
                run.checkCancel();
                // The code from c[0] (codigo) names the row in messages, for example "clientes
                // 00012".
                const QString code = valueText(rows.value(c[0]));
                const QString what = QStringLiteral("clientes ") + code;
                // Building and adding happen inside a step, so a failure is reported under that
                // row's name.
                run.step(
                    [&] {
                        RowValues values(what);
                        // i indexes both Columns and c, which holds because names was filled in
                        // the same order.
                        for (size_t i = 0; i < std::size(Columns); ++i) {
                            const Variant& v = rows.value(c[i]);
                            switch (Columns[i].kind) {
                            case Kind::Text:
                                values.text(valueText(v));
                                break;
                            case Kind::Normalised:
                                values.text(tools.NormalizarTexto(valueText(v)));
                                break;
                            case Kind::Number:
                                values.number(valueNumber(v));
                                break;
                            }
                        }
                        // The password goes as the ERP keeps it: the shop's sign-in compares it so.
                        values.literal(QStringLiteral("''")).text(valueText(rows.value(c.back())));
                        table.add(values.finish(), what);
                    },
                    what);
            }
            // One commit for all the rows, after the loop has gone through every row of the query.
            table.commit();
        }
    }
    if (run.reportsOnLabel())
        run.info(QStringLiteral("Listo."));
    // Continue even after a failed delete, query or row, so a full run goes on to its next phase.
    return PhaseEnd::Continue;
}
