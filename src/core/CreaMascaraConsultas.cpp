/*
 * Writes the default lookup definitions to the file named by LookupService.
 * defaultLookupDefinitions holds a static list of title, table, fields and condition entries.
 * CreaMascaraConsultas opens the file, appends each entry encoded by LookupDefinitionFile as one
 * fixed-length record, and flushes. Every open, seek, write or flush failure throws RuntimeError
 * 75 through fileError.
 */
#include "CreaMascaraConsultas.h"

#include "core/LookupService.h"
#include "platform/util/RuntimeError.h"
#include "platform/util/TextRules.h"

#include <QFile>

namespace {

constexpr int32_t PathFileAccessError = 75;

[[noreturn]] void fileError(const QFile& file) {
    // The message carries the file's name and QFile's error text, with CreaMascaraConsultas as the
    // source.
    throw RuntimeError(
        PathFileAccessError,
        QStringLiteral("Error de acceso a la ruta o el archivo: %1 (%2)").arg(file.fileName(), file.errorString()),
        QStringLiteral("CreaMascaraConsultas"));
}

} // namespace

const std::vector<LookupDefinition>& defaultLookupDefinitions() {
    // Built on the first call; each field list begins and ends with "|", and the blanks in the
    // TAREAS entry are dealt with when the entry is written.
    static const std::vector<LookupDefinition> definitions{
        {QStringLiteral("ARTICULOS"), QStringLiteral("V_MA_ARTICULOS"), QStringLiteral("|DESCRIPCION|IDARTICULO|"), {}},
        {QStringLiteral("CLIENTES"),
         QStringLiteral("VT_CLIENTES"),
         QStringLiteral("|RAZON_SOCIAL|CODIGO|CONTACTO|"),
         {}},
        {QStringLiteral("PROVEEDORES"), QStringLiteral("VT_PROVEEDORES"), QStringLiteral("|RAZON_SOCIAL|CODIGO|"), {}},
        {QStringLiteral("CONTACTOS"),
         QStringLiteral("MA_CONTACTOS"),
         QStringLiteral("|Nombre_y_Apellido|Domicilio|Localidad|Telefono|"),
         {}},
        {QStringLiteral("VENDEDORES"), QStringLiteral("V_TA_VENDEDORES"), QStringLiteral("|NOMBRE|IDVENDEDOR|"), {}},
        {QStringLiteral("TECNICOS"), QStringLiteral("V_TA_TECNICOS"), QStringLiteral("|NOMBRE|IDTECNICO|"), {}},
        {QStringLiteral("MANTENIMIENTOS"),
         QStringLiteral("V_MA_MANTENIMIENTOS"),
         QStringLiteral("|DESCRIPCION|CODIGO|"),
         {}},
        {QStringLiteral("CUENTAS"), QStringLiteral("MA_CUENTAS"), QStringLiteral("|DESCRIPCION|CODIGO|"), {}},
        {QStringLiteral("TAREAS"), QStringLiteral("V_TA_Tareas  "), QStringLiteral("|Descripcion|IdTarea| "), {}},
        {QStringLiteral("UnidadNegocio"),
         QStringLiteral("V_TA_UnidadNegocio"),
         QStringLiteral("|Descripcion|Codigo|"),
         {}},
        {QStringLiteral("DEPOSITO"), QStringLiteral("V_TA_DEPOSITO"), QStringLiteral("|Descripcion|IdDeposito|"), {}},
    };
    return definitions;
}

void CreaMascaraConsultas() {
    QFile file(LookupService::instance().rutaMascaraConsultas());
    // ReadWrite creates a missing file and keeps an existing one's content, so records are
    // appended, not replaced.
    if (!file.open(QIODevice::ReadWrite))
        fileError(file);
    constexpr qint64 length = LookupDefinitionFile::RecordLength;
    for (const LookupDefinition& d : defaultLookupDefinitions()) {
        // The table keeps its blanks (the padding takes them); the other texts are trimmed.
        const QByteArray record =
            LookupDefinitionFile::encode({vb::trim(d.titulo), d.tabla, vb::trim(d.campos), vb::trim(d.condicion)});
        // After the last whole record: a partial one at the end is written over.
        if (!file.seek(file.size() / length * length) || file.write(record) != length)
            fileError(file);
    }
    // A failed flush raises the same error, and records already written stay in the file.
    if (!file.flush())
        fileError(file);
}
