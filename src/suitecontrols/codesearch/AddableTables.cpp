/*
 * Maps the names of the small code tables that accept a new code to the task code that grants the
 * right, the width of new codes and the form of the insert, and strips table prefixes for display.
 * find scans the table in order and gives the first row whose name matches without regard to
 * letter case. A table not listed takes no adds.
 */
#include "AddableTables.h"

#include "platform/util/TextRules.h"

namespace {
struct Row {
    const char* table;
    const char* task;
    int width;
    InsertForm form;
};

// The task code shared by the plain code tables; maintenances and salesmen each have their own.
constexpr const char* Tables = "D010301";
// V_TA_STATUS and V_TA_TIPOACEITES have no columns in the search's column map: an add into them would
// write into the columns of whatever table was served before, so they take no adds.
const Row Rows[] = {
    {"TA_ESTADOS", Tables, 4, InsertForm::CodeAndDescription},
    {"TA_CCOSTO", Tables, 4, InsertForm::CodeAndDescription},
    {"TA_CLASIFICACIONES", Tables, 4, InsertForm::CodeAndDescription},
    {"TA_TIPOVEHICULO", Tables, 4, InsertForm::CodeAndDescription},
    {"TA_MARCAVEHICULO", Tables, 4, InsertForm::CodeAndDescription},
    {"TA_PAISES", Tables, 4, InsertForm::CodeAndDescription},
    {"TA_TIPICOS", Tables, 4, InsertForm::CodeAndDescription},
    {"TA_TIPODOCUMENTO", Tables, 4, InsertForm::CodeAndDescription},
    {"V_TA_UnidadNegocio", Tables, 4, InsertForm::CodeAndDescription},
    {"V_TA_Bancos", Tables, 4, InsertForm::CodeAndDescription},
    {"V_Ta_Cajas", Tables, 4, InsertForm::CodeAndDescription},
    {"V_TA_Categoria", Tables, 4, InsertForm::CodeAndDescription},
    {"V_TA_Cpra_Vta", Tables, 4, InsertForm::PurchaseSaleTerm},
    {"V_TA_DEPOSITO", Tables, 4, InsertForm::CodeAndDescription},
    {"V_TA_DESTINO", Tables, 4, InsertForm::CodeAndDescription},
    {"V_TA_MotivoCpra", Tables, 4, InsertForm::CodeAndDescription},
    {"V_TA_MotivoStock", Tables, 4, InsertForm::CodeAndDescription},
    {"V_TA_MotivoVta", Tables, 4, InsertForm::CodeAndDescription},
    {"V_TA_Origen", Tables, 4, InsertForm::CodeAndDescription},
    {"V_TA_Rubros", Tables, 4, InsertForm::CodeAndDescription},
    {"V_TA_Tecnicos", Tables, 4, InsertForm::CodeAndDescription},
    {"V_TA_TipoArticulo", Tables, 4, InsertForm::CodeAndDescription},
    {"V_TA_Unidad", Tables, 4, InsertForm::CodeAndDescription},
    {"V_MA_MANTENIMIENTOS", "D010180", 25, InsertForm::Maintenance},
    {"V_TA_VENDEDORES", "D010160", 4, InsertForm::CodeAndDescription},
};
} // namespace

// A linear scan over the rows; a name listed twice would always give the first row.
std::optional<AddableTable> AddableTables::find(const QString& tabla) {
    for (const Row& r : Rows)
        if (vb::equals(tabla, QLatin1String(r.table)))
            return AddableTable{QLatin1String(r.task), r.width, r.form};
    return std::nullopt;
}

QString AddableTables::shownName(const QString& tabla) {
    QString s = tabla;
    // The order matters: "v_ta_rubros" loses "v_ta_" and becomes "rubros", whereas removing "ta_"
    // first would leave "v_rubros", which no later prefix matches.
    for (const char* prefix : {"v_ta_", "v_ma_", "ta_", "ma_"})
        s = vb::replace(s, QLatin1String(prefix), QString());
    return s;
}
