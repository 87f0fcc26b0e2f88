/*
 * Builds SQL statement text from (column, value) pairs. AgregaCampoSQL quotes each value into the
 * shared gListaCamposSQL, ArmaSentenciaSQL and ArmaValuesSQL join such a list into UPDATE or
 * INSERT text, and AdaptaSQL rewrites a TOP query for an Oracle connection. All quoting happens
 * when a pair is added; the builders only concatenate.
 */
#include "SqlBuilders.h"

#include "db/DB_Dll.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/util/RuntimeError.h"
#include "platform/util/Seam.h"
#include "platform/util/TextRules.h"

std::vector<CampoSQL> gListaCamposSQL;

namespace {
// The flag is kept only so that the call runs during static initialisation.
[[maybe_unused]] const bool entered = processstate::addVariables(gListaCamposSQL);
} // namespace

void AgregaCampoSQL(const QString& Campo, const QString& Valor, const QString& Tipo, bool NuevaLista) {
    // Starting afresh leaves exactly one entry, the one filled below; otherwise the pair goes onto
    // the end.
    if (NuevaLista)
        gListaCamposSQL.assign(1, CampoSQL{});
    else
        gListaCamposSQL.emplace_back();
    CampoSQL& entry = gListaCamposSQL.back();
    entry.Campo = Campo;
    // The value keeps its apostrophes: SQLValue doubles them, so the data is stored as given.
    entry.Valor = vb::equals(Valor, QStringLiteral("NULL")) ? QStringLiteral("Null") : gDB().SQLValue(Valor, Tipo);
}

void ArmaSentenciaSQL(std::vector<CampoSQL>& Campos, QStringList& Sentencias, const QString& Tabla, bool Actualiza,
                      QString& Condicion, bool MantieneLista) {
    QString statement;
    if (Actualiza) {
        QStringList sets;
        for (const CampoSQL& c : Campos)
            sets << c.Campo + QStringLiteral(" = ") + c.Valor;
        if (!vb::contains(Condicion, QStringLiteral("WHERE")))
            Condicion = QStringLiteral(" WHERE ") + Condicion;
        // Example: pairs a=1 and b='x', table T and condition "id = 5" give "UPDATE T SET a = 1,b
        // = 'x'  WHERE id = 5", and the caller's condition now holds " WHERE id = 5".
        statement = QStringLiteral("UPDATE ") + Tabla + QStringLiteral(" SET ") + sets.join(u',') + u' ' + Condicion;
    } else {
        statement = QStringLiteral("INSERT INTO ") + Tabla + u' ';
        // The list is not emptied here; whether it is reset is decided by MantieneLista below.
        ArmaValuesSQL(statement, Campos, false);
    }
    Sentencias << statement << QString();
    if (!MantieneLista)
        Campos.assign(1, CampoSQL{});
}

void ArmaValuesSQL(QString& Sentencia, std::vector<CampoSQL>& Campos, bool VaciaLista) {
    QStringList names;
    QStringList values;
    for (const CampoSQL& c : Campos) {
        names << c.Campo;
        values << c.Valor;
    }
    Sentencia += u'(' + names.join(u',') + QStringLiteral(") VALUES (") + values.join(u',') + u')';
    if (VaciaLista)
        Campos.clear();
}

QString AdaptaSQL(const QString& Sentencia) {
    // The connection says what it is; a password or database name holding "oracle" does not.
    if (gDB().connectionDialect() != SqlDialect::Oracle)
        return Sentencia;
    // A single word is taken as a function name; LEN is the only one given an Oracle counterpart.
    if (ClsHerramientas::instance().ContarPalabras(Sentencia) < 2)
        return vb::equals(Sentencia, QStringLiteral("LEN")) ? QStringLiteral("LENGTH") : Sentencia;
    if (!vb::contains(Sentencia, QStringLiteral("top ")))
        return Sentencia;
    // Positions count from 1, as top - 1 and top + 3 show. Example: "select top 10 * from t" gives
    // head "select ", count " 10 " and tail " from t", so the result is "select  *  from t WHERE
    // ROWNUM <=  10 ".
    const int top = vb::inStr(Sentencia, QStringLiteral("top"));
    const QString head = vb::left(Sentencia, top - 1);
    const QString rest = vb::mid(Sentencia, top + 3);
    const int star = vb::inStr(rest, QStringLiteral("*"));
    // A TOP with no "*" after it cannot be rewritten, and the invalid procedure call error is
    // raised.
    if (star == 0)
        throw RuntimeError(errnum::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"));
    const QString count = vb::left(rest, star - 1);
    const QString tail = vb::mid(rest, star + 1);
    return head + QStringLiteral(" * ") + tail + QStringLiteral(" WHERE ROWNUM <= ") + count;
}
