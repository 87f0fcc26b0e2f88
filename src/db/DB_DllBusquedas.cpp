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
// Put straight after a table name; the blanks on both sides let the next clause be appended
// without one of its own.
const QString kConNolock = QStringLiteral(" with(nolock) ");

// Type codes 3, 4 and 5 are handled alike: the value goes through vb::numberText instead of being
// quoted.
bool esNumerico(int tipo) {
    return tipo == 3 || tipo == 4 || tipo == 5;
}

// A missing type becomes 8, the code the statement builders quote as text. A non-numeric type, or
// one that fails to convert, becomes -1, which no branch matches, so the value goes into the
// statement as given.
int codigoTipo(const Variant& tipo) {
    if (tipo.isMissing())
        return 8;
    if (!tipo.isNumeric())
        return -1;
    try {
        return tipo.toInt32();
    } catch (const RuntimeError&) {
        return -1;
    }
}

// A condition of blanks only counts as none, so it adds no WHERE or AND clause.
bool tieneCondicion(const QString& condicion) {
    return !condicion.trimmed().isEmpty();
}
} // namespace

QString DB_Dll::literalTexto(const QString& valor) const {
    // Escaped for the connected server, so a quote in the value cannot end the literal early.
    return SQLValue(Variant(valor), QStringLiteral("'"));
}

QString DB_Dll::literalFecha(const QString& valor) {
    // The date the caller gave, in a form the connected server reads whatever its regional settings.
    QString limpio = vb::trim(valor);
    // One pair of enclosing quotes or hashes is dropped, so "'x'" and "#x#" both become x. A lone
    // quote is kept, since the size must be at least two.
    if (limpio.size() >= 2 &&
        ((limpio.startsWith(u'\'') && limpio.endsWith(u'\'')) || (limpio.startsWith(u'#') && limpio.endsWith(u'#'))))
        limpio = limpio.mid(1, limpio.size() - 2);
    const QDateTime fecha = parseDateText(limpio);
    // Text that does not parse as a date is still sent as a quoted string, and the server decides
    // how to compare it.
    if (!fecha.isValid())
        return literalTexto(limpio);
    // SQLite files store dates in MySQL's form; every other server reads its own.
    switch (gCnn().backendKind()) {
    case BackendKind::Oracle:
        return sqlDateLiteral(fecha, SqlDialect::Oracle);
    case BackendKind::MySql:
    case BackendKind::Sqlite:
        return sqlDateLiteral(fecha, SqlDialect::MySql);
    default:
        return sqlDateLiteral(fecha, SqlDialect::SqlServer);
    }
}

// A non-empty condition replaces the field and value entirely, and one that already holds " WHERE
// " is appended after a blank only. With Tabla T, Condicion A=1 and st false, the result is
// "SELECT TOP 1 * FROM T with(nolock)  WHERE A=1". The st form selects every matching row, without
// TOP 1.
QString DB_Dll::sentenciaExiste(bool st, const QString& Tabla, const QString& ValorBuscado, const QString& Campo,
                                int tipo, const QString& Condicion) const {
    const QString cabeza = st ? QStringLiteral("SELECT * FROM ") + Tabla + kConNolock + u' '
                              : QStringLiteral("SELECT TOP 1 * FROM ") + Tabla + kConNolock;
    if (!Condicion.isEmpty()) {
        return cabeza +
               (vb::contains(Condicion, QStringLiteral(" WHERE ")) ? QStringLiteral(" ") : QStringLiteral(" WHERE ")) +
               Condicion;
    }
    // For text, the non-st form compares the trimmed column with the trimmed value, so padding on
    // either side does not prevent a match. The st form compares them exactly.
    if (tipo == 8) {
        if (st)
            return cabeza + QStringLiteral(" WHERE ") + Campo + QStringLiteral(" =") + literalTexto(ValorBuscado);
        return QStringLiteral("SELECT TOP 1  * FROM ") + Tabla + QStringLiteral(" with(nolock)  WHERE LTRIM(RTRIM(") +
               Campo + QStringLiteral(")) =") + literalTexto(vb::trim(ValorBuscado));
    }
    const QString prefijo = cabeza + QStringLiteral(" WHERE ");
    // Code 7 pastes the trimmed value unquoted, so the caller passes it already written as a
    // literal.
    if (tipo == 7)
        return prefijo + Campo + QStringLiteral(" = ") + vb::trim(ValorBuscado) + u' ';
    if (esNumerico(tipo))
        return prefijo + Campo + QStringLiteral(" = ") + vb::numberText(ValorBuscado);
    return prefijo + Campo + QStringLiteral(" = ") + ValorBuscado;
}

