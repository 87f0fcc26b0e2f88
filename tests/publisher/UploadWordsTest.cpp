/*
 * Checks the closing sentence that uploadEndText builds for an upload that did not finish, from an
 * UploadOutcome and an UploadReport of table states. The report helper fills the committed,
 * under-way, cleared and commitUnknown fields. For the partly published outcome, the cases also
 * set the lasting changes, cancelled and reason by hand. Each case compares the whole text, so
 * wording, order and punctuation all count.
 */
#include "publisher/UploadWords.h"

#include <gtest/gtest.h>

namespace {

// Every case whose report names "cuentas" expects this phrase in its place, as in the account
// cases below.
const QString Account =
    QStringLiteral("los datos de la cuenta de la tienda (nombre, telefono, e-mail, direccion y logo)");
// Follows the tables whose COMMIT answer was lost, as in the cases that pass commitUnknown as
// true.
const QString Lost = QStringLiteral(": la conexion se perdio durante su confirmacion");

// Fields not passed here keep their defaults: lasting stays empty, cancelled stays false and
// reason stays empty unless a case sets them afterwards.
UploadReport report(QStringList committed, QStringList underWay, bool commitUnknown = false, QStringList cleared = {}) {
    UploadReport r;
    r.committed = std::move(committed);
    r.underWay = std::move(underWay);
    r.commitUnknown = commitUnknown;
    r.cleared = std::move(cleared);
    return r;
}

// What a stopped upload says of the web comes from what it reported, table by table: each table in the one state
// the run left it in, and never "keeps what it had" for a table that changed for good.
TEST(UploadWords, AStoppedUploadSaysWhatEachTableHolds) {
    // Builds a single lasting change for catalogos on MyISAM. The last two values cover a delete
    // or insert whose answer was lost. For example, myisam(2, 99, false, 1) reads as "se borraron
    // 2 filas anteriores y llegaron 99 filas nuevas, y quizas 1 mas".
    const auto myisam = [](long deleted, long stored, bool maybeDeleted = false, long maybeStored = 0) {
        return std::vector<LastingWebChange>{
            {QStringLiteral("catalogos"), QStringLiteral("MyISAM"), deleted, stored, maybeDeleted, maybeStored}};
    };
    struct Case {
        const char* name;
        UploadOutcome outcome;
        UploadReport report;
        QString text;
    };
    // Committed cuentas plus a cancel: the account comes after "Ademas", and the reason follows
    // "Se cancelo el envio en".
    UploadReport partlyAfterCancel = report({QStringLiteral("cuentas")}, {});
    partlyAfterCancel.lasting = myisam(2, 99, false, 1);
    partlyAfterCancel.cancelled = true;
    partlyAfterCancel.reason = QStringLiteral("catalogos 1104");
    // Only the uncertain delete is set, with zero counts, so the text says "quizas se borraron sus
    // filas anteriores" and adds the reason as its own sentence.
    UploadReport accountDeleteLost = report({}, {});
    accountDeleteLost.lasting = {{QStringLiteral("cuentas"), QStringLiteral("MyISAM"), 0, 0, true, 0}};
    accountDeleteLost.reason = QStringLiteral("No se sabe si la base de datos web tomo lo enviado para cuentas");
    // With counts of one, the text uses the singular forms "se borro 1 fila anterior" and "llego 1
    // fila nueva".
    UploadReport oneEach = report({QStringLiteral("cuentas")}, {QStringLiteral("articulos")});
    oneEach.lasting = myisam(1, 1);
    // Nothing stored and one insert unanswered gives "quizas llego 1 fila nueva", with no sure
    // arrival before it.
    UploadReport firstInsertLost = report({}, {});
    firstInsertLost.lasting = myisam(3, 0, false, 1);

    // As the expected texts show, committed tables come first with "llegaron a la web" and
    // under-way tables follow with "conservan lo publicado antes". When commitUnknown is set, the
    // under-way tables "pueden tener lo publicado antes o lo nuevo", and "lo demas" closes the
    // sentence. A cleared table reads as deleted with nothing new.
    const Case cases[] = {
        {"nothing committed", UploadOutcome::Left, report({}, {QStringLiteral("cuentas")}),
         QStringLiteral("El envio del catalogo a la web no termino: la web conserva lo publicado antes.")},
        {"three tables committed, two under way", UploadOutcome::Left,
         report({QStringLiteral("cuentas"), QStringLiteral("articulos"), QStringLiteral("rubros")},
                {QStringLiteral("catalogos"), QStringLiteral("precios")}),
         QStringLiteral("El envio del catalogo a la web no termino: llegaron a la web ") + Account +
             QStringLiteral(", los articulos y los rubros; las lineas del catalogo y los precios conservan lo "
                            "publicado antes.")},
        {"a COMMIT the server refused keeps its tables", UploadOutcome::Left,
         report({QStringLiteral("cuentas")}, {QStringLiteral("catalogos")}),
         QStringLiteral("El envio del catalogo a la web no termino: llegaron a la web ") + Account +
             QStringLiteral("; las lineas del catalogo conservan lo publicado antes.")},
        {"a COMMIT whose answer was lost", UploadOutcome::Left,
         report({QStringLiteral("cuentas")}, {QStringLiteral("catalogos"), QStringLiteral("articulos")}, true),
         QStringLiteral("El envio del catalogo a la web no termino: llegaron a la web ") + Account +
             QStringLiteral("; las lineas del catalogo y los articulos pueden tener lo publicado antes o lo nuevo") +
             Lost + QStringLiteral("; lo demas conserva lo publicado antes.")},
        {"an account whose row was left out, then the lines stopped", UploadOutcome::Left,
         report({}, {QStringLiteral("catalogos")}, false, {QStringLiteral("cuentas")}),
         QStringLiteral("El envio del catalogo a la web no termino: de ") + Account +
             QStringLiteral(" se borro lo publicado antes y no llego lo nuevo; las lineas del catalogo conservan lo "
                            "publicado antes.")},
        {"a delete committed alone, its lines stopped", UploadOutcome::Left,
         report({QStringLiteral("cuentas")}, {QStringLiteral("catalogos")}, false, {QStringLiteral("catalogos")}),
         QStringLiteral("El envio del catalogo a la web no termino: llegaron a la web ") + Account +
             QStringLiteral("; de las lineas del catalogo se borro lo publicado antes y no llego lo nuevo; lo demas "
                            "conserva lo publicado antes.")},
        {"a delete committed alone, the lines' COMMIT lost", UploadOutcome::Left,
         report({}, {QStringLiteral("catalogos")}, true, {QStringLiteral("catalogos")}),
         QStringLiteral("El envio del catalogo a la web no termino: las lineas del catalogo pueden tener lo nuevo o "
                        "ninguna fila") +
             Lost + QStringLiteral("; lo demas conserva lo publicado antes.")},
        {"cancelled after Seguro de cancelar", UploadOutcome::Cancelled, report({}, {QStringLiteral("articulos")}),
         QStringLiteral("El envio del catalogo a la web fue cancelado: la web conserva lo publicado antes.")},
        {"cancelled after the account was committed", UploadOutcome::Cancelled,
         report({QStringLiteral("cuentas")}, {QStringLiteral("rubros")}),
         QStringLiteral("El envio del catalogo a la web fue cancelado: llegaron a la web ") + Account +
             QStringLiteral("; los rubros conservan lo publicado antes.")},
        {"published in part, then cancelled and the link lost", UploadOutcome::PartlyPublished, partlyAfterCancel,
         QStringLiteral("El envio del catalogo a la web no termino y la web quedo publicada en parte, sin poder "
                        "deshacerlo: catalogos (MyISAM): se borraron 2 filas anteriores y llegaron 99 filas nuevas, y "
                        "quizas 1 mas. Ademas, llegaron a la web ") +
             Account + QStringLiteral(". Se cancelo el envio en catalogos 1104.")},
        {"the account's delete lost with its answer", UploadOutcome::PartlyPublished, accountDeleteLost,
         QStringLiteral("El envio del catalogo a la web no termino y la web quedo publicada en parte, sin poder "
                        "deshacerlo: cuentas (MyISAM): quizas se borraron sus filas anteriores. No se sabe si la base "
                        "de datos web tomo lo enviado para cuentas.")},
        {"one row each way", UploadOutcome::PartlyPublished, oneEach,
         QStringLiteral("El envio del catalogo a la web no termino y la web quedo publicada en parte, sin poder "
                        "deshacerlo: catalogos (MyISAM): se borro 1 fila anterior y llego 1 fila nueva. Ademas, "
                        "llegaron a la web ") +
             Account + QStringLiteral("; los articulos conservan lo publicado antes.")},
        {"the first row's answer lost", UploadOutcome::PartlyPublished, firstInsertLost,
         QStringLiteral("El envio del catalogo a la web no termino y la web quedo publicada en parte, sin poder "
                        "deshacerlo: catalogos (MyISAM): se borraron 3 filas anteriores y quizas llego 1 fila nueva.")},
    };
    for (const Case& c : cases) {
        // Names the case in any failure, since the texts differ only late in the sentence.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(uploadEndText(c.outcome, c.report), c.text);
    }
}

} // namespace
