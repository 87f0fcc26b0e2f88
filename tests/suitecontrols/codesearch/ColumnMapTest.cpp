// The per-table map of code and description columns.
#include "suitecontrols/codesearch/ColumnMap.h"
#include "TestSupport.h"

namespace {
// Passed as the text that stands in for the phones query; VT_CLIENTES_TEL takes it both as its
// rewritten name and as its table.
const QString Phones = QStringLiteral("(SELECT ...) AS X");

// given is the name passed in. nameAfter is what the by-reference name holds afterwards, and tabla
// is the table actually queried; the two differ for V_TA_Cpte and MA_CUENTAS_CAJAYBANCO.
struct Case {
    const char* given;
    const char* nameAfter; ///< the caller's name afterwards
    const char* tabla;
    const char* code;
    const char* description;
    const char* condition;
    bool searchable;
};
} // namespace

TEST(ColumnMapTest, ColumnsByTable) {
    // Most names keep their text. FIS_TA_IVA, TA_COMPROBANTES_1 and TC are rewritten for the
    // caller. SERIE queries VT_MP_PAGOS, and MA_CUENTAS_CAJAYBANCO queries MA_CUENTAS under its
    // own name. Extra conditions begin with "and", so they can be appended to a WHERE clause.
    // MA_VEHICULOS gives a comma-separated list of columns as its description.
    const Case cases[] = {
        {"vt_clientes", "vt_clientes", "vt_clientes", "Codigo", "Razon_Social", "and Dada_De_Baja = 0", true},
        {"v_ta_rubros", "v_ta_rubros", "v_ta_rubros", "IDrubro", "DESCRIPCION", "", true},
        {"V_TA_Bancos", "V_TA_Bancos", "V_TA_Bancos", "IDBanco", "DESCRIPCION", "", true},
        {"V_TA_CPRA_VTA", "V_TA_CPRA_VTA", "V_TA_CPRA_VTA", "IDCOND_CPRA_VTA", "DESCRIPCION", "", true},
        {"v_ta_cajas", "v_ta_cajas", "v_ta_cajas", "IDCajas", "DESCRIPCION", "", true},
        {"V_TA_Tecnicos", "V_TA_Tecnicos", "V_TA_Tecnicos", "IDTecnico", "NOMBRE", "", true},
        {"P_TA_IDIOMAS", "P_TA_IDIOMAS", "P_TA_IDIOMAS", "IDIDIOMA", "Descripcion", "", true},
        {"P_TA_Areas", "P_TA_Areas", "P_TA_Areas", "IDAreas", "Descripcion", "", true},
        {"P_MA_Empresas", "P_MA_Empresas", "P_MA_Empresas", "IDEmpresa", "NombreEmpresa", "", true},
        {"P_TA_Funciones", "P_TA_Funciones", "P_TA_Funciones", "IDFunciones", "DESCRIPCION", "", true},
        {"TA_TipoArticulo", "TA_TipoArticulo", "TA_TipoArticulo", "IDTIPO", "DESCRIPCION", "", true},
        {"V_MA_ARTICULOS", "V_MA_ARTICULOS", "V_MA_ARTICULOS", "IDARTICULO", "DESCRIPCION", "and SUSPENDIDO = 0", true},
        {"VT_MA_ARTICULOS", "VT_MA_ARTICULOS", "VT_MA_ARTICULOS", "IDARTICULO", "DESCRIPCION", "and SUSPENDIDO = 0",
         true},
        {"FIS_TA_IVA", "TA_IVA", "TA_IVA", "CODIGO", "DESCRIPCION", "", true},
        {"TA_COMPROBANTES_1", "TA_COMPROBANTES", "TA_COMPROBANTES", "CODIGO", "DESCRIPCION", "", true},
        {"TC", "TA_COMPROBANTES", "TA_COMPROBANTES", "CODIGO", "DESCRIPCION", "", true},
        {"V_TA_Cpte", "VT_TA_Cpte", "V_TA_Cpte", "Codigo", "Descripcion", "", true},
        {"MA_CUENTAS_CAJAYBANCO", "MA_CUENTAS_CAJAYBANCO", "MA_CUENTAS", "Codigo", "Descripcion",
         "and (MEDIODEPAGO='' or MEDIODEPAGO IS NULL) and titulo = 0 AND CAJAYBANCO = 1", true},
        {"MA_CUENTAS", "MA_CUENTAS", "MA_CUENTAS", "Codigo", "Descripcion", " and Dada_De_Baja = 0 ", true},
        {"MA_PROVEEDORES", "MA_PROVEEDORES", "MA_PROVEEDORES", "Codigo", "Razon_Social", "", true},
        {"MA_CONTACTOS", "MA_CONTACTOS", "MA_CONTACTOS", "IdContacto", "Nombre_y_Apellido", "", true},
        {"MV_PROYECTOS", "MV_PROYECTOS", "MV_PROYECTOS", "ID", "ASUNTO", "", true},
        {"SERIE", "SERIE", "VT_MP_PAGOS", "CodigoOpcional", "Descripcion", "", true},
        {"V_TA_FAMILIAS", "V_TA_FAMILIAS", "V_TA_FAMILIAS", "IDFAMILIA", "DESCRIPCION", "", true},
        {"MA_VEHICULOS", "MA_VEHICULOS", "MA_VEHICULOS", "PATENTE", "PATENTE,TIPO_VEHICULO,MARCA,MODELO,TIPO", "",
         true},
        {"VT_CLIENTES_TEL", "(SELECT ...) AS X", "(SELECT ...) AS X", "CODIGO", "TELEFONO", "", true},
    };
    for (const Case& c : cases) {
        // Each case starts from empty columns, so nothing carries over from the case before.
        SearchColumns columns;
        QString name = QString::fromUtf8(c.given);
        // false leaves article search enabled, and choose writes its answer into columns.
        const ColumnChoice choice = ColumnMap::choose(name, columns, false, Phones);
        EXPECT_EQ(name, QString::fromUtf8(c.nameAfter)) << c.given;
        EXPECT_EQ(columns.tabla, QString::fromUtf8(c.tabla)) << c.given;
        EXPECT_EQ(columns.campoCodigo, QString::fromUtf8(c.code)) << c.given;
        EXPECT_EQ(columns.campoDescripcion, QString::fromUtf8(c.description)) << c.given;
        EXPECT_EQ(columns.condicionExtra, QString::fromUtf8(c.condition)) << c.given;
        EXPECT_EQ(choice.searchable, c.searchable) << c.given;
    }
}

