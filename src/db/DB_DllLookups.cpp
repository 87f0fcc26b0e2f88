// Small questions asked of the ERP database without SQL of the caller's own: does a row exist,
// what does one column of it hold, what is the highest or lowest value of a column.
#include "db/DB_Dll.h"

#include "db/SqlQuoting.h"

#include "platform/korvex/ClsHerramientas.h"
#include "platform/prompt/Prompter.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"
#include "platform/util/Terminate.h"
#include "platform/util/TextRules.h"

namespace {
// Put after the table name as a SQL Server table hint, so these reads do not wait on other
// sessions' locks.
const QString WithNolock = QStringLiteral(" with(nolock) ");

// Codes 3, 4 and 5 all take the vb::numberText form of the value; 7 and 8 have branches of their
// own in the callers.
bool isNumericType(int typeNumber) {
    return typeNumber == 3 || typeNumber == 4 || typeNumber == 5;
}

// A missing type means 8, the quoted text form. A non-numeric type, or one that fails to convert,
// gives -1, which falls to the branch that splices the value in as it stands.
int typeCode(const Variant& typeNumber) {
    if (typeNumber.isMissing())
        return 8;
    if (!typeNumber.isNumeric())
        return -1;
    try {
        return typeNumber.toInt32();
    } catch (const RuntimeError&) {
        return -1;
    }
}

// A condition of only spaces counts as none, so no dangling AND or WHERE is added.
bool hasCondition(const QString& condition) {
    return !condition.trimmed().isEmpty();
}
} // namespace

QString DB_Dll::textLiteral(const QString& valor) const {
    // Escaped for the connected server, so a quote in the value cannot end the literal early.
    return SQLValue(Variant(valor), QStringLiteral("'"));
}

QString DB_Dll::dateLiteral(const QString& valor) {
    // The date the caller gave, in a form the connected server reads whatever its regional settings.
    QString cleaned = vb::trim(valor);
    // One pair of matching quotes or hashes around the value is removed, so #x# and 'x' both
    // become x before parsing.
    if (cleaned.size() >= 2 && ((cleaned.startsWith(u'\'') && cleaned.endsWith(u'\'')) ||
                                (cleaned.startsWith(u'#') && cleaned.endsWith(u'#'))))
        cleaned = cleaned.mid(1, cleaned.size() - 2);
    const QDateTime date = parseDateText(cleaned);
    // Text that does not parse as a date goes out as an escaped string literal, and the server
    // reads or rejects it.
    if (!date.isValid())
        return textLiteral(cleaned);
    // SQLite files store dates in MySQL's form; every other server reads its own.
    switch (gCnn().backendKind()) {
    case BackendKind::Oracle:
        return sqlDateLiteral(date, SqlDialect::Oracle);
    case BackendKind::MySql:
    case BackendKind::Sqlite:
        return sqlDateLiteral(date, SqlDialect::MySql);
    default:
        return sqlDateLiteral(date, SqlDialect::SqlServer);
    }
}

// The order of the cases matters: a non-empty Condicion replaces the value test entirely, then
// code 8 quotes the value, 7 inserts it unquoted, 3 to 5 format it as a number, and any other code
// splices it raw. st gives the plain form, which has no TOP 1.
QString DB_Dll::existsStatement(bool st, const QString& Tabla, const QString& ValorBuscado, const QString& Campo,
                                int typeNumber, const QString& Condicion) const {
    const QString head = st ? QStringLiteral("SELECT * FROM ") + Tabla + WithNolock + u' '
                            : QStringLiteral("SELECT TOP 1 * FROM ") + Tabla + WithNolock;
    // A condition that already holds " WHERE " is joined after a space. For Tabla T and condition
    // Activo=1 with st false, the result is SELECT TOP 1 * FROM T with(nolock)  WHERE Activo=1.
    if (!Condicion.isEmpty()) {
        return head +
               (vb::contains(Condicion, QStringLiteral(" WHERE ")) ? QStringLiteral(" ") : QStringLiteral(" WHERE ")) +
               Condicion;
    }
    if (typeNumber == 8) {
        if (st)
            return head + QStringLiteral(" WHERE ") + Campo + QStringLiteral(" =") + textLiteral(ValorBuscado);
        // Only the TOP 1 form trims both the column and the value before comparing them; the st
        // form compares them as they are.
        return QStringLiteral("SELECT TOP 1  * FROM ") + Tabla + QStringLiteral(" with(nolock)  WHERE LTRIM(RTRIM(") +
               Campo + QStringLiteral(")) =") + textLiteral(vb::trim(ValorBuscado));
    }
    const QString prefix = head + QStringLiteral(" WHERE ");
    if (typeNumber == 7)
        return prefix + Campo + QStringLiteral(" = ") + vb::trim(ValorBuscado) + u' ';
    if (isNumericType(typeNumber))
        return prefix + Campo + QStringLiteral(" = ") + vb::numberText(ValorBuscado);
    return prefix + Campo + QStringLiteral(" = ") + ValorBuscado;
}