// Returns Reintentar only after a reconnection succeeds and fewer than three have counted: with
// contador at 0 and 1 it gives Reintentar, and at 2 it becomes 3 and gives OtroError. Errors other
// than a lost link return OtroError at once, leaving the operator prompt to the caller.
DB_Dll::AccionPerdida DB_Dll::perdidaEnBusqueda(DB_Dll& duenio, int& contador, bool esDatosTabla) {
    // Inside a transaction a reconnection would drop it: the lookup fails and the caller rolls back.
    if (!enlacePerdido(duenio.gCnn()) || duenio.gCnn().inTransaction())
        return AccionPerdida::OtroError;
    // Every reconnection of the call counts, so that a lookup failing after each one cannot loop.
    const auto contar = [&contador]() { return ++contador < 3 ? AccionPerdida::Reintentar : AccionPerdida::OtroError; };
    duenio.ReintentaConectar();
    if (duenio.gOpenFlag)
        return contar();
    if (esDatosTabla) {
        // This loop leaves only by returning or by ending the process, so the code after it runs
        // only for the other callers. After the third failed attempt here, and after each one from
        // then on, the operator is asked, and No ends the process.
        for (int fallos = 0;;) {
            duenio.ReintentaConectar();
            if (duenio.gOpenFlag)
                return contar();
            if (++fallos < 3)
                continue;
            if (msgBox(textoPerdidaConexion(), mb::YesNo + mb::Critical, QStringLiteral("AVISO AL OPERADOR")) !=
                mb::Yes)
                terminateProcess(1);
        }
    }
    duenio.ReintentaConectar();
    if (duenio.gOpenFlag)
        return contar();
    // Here the operator is asked before every further attempt, and No ends the process.
    for (;;) {
        if (msgBox(textoPerdidaConexion(), mb::YesNo + mb::Critical, QStringLiteral("AVISO AL OPERADOR")) != mb::Yes)
            terminateProcess(1);
        duenio.ReintentaConectar();
        if (duenio.gOpenFlag)
            return contar();
    }
}

int DB_Dll::preguntarOtroError(const RuntimeError& e) {
    return msgBox(e.description(), mb::AbortRetryIgnore + mb::Critical, QStringLiteral("Aviso al Operador"));
}

// With LRCS, the caller's recordset is left open on the result so its rows can be read afterwards.
// Without it, a forward-only read-only recordset of its own is opened, tested and closed. The
// non-st path runs ORACLE_Dicc only on that recordset of its own.
bool DB_Dll::existe(bool st, const QString& Tabla, const QString& ValorBuscado, const QString& Campo, Recordset* LRCS,
                    const Variant& Tipodato, const QString& Condicion, bool SoloLectura) {
    // The plain test reads through the shared object's connection whichever object is asked.
    DB_Dll& duenio = st ? mainObject() : *this;
    const int tipo = codigoTipo(Tipodato);
    QString sentencia = sentenciaExiste(st, Tabla, ValorBuscado, Campo, tipo, Condicion);
    if (!st)
        sentencia = SS_TSinonimos(sentencia);
    int contador = 0;
    for (;;) {
        try {
            Connection& cnn = duenio.gCnn();
            if (LRCS) {
                // A recordset must be closed before it can be opened again.
                if (LRCS->state() != ado::StateClosed)
                    LRCS->close();
                if (SoloLectura)
                    LRCS->open(sentencia, cnn, ado::OpenForwardOnly, ado::LockReadOnly);
                else
                    LRCS->open(sentencia, cnn, LRCS->cursorType(), LRCS->lockType());
                // bof is true on an empty result, so any matching row gives true.
                return !LRCS->bof();
            }
            Recordset propio;
            propio.open(st ? sentencia : ORACLE_Dicc(sentencia), cnn, ado::OpenForwardOnly, ado::LockReadOnly, -1);
            const bool hay = !propio.bof();
            propio.close();
            return hay;
        } catch (const RuntimeError& e) {
            // A lost link is handled first. After three counted reconnections, or on any other
            // error, the operator chooses, and Retry runs the same statement again.
            if (perdidaEnBusqueda(duenio, contador, false) == AccionPerdida::Reintentar)
                continue;
            if (preguntarOtroError(e) == mb::Retry)
                continue;
            return false; // Abort leaves with the result so far; Ignore has nothing left to run
        }
    }
}

