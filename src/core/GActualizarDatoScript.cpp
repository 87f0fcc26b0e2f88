#include "GActualizarDatoScript.h"

#include "core/AuditRows.h"
#include "db/DB_Dll.h"
#include "platform/prompt/Prompter.h"
#include "platform/recordset/Connection.h"
#include "platform/util/ProgramFolder.h"
#include "platform/util/TextRules.h"

namespace {

const QString CR = QStringLiteral("\r");
const QString CRLF = QStringLiteral("\r\n");

/// What the server said about the last statement, read and cleared from the connection's errors.
struct ServerErrors {
    bool any = false;
    int32_t nativeError = 0;
    QString text;        ///< the lines the operator is shown and the error row keeps
    QString description; ///< the caller's error text
};

ServerErrors takeErrors(Errors& errors, bool tolerateDuplicateKey, bool tolerateConstraint) {
    ServerErrors out;
    if (errors.isEmpty())
        return out;
    out.any = true;
    const AdoError first = errors.item(0);
    out.nativeError = first.nativeError;
    // With several messages the last is the server's closing notice that the statement ended.
    const int lines = errors.count() == 1 ? 1 : errors.count() - 1;
    for (int i = 0; i < lines; ++i) {
        const AdoError& e = errors.item(i);
        out.text += QString::number(e.nativeError) + QStringLiteral(" : ") + e.description + CRLF;
    }
    out.description = out.text;
    if ((tolerateDuplicateKey && out.nativeError == adoerr::NativeDuplicateKey) ||
        (tolerateConstraint && out.nativeError == adoerr::NativeReference)) {
        out.description = first.description;
        out.text.clear();
    }
    errors.clear();
    return out;
}

void run(DB_Dll& db, QString statement) {
    long affected = 0;
    db.EjecutaConsultaSQL(statement, affected, nullptr);
}

} // namespace

void GActualizarDatoScript(const QStringList& statements, bool& failed, int32_t& nativeError, bool tolerateDuplicateKey,
                           bool tolerateConstraint, QString& scriptText, QString& errorText, bool showMessage) {
    failed = false;
    QString joined;
    for (const QString& s : statements) {
        if (!vb::trim(s).isEmpty())
            joined += CR + s;
    }
    if (joined.isEmpty())
        return;

    DB_Dll& db = gDB();
    QString script = QStringLiteral("BEGIN TRANSACTION ") + CR + CR + joined + CR;
    scriptText = script;
    long affected = 0;
    // The statement names its transaction, so the layer leaves every server message in the errors.
    db.EjecutaConsultaSQL(script, affected, nullptr);
    const QString sent = script;

    ServerErrors errors = takeErrors(db.gCnn().errors(), tolerateDuplicateKey, tolerateConstraint);
    if (!errors.any) {
        run(db, QStringLiteral("COMMIT TRANSACTION"));
        // A commit the server refused (a deferred constraint, a lost link) wrote nothing: that is a
        // failure like any other, never a success.
        errors = takeErrors(db.gCnn().errors(), tolerateDuplicateKey, tolerateConstraint);
    }
    if (errors.any) {
        failed = true;
        errorText = errors.description;
        run(db, QStringLiteral("ROLLBACK TRANSACTION"));
        db.gCnn().errors().clear();
        QString process = paths::executableName();
        RegistraErrorSQL(sent, process, errors.nativeError, errors.text);
        if (!vb::trim(errors.text).isEmpty() && showMessage)
            msgBox(errors.text, mb::OkOnly + mb::Critical, QStringLiteral("Aviso al Operador!"));
    }
    nativeError = errors.nativeError;
}