// Returns Retry only when the link was lost outside a transaction and a reconnection then
// succeeded. For DatosTabla there are up to four silent attempts; after that the operator is asked
// after every three further failures. Other lookups make two silent attempts and then ask before
// each further one. In both cases any answer but Yes ends the process.
DB_Dll::LookupLinkLoss DB_Dll::handleLookupLinkLoss(DB_Dll& owner, int& silentReconnections, bool forDatosTabla) {
    // Inside a transaction a reconnection would drop it: the lookup fails and the caller rolls back.
    if (!linkWasLost(owner.gCnn()) || owner.gCnn().inTransaction())
        return LookupLinkLoss::OtherError;
    // Every reconnection of the call counts, so that a lookup failing after each one cannot loop.
    const auto countReconnection = [&silentReconnections]() {
        // Each successful reconnection of the call counts: with silentReconnections at 0, the
        // first two give Retry and the third gives OtherError, so a lookup that fails after every
        // reconnection falls through to the operator's box.
        return ++silentReconnections < 3 ? LookupLinkLoss::Retry : LookupLinkLoss::OtherError;
    };
    owner.ReintentaConectar();
    if (owner.gOpenFlag)
        return countReconnection();
    if (forDatosTabla) {
        for (int failures = 0;;) {
            owner.ReintentaConectar();
            if (owner.gOpenFlag)
                return countReconnection();
            if (++failures < 3)
                continue;
            if (msgBox(linkLostText(), mb::YesNo + mb::Critical, QStringLiteral("AVISO AL OPERADOR")) != mb::Yes)
                terminateProcess(1);
        }
    }
    owner.ReintentaConectar();
    if (owner.gOpenFlag)
        return countReconnection();
    for (;;) {
        if (msgBox(linkLostText(), mb::YesNo + mb::Critical, QStringLiteral("AVISO AL OPERADOR")) != mb::Yes)
            terminateProcess(1);
        owner.ReintentaConectar();
        if (owner.gOpenFlag)
            return countReconnection();
    }
}

// Only Retry is acted on by the callers; Abort and Ignore both end the lookup.
int DB_Dll::askAboutOtherError(const RuntimeError& e) {
    return msgBox(e.description(), mb::AbortRetryIgnore + mb::Critical, QStringLiteral("Aviso al Operador"));
}

// st picks the plain test. It always reads through the shared object's connection and skips both
// the synonym translation and ORACLE_Dicc.
bool DB_Dll::rowExists(bool st, const QString& Tabla, const QString& ValorBuscado, const QString& Campo,
                       Recordset* LRCS, const Variant& Tipodato, const QString& Condicion, bool SoloLectura) {
    // The plain test reads through the shared object's connection whichever object is asked.
    DB_Dll& owner = st ? mainObject() : *this;
    const int typeNumber = typeCode(Tipodato);
    QString statement = existsStatement(st, Tabla, ValorBuscado, Campo, typeNumber, Condicion);
    if (!st)
        statement = SS_TSinonimos(statement);
    int silentReconnections = 0;
    for (;;) {
        try {
            Connection& cnn = owner.gCnn();
            // With a recordset from the caller, the statement is opened into it and left open so
            // the caller can read the rows. Its own cursor and lock types are kept unless
            // SoloLectura asks for a forward-only, read-only cursor.
            if (LRCS) {
                if (LRCS->state() != ado::StateClosed)
                    LRCS->close();
                if (SoloLectura)
                    LRCS->open(statement, cnn, ado::OpenForwardOnly, ado::LockReadOnly);
                else
                    LRCS->open(statement, cnn, LRCS->cursorType(), LRCS->lockType());
                return !LRCS->bof();
            }
            Recordset own;
            // Without a recordset from the caller, a private forward-only one is used and closed
            // before the answer is returned; only the non-st form goes through ORACLE_Dicc here.
            own.open(st ? statement : ORACLE_Dicc(statement), cnn, ado::OpenForwardOnly, ado::LockReadOnly, -1);
            const bool any = !own.bof();
            own.close();
            return any;
        } catch (const RuntimeError& e) {
            // A lost link is handled first; only when no reconnection is made is the operator
            // shown the error itself.
            if (handleLookupLinkLoss(owner, silentReconnections, false) == LookupLinkLoss::Retry)
                continue;
            if (askAboutOtherError(e) == mb::Retry)
                continue;
            return false; // Abort leaves with the result so far; Ignore has nothing left to run
        }
    }
}