bool DB_Dll::ExisteEnTabla(const QString& Tabla, const QString& ValorBuscado, const QString& Campo, Recordset* LRCS,
                           const Variant& Tipodato, const QString& Condicion, bool SoloLectura) {
    return existe(false, Tabla, ValorBuscado, Campo, LRCS, Tipodato, Condicion, SoloLectura);
}

bool DB_Dll::ExisteEnTablaST(const QString& Tabla, const QString& ValorBuscado, const QString& Campo, Recordset* LRCS,
                             const Variant& Tipodato, const QString& Condicion, bool SoloLectura) {
    return existe(true, Tabla, ValorBuscado, Campo, LRCS, Tipodato, Condicion, SoloLectura);
}

// Returns the value of CampoDevuelto from the first matching row as a string. It gives an empty
// string when no row matches, and an empty Variant when the opening failed with a message or the
// operator did not retry.
Variant DB_Dll::DatosTabla(const QString& Tabla, const QString& ValorBuscado, const QString& CampoDevuelto,
                           const QString& Campo, Variant Tipodato, const QString& Condicion, bool UsaTrim,
                           bool IgnoraError) {
    // A type given as a quote character is taken as text, code 8.
    if (Tipodato.type() == Variant::Type::String && Tipodato.stringValue() == QStringLiteral("'"))
        Tipodato = Variant(8);
    const int tipo = codigoTipo(Tipodato);
    // Unlike existe, a condition is added with AND to the field test instead of replacing it.
    const QString cabeza = QStringLiteral("SELECT TOP 1 * FROM ") + Tabla + QStringLiteral(" with(nolock)  WHERE ");
    QString sentencia;
    // UsaTrim matters only for text; dates go through literalFecha, so the literal suits the
    // connected server.
    if (tipo == 8 && UsaTrim)
        sentencia = cabeza + QStringLiteral("LTRIM(RTRIM(") + Campo + QStringLiteral(")) =") +
                    literalTexto(vb::trim(ValorBuscado)) + u' ';
    else if (tipo == 8)
        sentencia = cabeza + Campo + QStringLiteral(" =") + literalTexto(ValorBuscado) + u' ';
    else if (tipo == 7)
        sentencia = cabeza + Campo + QStringLiteral(" = ") + literalFecha(ValorBuscado) + u' ';
    else if (esNumerico(tipo))
        sentencia = cabeza + Campo + QStringLiteral(" = ") + vb::numberText(ValorBuscado);
    else
        sentencia = cabeza + Campo + QStringLiteral(" = ") + ValorBuscado;
    if (tieneCondicion(Condicion))
        sentencia += QStringLiteral(" AND ") + Condicion;

    int contador = 0;
    for (;;) {
        Recordset rs;
        try {
            QString abierta = sentencia;
            // Told to ignore errors, the opening shows nothing either.
            abrirRecordset(abierta, rs, &gCnn(), ado::OpenForwardOnly, ado::LockReadOnly, -1, true, IgnoraError);
            // A dropped connection returns an empty string without retrying.
            if (!gOpenFlag || (IgnoraError && rs.state() != ado::StateOpen))
                return Variant(QString());
            // The opening has already told the operator why it failed; reading the closed recordset
            // would only add a second, misleading box.
            if (rs.state() != ado::StateOpen)
                return Variant();
            Variant resultado{QString()};
            if (!rs.bof())
                resultado = Variant(ClsHerramientas::instance().ValorCampo(rs.value(CampoDevuelto)).toString());
            rs.close();
            return resultado;
        } catch (const RuntimeError& e) {
            // When errors are ignored, it returns at once, without reconnecting or asking anyone.
            if (IgnoraError)
                return Variant(QString());
            // true selects the reconnection loop that retries in threes before asking the
            // operator.
            if (perdidaEnBusqueda(*this, contador, true) == AccionPerdida::Reintentar)
                continue;
            if (preguntarOtroError(e) == mb::Retry)
                continue;
            return Variant();
        }
    }
}

