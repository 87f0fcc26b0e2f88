// The configuration tables: TA_CONFIGURACION of the ERP with the settings a publication reads, and
// the statistics database's own configuration table.
#include "SampleErp.h"

#include <utility>

namespace {

QString configurationTable() {
    return QStringLiteral("CREATE TABLE TA_CONFIGURACION (GRUPO VARCHAR(50) NULL, CLAVE VARCHAR(100) NULL, "
                          "VALOR TEXT NULL, VALORAUX TEXT NULL, PoliticaNegocio BIT NULL)");
}

std::vector<Variant> setting(const QString& key, const Variant& value) {
    return {Variant("DATOS"), Variant(key.toUpper()), value, Variant::null(), Variant(false)};
}

} // namespace

void makeConfigurationTables(SampleErp& sample) {
    const QStringList columns{"GRUPO", "CLAVE", "VALOR", "VALORAUX", "PoliticaNegocio"};
    sample.erp(configurationTable());
    const std::vector<std::pair<QString, Variant>> settings{
        // the upload run and its rows
        {"IDLISTA_ENVIAR_WEB", "1"},
        {"ClasePrecioVenta", "4"},
        {"PreciosFinales", "SI"},
        // the shop account
        {"FTP_CODIGOCTA", "DEMO01"},
        {"NOMBRE", u"Ferretería O'Brien & Cía."},
        {"TELEFONO", "+54 11 4555-0000"},
        {"EMAIL_DE", "ventas@example.com"},
        {"CALLE", "Av. Siempre Viva"},
        {"NUMERO", "742"},
        {"LOCALIDAD", u"San Martín"},
        {"CPOSTAL", "1650"},
        // images: the web shop's folder and the local ones
        {"DIR_WEB_IMG", "img/"},
        // images: the web shop's folder and the local ones, beside the ERP file and named relative to the
        // program folder, which is the ERP file's own unless EM_TAVELIN_HOME names another (SampleImages.cpp)
        {"SHOPCART_CARPETAIMG", "ImagenesWeb"},
        {"RutaImagenes", "ImagenesERP"},
        // the catalogue row builder
        {"GOUR_LISTAPR", "1"},
        {"GOUR_ClasePr", "1"},
    };
    std::vector<std::vector<Variant>> rows;
    for (const auto& [key, value] : settings)
        rows.push_back(setting(key, value));
    sample.insert(QStringLiteral("TA_CONFIGURACION"), columns, rows);

    sample.statistics(configurationTable());
}