bool DB_Dll::ExisteEnTabla(const QString& Tabla, const QString& ValorBuscado, const QString& Campo, Recordset* LRCS,
                           const Variant& Tipodato, const QString& Condicion, bool SoloLectura) {
    return rowExists(false, Tabla, ValorBuscado, Campo, LRCS, Tipodato, Condicion, SoloLectura);
}

bool DB_Dll::ExisteEnTablaST(const QString& Tabla, const QString& ValorBuscado, const QString& Campo, Recordset* LRCS,
                             const Variant& Tipodato, const QString& Condicion, bool SoloLectura) {
    return rowExists(true, Tabla, ValorBuscado, Campo, LRCS, Tipodato, Condicion, SoloLectura);
}

Variant DB_Dll::DatosTabla(const QString& Tabla, const QString& ValorBuscado, const QString& CampoDevuelto,
                           const QString& Campo, Variant Tipodato, const QString& Condicion, bool UsaTrim,
                           bool IgnoraError) {
    // A type given as a single quote string is read as code 8, the quoted text form.
    if (Tipodato.type() == Variant::Type::String && Tipodato.stringValue() == QStringLiteral("'"))
        Tipodato = Variant(8);
    const int typeNumber = typeCode(Tipodato);
    const QString head = QStringLiteral("SELECT TOP 1 * FROM ") + Tabla + QStringLiteral(" with(nolock)  WHERE ");
    QString statement;
    // The branches follow existsStatement, except that code 7 goes through dateLiteral and
    // trimming depends on UsaTrim. For Tabla C, Campo Id and value " 7 " with UsaTrim, the
    // statement tests LTRIM(RTRIM(Id)) against the escaped literal of 7.
    if (typeNumber == 8 && UsaTrim)
        statement = head + QStringLiteral("LTRIM(RTRIM(") + Campo + QStringLiteral(")) =") +
                    textLiteral(vb::trim(ValorBuscado)) + u' ';
    else if (typeNumber == 8)
        statement = head + Campo + QStringLiteral(" =") + textLiteral(ValorBuscado) + u' ';
    else if (typeNumber == 7)
        statement = head + Campo + QStringLiteral(" = ") + dateLiteral(ValorBuscado) + u' ';
    else if (isNumericType(typeNumber))
        statement = head + Campo + QStringLiteral(" = ") + vb::numberText(ValorBuscado);
    else
        statement = head + Campo + QStringLiteral(" = ") + ValorBuscado;
    // The extra condition is joined with AND, so it narrows the value test instead of replacing
    // it.
    if (hasCondition(Condicion))
        statement += QStringLiteral(" AND ") + Condicion;

    int silentReconnections = 0;
    for (;;) {
        // A fresh recordset on each pass means a retry never sees the state of a failed opening.
        Recordset rs;
        try {
            QString opened = statement;
            // Told to ignore errors, the opening shows nothing either.
            openRecordset(opened, rs, &gCnn(), ado::OpenForwardOnly, ado::LockReadOnly, -1, true, IgnoraError);
            // An empty string means nothing was read: the connection flag is down, or the errors
            // are being ignored and the opening failed.
            if (!gOpenFlag || (IgnoraError && rs.state() != ado::StateOpen))
                return Variant(QString());
            // The opening has already told the operator why it failed; reading the closed recordset
            // would only add a second, misleading box.
            if (rs.state() != ado::StateOpen)
                return Variant();
            Variant result{QString()};
            // With no matching row the result stays an empty string; otherwise it is the field's
            // value as text, as returned by ValorCampo.
            if (!rs.bof())
                result = Variant(ClsHerramientas::instance().ValorCampo(rs.value(CampoDevuelto)).toString());
            rs.close();
            return result;
        } catch (const RuntimeError& e) {
            // Told to ignore errors, the lookup gives up at once, without reconnecting or asking.
            if (IgnoraError)
                return Variant(QString());
            // An empty Variant, as opposed to an empty string, tells the caller that the lookup
            // failed after the operator was involved.
            if (handleLookupLinkLoss(*this, silentReconnections, true) == LookupLinkLoss::Retry)
                continue;
            if (askAboutOtherError(e) == mb::Retry)
                continue;
            return Variant();
        }
    }
}