// Nothing here catches an error, so a failing open reaches the caller. The highest value passes
// through vb::val, giving a number rather than the stored text.
Variant DB_Dll::BuscaUltimoCodigo(const QString& QueTabla, const QString& QueCampo, const Variant& Tipo,
                                  const QString& Condicion) {
    QString sentencia = QStringLiteral("SELECT MAX(") + QueCampo + QStringLiteral(") AS MAYOR FROM ") + QueTabla;
    if (tieneCondicion(Condicion))
        sentencia += QStringLiteral(" WHERE ") + Condicion;
    Recordset rs;
    rs.open(sentencia, gCnn(), ado::OpenForwardOnly, ado::LockReadOnly, -1);
    Variant resultado;
    if (!rs.bof()) {
        rs.moveFirst();
        resultado =
            Variant(vb::val(ClsHerramientas::instance().ValorCampo(rs.value(QStringLiteral("MAYOR"))).toString()));
    }
    rs.close();
    return resultado;
}

// Condicion is both read and written: when the article table's highest code starts with "0", the
// extended condition is stored back through the pointer. Given no condition and a first maximum of
// "0123", the second query runs with WHERE substring(ltrim(idarticulo),1,1)<>'0'.
Variant DB_Dll::BuscaMaximo(const QString& QueTabla, const QString& QueCampo, const Variant& Tipo, QString* Condicion) {
    QString condicion = Condicion ? *Condicion : QString();
    const bool dada = Condicion != nullptr;
    // Codes starting with "0" are not taken as the highest article code; the second pass excludes
    // them, and one such pass is enough (the condition does not change a maximum of another column).
    for (int pasada = 0;; ++pasada) {
        QString sentencia = QStringLiteral("SELECT MAX(") + QueCampo + QStringLiteral(") AS MAYOR FROM ") + QueTabla;
        // The second pass always has a condition, since the first one filled it.
        if (dada || pasada > 0)
            sentencia += QStringLiteral(" WHERE ") + vb::trim(condicion);
        Recordset rs;
        rs.open(sentencia, gCnn(), ado::OpenForwardOnly, ado::LockReadOnly, -1);
        if (rs.bof())
            return Variant();
        rs.moveFirst();
        // MAX over no rows still gives one row, holding Null: that is "no value", not 0.
        if (rs.value(QStringLiteral("MAYOR")).isNull())
            return Variant();
        const Variant mayor = ClsHerramientas::instance().ValorCampo(rs.value(QStringLiteral("MAYOR")));
        // Only the first pass checks, so a second maximum that still starts with "0" is returned.
        if (pasada == 0 && vb::equals(QueTabla, QStringLiteral("V_MA_ARTICULOS")) &&
            vb::left(vb::trim(mayor.toString()), 1) == QStringLiteral("0")) {
            if (condicion.isEmpty())
                condicion = QStringLiteral(" substring(ltrim(idarticulo),1,1)<>'0'");
            else
                condicion += QStringLiteral(" and substring(ltrim(idarticulo),1,1)<>'0'");
            if (Condicion)
                *Condicion = condicion;
            rs.close();
            continue;
        }
        rs.close();
        // Type "7" returns the value unconverted; any other type, or none, converts it through
        // vb::val.
        if (!Tipo.isMissing() && Tipo.toString() == QStringLiteral("7"))
            return mayor;
        return Variant(vb::val(mayor.toString()));
    }
}

// Unlike BuscaMaximo, this reads with nolock, makes no second pass and writes nothing back through
// Condicion. A Null minimum gives an empty Variant.
Variant DB_Dll::BuscaMinimo(const QString& QueTabla, const QString& QueCampo, const Variant& Tipo, QString* Condicion) {
    QString sentencia = QStringLiteral("SELECT MIN(") + QueCampo + QStringLiteral(") AS MENOR FROM ") + QueTabla +
                        QStringLiteral("  with(nolock) ");
    if (Condicion)
        sentencia += QStringLiteral(" WHERE ") + vb::trim(*Condicion);
    Recordset rs;
    rs.open(sentencia, gCnn(), ado::OpenForwardOnly, ado::LockReadOnly, -1);
    Variant resultado;
    if (!rs.bof()) {
        rs.moveFirst();
        const Variant menor = rs.value(QStringLiteral("MENOR"));
        if (!menor.isNull())
            resultado = Variant(vb::val(ClsHerramientas::instance().ValorCampo(menor).toString()));
    }
    rs.close();
    return resultado;
}
