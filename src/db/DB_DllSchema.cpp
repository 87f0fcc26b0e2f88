// Looking at the structure of the connected database, and adding a column when one is missing.
#include "db/DB_Dll.h"

#include "platform/prompt/Prompter.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"
#include "platform/util/TextRules.h"

// Opens the schema rowset with the restrictions and scans the named column for a row whose trimmed
// value equals the trimmed wanted text. It stops at the first match.
bool DB_Dll::findInSchema(int schema, const std::vector<Variant>& restrictions, const QString& column,
                          const QString& wanted, const QString& routine) {
    bool found = false;
    for (;;) {
        try {
            Recordset rows = gCnn().openSchema(schema, restrictions);
            // An empty rowset starts at BOF, so it skips the scan and reports not found.
            if (!rows.bof()) {
                for (; !rows.eof(); rows.moveNext()) {
                    if (vb::equals(vb::trim(rows.value(column).toString()), vb::trim(wanted))) {
                        found = true;
                        break;
                    }
                }
            }
            rows.close();
            return found;
        } catch (const RuntimeError& e) {
            // Retry runs the whole query again. Any other answer returns what had been found
            // before the failure.
            const int answer = mainObject().TratamientoErrores(e.info(), Variant(), routine);
            if (answer == mb::Retry)
                continue;
            return found;
        }
    }
}

bool DB_Dll::ExisteTablaDB(const QString& Tabla) {
    // With no restrictions, the full list of tables is scanned.
    return findInSchema(ado::SchemaTables, {}, QStringLiteral("TABLE_NAME"), Tabla, QStringLiteral("VerificaCampos"));
}

bool DB_Dll::ExisteCampoDB(const QString& Tabla, const QString& Campo) {
    // On an Oracle provider, every column is reported as existing, without any query.
    if (vb::contains(mainObject().gProveedor, QStringLiteral("ORACLE")))
        return true;
    // The restrictions limit the search to catalog gDBName and table Tabla, leaving schema and
    // column open.
    return findInSchema(ado::SchemaColumns, {Variant(gDBName), Variant(), Variant(Tabla), Variant()},
                        QStringLiteral("COLUMN_NAME"), Campo, QStringLiteral("VerificaCampos"));
}

// For example, Clientes, Email, varchar(50), nullable, with default '' builds "ALTER TABLE
// dbo.Clientes ADD Email varchar(50) Null  CONSTRAINT DF_Clientes_Email DEFAULT ('')". The
// default's text goes in as given, so a string default must carry its own quotes.
void DB_Dll::AddField(const QString& Tabla, const QString& Campo, const QString& Tipo, bool PermiteNulos,
                      const Variant& ValorDefault) {
    const QString nullRule = PermiteNulos ? QStringLiteral(" Null ") : QStringLiteral(" Not Null ");
    QString defaultValue;
    if (!ValorDefault.isEmpty())
        defaultValue = QStringLiteral(" CONSTRAINT DF_") + vb::trim(Tabla) + u'_' + vb::trim(Campo) +
                       QStringLiteral(" DEFAULT (") + ValorDefault.toString() + u')';
    QString statement = QStringLiteral("ALTER TABLE dbo.") + Tabla + QStringLiteral(" ADD ") + Campo + u' ' + Tipo +
                        nullRule + defaultValue;
    for (;;) {
        try {
            long affected = 0;
            EjecutaConsultaSQL(statement, affected, nullptr);
            return;
        } catch (const RuntimeError& e) {
            if (mainObject().TratamientoErrores(e.info(), Variant(), QStringLiteral("errAddField")) == mb::Retry)
                continue;
            return;
        }
    }
}

// The column is added only when the table exists, the column is missing and Agregar is set. The
// result is true in every case.
bool DB_Dll::VerCampoDB(const QString& Tabla, const QString& Campo, bool Agregar, const QString& Tipo,
                        bool PermiteNulos, const Variant& ValorDefault) {
    if (ExisteTablaDB(Tabla) && !ExisteCampoDB(Tabla, Campo) && Agregar)
        AddField(Tabla, Campo, Tipo, PermiteNulos, ValorDefault);
    return true;
}