// Nothing is caught here, so any error of the opening reaches the caller. The result is the
// highest value run through vb::val, or an empty Variant when no row comes back.
Variant DB_Dll::BuscaUltimoCodigo(const QString& QueTabla, const QString& QueCampo, const Variant& Tipo,
                                  const QString& Condicion) {
    // The condition follows a WHERE, so it must not hold one of its own.
    QString statement = QStringLiteral("SELECT MAX(") + QueCampo + QStringLiteral(") AS MAYOR FROM ") + QueTabla;
    if (hasCondition(Condicion))
        statement += QStringLiteral(" WHERE ") + Condicion;
    Recordset rs;
    rs.open(statement, gCnn(), ado::OpenForwardOnly, ado::LockReadOnly, -1);
    Variant result;
    if (!rs.bof()) {
        rs.moveFirst();
        result = Variant(vb::val(ClsHerramientas::instance().ValorCampo(rs.value(QStringLiteral("MAYOR"))).toString()));
    }
    rs.close();
    return result;
}

// A null Condicion means no WHERE on the first pass. When a second pass is needed, the widened
// condition is written back through the pointer so that the caller sees it.
Variant DB_Dll::BuscaMaximo(const QString& QueTabla, const QString& QueCampo, const Variant& Tipo, QString* Condicion) {
    QString condition = Condicion ? *Condicion : QString();
    const bool given = Condicion != nullptr;
    // Codes starting with "0" are not taken as the highest article code; the second pass excludes
    // them, and one such pass is enough (the condition does not change a maximum of another column).
    for (int pass = 0;; ++pass) {
        QString statement = QStringLiteral("SELECT MAX(") + QueCampo + QStringLiteral(") AS MAYOR FROM ") + QueTabla;
        // Example: with no condition, V_MA_ARTICULOS and a first maximum of 0999, pass 1 runs with
        // WHERE substring(ltrim(idarticulo),1,1)<>'0'; the pass == 0 test stops any third pass.
        if (given || pass > 0)
            statement += QStringLiteral(" WHERE ") + vb::trim(condition);
        Recordset rs;
        rs.open(statement, gCnn(), ado::OpenForwardOnly, ado::LockReadOnly, -1);
        if (rs.bof())
            return Variant();
        rs.moveFirst();
        // MAX over no rows still gives one row, holding Null: that is "no value", not 0.
        if (rs.value(QStringLiteral("MAYOR")).isNull())
            return Variant();
        const Variant highest = ClsHerramientas::instance().ValorCampo(rs.value(QStringLiteral("MAYOR")));
        if (pass == 0 && vb::equals(QueTabla, QStringLiteral("V_MA_ARTICULOS")) &&
            vb::left(vb::trim(highest.toString()), 1) == QStringLiteral("0")) {
            if (condition.isEmpty())
                condition = QStringLiteral(" substring(ltrim(idarticulo),1,1)<>'0'");
            else
                condition += QStringLiteral(" and substring(ltrim(idarticulo),1,1)<>'0'");
            if (Condicion)
                *Condicion = condition;
            rs.close();
            continue;
        }
        rs.close();
        // A type of "7" returns the value as read; any other type, or none, returns it through
        // vb::val as a number.
        if (!Tipo.isMissing() && Tipo.toString() == QStringLiteral("7"))
            return highest;
        return Variant(vb::val(highest.toString()));
    }
}

// The minimum is read the same way as BuscaUltimoCodigo, but with the NOLOCK hint, and a given
// Condicion is trimmed before it follows WHERE.
Variant DB_Dll::BuscaMinimo(const QString& QueTabla, const QString& QueCampo, const Variant& Tipo, QString* Condicion) {
    QString statement = QStringLiteral("SELECT MIN(") + QueCampo + QStringLiteral(") AS MENOR FROM ") + QueTabla +
                        QStringLiteral("  with(nolock) ");
    if (Condicion)
        statement += QStringLiteral(" WHERE ") + vb::trim(*Condicion);
    Recordset rs;
    rs.open(statement, gCnn(), ado::OpenForwardOnly, ado::LockReadOnly, -1);
    Variant result;
    if (!rs.bof()) {
        rs.moveFirst();
        const Variant lowest = rs.value(QStringLiteral("MENOR"));
        // A Null minimum, which MIN gives over no rows, leaves the result as an empty Variant
        // rather than 0.
        if (!lowest.isNull())
            result = Variant(vb::val(ClsHerramientas::instance().ValorCampo(lowest).toString()));
    }
    rs.close();
    return result;
}
