/*
 * Asks whether an article is a stock shortage and, on Yes, runs the insert statement
 * LookupStatements builds, then reports any error the connection keeps.
 */
#include "StockShortageReport.h"

#include "LookupStatements.h"
#include "core/TratamientoErrores.h"
#include "db/DB_Dll.h"
#include "db/SessionVariables.h"
#include "platform/prompt/Prompter.h"
#include "platform/recordset/Connection.h"
#include "platform/util/Clock.h"
#include "platform/util/TextRules.h"

void reportStockShortage(DB_Dll& db, const QString& code, const QString& description) {
    if (vb::trim(code).isEmpty())
        return;
    const int answer = msgBox(QStringLiteral("Desea informar el articulo ") + vb::trim(code) + u' ' +
                                  vb::trim(description) + u'\n' + QStringLiteral("como un faltante de stock?"),
                              mb::YesNo | mb::Question, QStringLiteral("Atención!"));
    if (answer != mb::Yes)
        return;
    // An empty application user falls back to the database user.
    const QString user = gUsuarioSistema.isEmpty() ? db.gUsuario : gUsuarioSistema;
    QString statement = LookupStatements::shortageInsert(db, Clock::instance().now(), code, description, user);
    long affected = 0;
    // The outcome is read from the connection's error list, not from this call; only its first
    // error is reported, with OK and Critical buttons.
    db.EjecutaConsultaSQL(statement, affected);
    const Errors& errors = db.gCnn().errors();
    if (!errors.isEmpty()) {
        const AdoError& e = errors.item(0);
        TratamientoErrores(ErrorInfo{e.number, e.description, e.source}, Variant(mb::OkOnly | mb::Critical),
                           Variant(QStringLiteral("Form_KeyDown")));
    }
}
