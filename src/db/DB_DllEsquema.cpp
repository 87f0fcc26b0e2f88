// Looking at the structure of the connected database, and adding a column when one is missing.
#include "db/DB_Dll.h"

#include "platform/prompt/Prompter.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"
#include "platform/util/TextRules.h"

// Opens the schema rowset of the given kind, narrowed by the restrictions, and compares the
// trimmed text of the named column with the trimmed sought value, stopping at the first match. An
// error goes to the shared object's error routine: Retry opens the schema again from the start,
// and any other answer returns what was found so far.
bool DB_Dll::buscarEnEsquema(int esquema, const std::vector<Variant>& restricciones, const QString& columna,
                             const QString& buscado, const QString& rutina) {
    bool encontrado = false;
    for (;;) {
        try {
            Recordset filas = gCnn().openSchema(esquema, restricciones);
            // A rowset that starts at BOF has no rows, so the walk is skipped and false is
            // returned.
            if (!filas.bof()) {
                for (; !filas.eof(); filas.moveNext()) {
                    if (vb::equals(vb::trim(filas.value(columna).toString()), vb::trim(buscado))) {
                        encontrado = true;
                        break;
                    }
                }
            }
            filas.close();
            return encontrado;
        } catch (const RuntimeError& e) {
            const int respuesta = mainObject().TratamientoErrores(e.info(), Variant(), rutina);
            if (respuesta == mb::Retry)
                continue;
            return encontrado;
        }
    }
}

bool DB_Dll::ExisteTablaDB(const QString& Tabla) {
    return buscarEnEsquema(ado::SchemaTables, {}, QStringLiteral("TABLE_NAME"), Tabla,
                           QStringLiteral("VerificaCampos"));
}

bool DB_Dll::ExisteCampoDB(const QString& Tabla, const QString& Campo) {
    // With an ORACLE provider every column counts as present without asking the schema, so
    // VerCampoDB never adds one there.
    if (vb::contains(mainObject().gProveedor, QStringLiteral("ORACLE")))
        return true;
    // The four restrictions name the catalog gDBName and the table and leave the schema and column
    // open; the walk then matches the column name.
    return buscarEnEsquema(ado::SchemaColumns, {Variant(gDBName), Variant(), Variant(Tabla), Variant()},
                           QStringLiteral("COLUMN_NAME"), Campo, QStringLiteral("VerificaCampos"));
}

void DB_Dll::AddField(const QString& Tabla, const QString& Campo, const QString& Tipo, bool PermiteNulos,
                      const Variant& ValorDefault) {
    const QString reglaNulos = PermiteNulos ? QStringLiteral(" Null ") : QStringLiteral(" Not Null ");
    QString valorPorDefecto;
    if (!ValorDefault.isEmpty())
        valorPorDefecto = QStringLiteral(" CONSTRAINT DF_") + vb::trim(Tabla) + u'_' + vb::trim(Campo) +
                          QStringLiteral(" DEFAULT (") + ValorDefault.toString() + u')';
    // For table Ventas, column Total, type money, nulls refused and default 0, this gives ALTER
    // TABLE dbo.Ventas ADD Total money Not Null  CONSTRAINT DF_Ventas_Total DEFAULT (0).
    QString sentencia = QStringLiteral("ALTER TABLE dbo.") + Tabla + QStringLiteral(" ADD ") + Campo + u' ' + Tipo +
                        reglaNulos + valorPorDefecto;
    for (;;) {
        try {
            long afectados = 0;
            EjecutaConsultaSQL(sentencia, afectados, nullptr);
            return;
        } catch (const RuntimeError& e) {
            if (mainObject().TratamientoErrores(e.info(), Variant(), QStringLiteral("errAddField")) == mb::Retry)
                continue;
            return;
        }
    }
}

bool DB_Dll::VerCampoDB(const QString& Tabla, const QString& Campo, bool Agregar, const QString& Tipo,
                        bool PermiteNulos, const Variant& ValorDefault) {
    // The column is added only when the table exists, the column does not and Agregar is set; the
    // result is true in every case, so a failed addition does not show in it.
    if (ExisteTablaDB(Tabla) && !ExisteCampoDB(Tabla, Campo) && Agregar)
        AddField(Tabla, Campo, Tipo, PermiteNulos, ValorDefault);
    return true;
}