// An unknown name is not searchable. tabla takes the new name, but the code and description
// columns stay as v_ta_rubros left them, and the condition is empty.
TEST(ColumnMapTest, AnUnknownTableKeepsThePreviousColumns) {
    SearchColumns columns;
    QString name = QStringLiteral("v_ta_rubros");
    ColumnMap::choose(name, columns, false, Phones);
    name = QStringLiteral("XYZ");
    const ColumnChoice choice = ColumnMap::choose(name, columns, false, Phones);
    EXPECT_FALSE(choice.searchable);
    EXPECT_EQ(columns.tabla, QStringLiteral("XYZ"));
    EXPECT_EQ(columns.campoCodigo, QStringLiteral("IDrubro"));
    EXPECT_EQ(columns.campoDescripcion, QStringLiteral("DESCRIPCION"));
    EXPECT_EQ(columns.condicionExtra, QString());
}

TEST(ColumnMapTest, DisabledArticleSearchRefusesOnlyTheArticleView) {
    SearchColumns columns;
    QString view = QStringLiteral("V_MA_ARTICULOS");
    // With the disabling flag true, only the article view V_MA_ARTICULOS is refused and marked
    // articlesRefused. The table MA_ARTICULOS stays searchable.
    const ColumnChoice refused = ColumnMap::choose(view, columns, true, Phones);
    EXPECT_FALSE(refused.searchable);
    EXPECT_TRUE(refused.articlesRefused);
    QString table = QStringLiteral("MA_ARTICULOS");
    EXPECT_TRUE(ColumnMap::choose(table, columns, true, Phones).searchable);
}

// The flags are set per name: "fecha" asks for the calendar and VT_PROVEEDORES for the salesman
// restriction. V_TA_Rubros asks for neither.
TEST(ColumnMapTest, SpecialRowsAskForTheCalendarAndTheSalesman) {
    SearchColumns columns;
    QString fecha = QStringLiteral("fecha");
    EXPECT_TRUE(ColumnMap::choose(fecha, columns, false, Phones).openCalendar);
    QString proveedores = QStringLiteral("VT_PROVEEDORES");
    EXPECT_TRUE(ColumnMap::choose(proveedores, columns, false, Phones).salesmanRestriction);
    QString rubros = QStringLiteral("V_TA_Rubros");
    EXPECT_FALSE(ColumnMap::choose(rubros, columns, false, Phones).salesmanRestriction);
}
