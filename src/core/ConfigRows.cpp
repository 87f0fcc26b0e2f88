/*
 * Reads and writes configuration rows with Valor, ValorAux, Grupo, Clave and PoliticaNegocio
 * columns. readConfigValue runs its read as six numbered steps in a loop. A failing step goes to
 * TratamientoErrores, and the answer decides what follows. Ignore moves on to the next step. Retry
 * repeats the same step when the policy allows it and a person is there. Any other answer closes
 * the recordset and yields nothing. writeConfigValue opens the row updatable, then adds, deletes
 * or reuses it. It sets each column in its own logged step and returns false if any step failed.
 */
#include "ConfigRows.h"

#include "core/TratamientoErrores.h"
#include "db/DB_Dll.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/prompt/Prompter.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"
#include "platform/util/RunMode.h"
#include "platform/util/TextRules.h"

#include <functional>

namespace {

QString fieldText(const Recordset& rs, const QString& name) {
    return ClsHerramientas::instance().ValorCampo(rs.value(name)).toString();
}

// The error a recordset that did not open was left with: the connection's first error, when there is one.
ErrorInfo openFailure(DB_Dll& db) {
    // The connection's first error explains the failed open best; with none, a generic
    // closed-object error stands in.
    const Errors& errors = db.gCnn().errors();
    if (!errors.isEmpty()) {
        const AdoError& e = errors.item(0);
        return ErrorInfo{e.number, e.description, e.source};
    }
    return ErrorInfo{adoerr::ObjectClosed, QStringLiteral("No se pudo abrir la tabla."), QStringLiteral("DB_Dll")};
}

} // namespace

QString dateKeyRule(const QString& statement, const QString& key) {
    const QString k = vb::trim(key);
    // The match ignores case and surrounding blanks: " [fecha desde] " also uppercases the
    // statement.
    if (vb::equals(k, QStringLiteral("[FECHA HASTA]")) || vb::equals(k, QStringLiteral("[FECHA DESDE]")))
        return vb::upper(statement);
    return statement;
}

std::optional<QString> readConfigValue(DB_Dll& db, const QString& statement, const QString& key, QString& aux,
                                       const QString& routine, RetryPolicy retry) {
    QString result;
    QString sql = statement;
    Recordset rs;
    bool noRows = false;
    // The loop index is the resume point: continue moves to the next step, and lowering step first
    // repeats the current one.
    for (int step = 1; step <= 6; ++step) {
        try {
            switch (step) {
            case 1:
                db.AbrirRecordset(sql, rs, nullptr, ado::OpenForwardOnly, ado::LockReadOnly, -1, true);
                break;
            case 2:
                // A test that fails carries on into the branch it guards, as the operator's Ignore asks.
                noRows = true;
                noRows = rs.bof();
                break;
            case 3:
                if (noRows) {
                    // With no row the value is a single blank, not empty text, and aux is cleared.
                    result = QStringLiteral(" ");
                    aux.clear();
                } else {
                    result = fieldText(rs, QStringLiteral("Valor"));
                }
                break;
            case 4:
                if (!noRows)
                    aux = fieldText(rs, QStringLiteral("ValorAux"));
                break;
            case 5:
                db.CierraRecordset(rs);
                break;
            case 6:
                // A missing THEME row gives " ", which trims to empty, so THEME then defaults to
                // "1".
                if (vb::equals(key, QStringLiteral("THEME")) && vb::trim(result).isEmpty())
                    result = QStringLiteral("1");
                break;
            }
        } catch (const RuntimeError& e) {
            const int answer = TratamientoErrores(e.info(), Variant(), routine);
            if (answer == mb::Ignore)
                continue;
            // Without a person a retry would never end.
            if (answer == mb::Retry && retry == RetryPolicy::RunAgain && !runmode::unattended()) {
                // Lowering step before continue's ++step reruns the same step: a failure at step 1
                // opens the recordset again.
                --step;
                continue;
            }
            // Any other answer, or a retry that is not allowed, closes the recordset and reports
            // no value.
            db.CierraRecordset(rs);
            return std::nullopt;
        }
    }
    return result;
}

bool writeConfigValue(DB_Dll& db, const QString& statement, const ConfigWrite& row, const QString& routine) {
    const ClsHerramientas& h = ClsHerramientas::instance();
    // The key is stored trimmed and uppercased: " theme " becomes "THEME".
    const QString storedKey = vb::upper(vb::trim(row.key));
    const QString subject = QStringLiteral("clave ") + storedKey;
    QString sql = statement;
    Recordset rs;
    try {
        db.AbrirRecordset(sql, rs, &db.gCnn(), ado::OpenDynamic, ado::LockOptimistic, -1, true);
    } catch (const RuntimeError& e) {
        // A throwing open is only logged here; the state check below then logs the connection's
        // error and ends the write.
        logSkippedStep(routine, subject, e.info());
    }
    if (rs.state() != ado::StateOpen) {
        logSkippedStep(routine, subject, openFailure(db));
        return false;
    }

    bool written = true;
    // Each column write marks the whole write failed and rethrows, so runSkippingFailure logs it
    // and the later steps still run.
    const auto step = [&](const char* what, const std::function<void()>& action) {
        runSkippingFailure(routine, subject + QStringLiteral(" (") + QLatin1String(what) + u')', [&] {
            try {
                action();
            } catch (const RuntimeError&) {
                written = false;
                throw;
            }
        });
    };
    bool nothingToStore = false;
    step("fila", [&] {
        // bof means no row matched: deleting an absent key has nothing to do, otherwise a new row
        // is added.
        if (rs.bof()) {
            nothingToStore = row.remove; // a delete of a key that is not stored has nothing to do
            if (!row.remove)
                rs.addNew();
        } else if (row.remove) {
            // An existing row is deleted, and the column writes are skipped.
            nothingToStore = true;
            rs.remove();
        } else {
            // An existing row is reused and overwritten.
            rs.moveFirst();
        }
    });
    if (!nothingToStore) {
        const QString value = h.ValorCampo(row.value).toString();
        step("Grupo", [&] { rs.field(QStringLiteral("Grupo")).setValue(h.ValorCampo(row.group)); });
        step("Clave", [&] { rs.field(QStringLiteral("Clave")).setValue(Variant(storedKey)); });
        step("valor", [&] { rs.field(QStringLiteral("valor")).setValue(Variant(row.trim ? vb::trim(value) : value)); });
        step("PoliticaNegocio",
             [&] { rs.field(QStringLiteral("PoliticaNegocio")).setValue(Variant(row.businessPolicy)); });
        // An empty aux is not written, so on an existing row the stored ValorAux stays as it was.
        if (!row.aux.isEmpty()) {
            // aux is trimmed when trimming is asked for generally or for aux alone.
            const QString aux = row.trim || row.trimAuxAlways ? vb::trim(row.aux) : row.aux;
            step("ValorAux", [&] { rs.field(QStringLiteral("ValorAux")).setValue(Variant(aux)); });
        }
        step("update", [&] { rs.update(); });
    }
    // Closing runs whatever the steps did; the result reflects only the failures seen inside the
    // steps.
    db.CierraRecordset(rs);
    return written;
}
