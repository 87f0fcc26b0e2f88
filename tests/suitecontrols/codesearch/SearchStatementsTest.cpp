// The statements the code search sends, with their exact blanks, and values escaped for each database.
#include "suitecontrols/codesearch/SearchStatements.h"
#include "TestSupport.h"
#include "suitecontrols/codesearch/AddableTables.h"
#include "suitecontrols/codesearch/ControlGeometry.h"

namespace {
// Builds a search's column set in the order table, code column, description column, condition. The
// condition defaults to empty, so tables with no extra filter need only three arguments.
SearchColumns columnsOf(const char* tabla, const char* code, const char* description, const char* condition = "") {
    return {QString::fromUtf8(tabla), QString::fromUtf8(code), QString::fromUtf8(description),
            QString::fromUtf8(condition)};
}
} // namespace

// Expected statements are compared whole. Every doubled blank, trailing blank and letter case of a
// name is part of what is checked, so a change in spacing fails here even if the SQL would still
// run.
TEST(SearchStatementsTest, SearchStatementsKeepTheirBlanks) {
    const SearchColumns clientes = columnsOf("vt_clientes", "Codigo", "Razon_Social", "and Dada_De_Baja = 0");
    // A typed "%" goes between the wildcards as given, so "a%b" becomes '%a%b%'. The description
    // column is selected first and orders the rows. The table's condition follows the closing
    // parenthesis after two blanks.
    EXPECT_EQ(SearchStatements::search(clientes, QStringLiteral("a%b"), QString(), BackendKind::SqlServer),
              QStringLiteral("select top 100 Razon_Social,Codigo from vt_clientes where (Razon_Social like '%a%b%' or "
                             "Codigo like '%a%b%' )  and Dada_De_Baja = 0 order by Razon_Social"));
    const SearchColumns articulos = columnsOf("V_MA_ARTICULOS", "IDARTICULO", "DESCRIPCION", "and SUSPENDIDO = 0");
    // For the articles view the price list "3" is padded to four characters, '   3'. The statement
    // joins the price table and writes the view's name in lower case instead of the name given.
    EXPECT_EQ(SearchStatements::search(articulos, QStringLiteral("tor"), QStringLiteral("3"), BackendKind::SqlServer),
              QStringLiteral("select top 100 DESCRIPCION, v_ma_articulos.IDarticulo from v_ma_articulos inner join "
                             "v_ma_precios on v_ma_articulos.idarticulo = v_ma_precios.idarticulo and idlista = '   3'"
                             "   where (v_ma_articulos.idarticulo like '%tor%' or Descripcion like '%tor%')  and "
                             "SUSPENDIDO = 0 order by DESCRIPCION "));
    // When code and description name the same column, that column is selected once and searched
    // without parentheses. Rows are grouped instead of ordered.
    EXPECT_EQ(SearchStatements::search(columnsOf("MA_MODELOS", "NOMBRE", "NOMBRE"), QStringLiteral("x"), QString(),
                                       BackendKind::SqlServer),
              QStringLiteral("select top 100 NOMBRE from MA_MODELOS where NOMBRE like '%x%'  GROUP BY NOMBRE "));
    // Every column of the vehicles' description list is searched.
    EXPECT_EQ(SearchStatements::search(columnsOf("MA_VEHICULOS", "PATENTE", "PATENTE,TIPO_VEHICULO,MARCA,MODELO,TIPO"),
                                       QStringLiteral("ab"), QString(), BackendKind::SqlServer),
              QStringLiteral("select top 100 PATENTE,TIPO_VEHICULO,MARCA,MODELO,TIPO,PATENTE from MA_VEHICULOS where "
                             "(PATENTE like '%ab%' or TIPO_VEHICULO like '%ab%' or MARCA like '%ab%' or MODELO like "
                             "'%ab%' or TIPO like '%ab%' or PATENTE like '%ab%' )   order by "
                             "PATENTE,TIPO_VEHICULO,MARCA,MODELO,TIPO"));
}

// One typed value holding a quote and a backslash is passed to every statement that embeds user
// text, once for each backend.
TEST(SearchStatementsTest, TypedValuesAreEscapedForTheirDatabase) {
    const SearchColumns rubros = columnsOf("V_TA_Rubros", "IDRubro", "DESCRIPCION");
    // In C++ source "\\" is one backslash, so typed holds O'Bri\en.
    const QString typed = QStringLiteral("O'Bri\\en");
    struct Case {
        BackendKind kind;
        const char* like;
        const char* equal;
    } cases[] = {
        {BackendKind::SqlServer, "'%O''Bri\\en%'", "'O''Bri\\en'"},
        {BackendKind::Sqlite, "'%O''Bri\\en%'", "'O''Bri\\en'"},
        {BackendKind::MySql, "'%O''Bri\\\\\\\\en%'", "'O''Bri\\\\en'"},
    };
    // SQL Server and SQLite only double the quote. For MySQL the backslash is doubled as well, and
    // doubled again inside a LIKE pattern. One typed backslash therefore becomes two in an
    // equality and four in a pattern, which the source writes as four and eight escaped
    // backslashes.
    for (const Case& c : cases) {
        // The backend as a number only labels the failure message of a case.
        const int kind = static_cast<int>(c.kind);
        EXPECT_TRUE(SearchStatements::search(rubros, typed, QString(), c.kind).contains(QString::fromUtf8(c.like)))
            << kind;
        // The duplicate check ends with the quoted value followed by a blank, so the expected text
        // gets a space appended.
        EXPECT_TRUE(SearchStatements::duplicate(rubros, typed, c.kind).endsWith(QString::fromUtf8(c.equal) + u' '))
            << kind;
        EXPECT_TRUE(SearchStatements::userRow(typed, c.kind).endsWith(QString::fromUtf8(c.equal))) << kind;
        EXPECT_TRUE(SearchStatements::taskRight(QStringLiteral("D010301"), typed, c.kind)
                        .endsWith(QStringLiteral("usuario = ") + QString::fromUtf8(c.equal)))
            << kind;
        // In the telephone statement more conditions follow the value, so the check looks for it
        // between "CUENTA = " and " AND ".
        EXPECT_TRUE(SearchStatements::telephoneSource(typed, c.kind)
                        .contains(QStringLiteral("CUENTA = ") + QString::fromUtf8(c.equal) + QStringLiteral(" AND ")))
            << kind;
    }
    // A salesman code from the database is a value like any other.
    EXPECT_EQ(SearchStatements::salesmanCondition(QStringLiteral("  '1"), BackendKind::SqlServer),
              QStringLiteral(" and IDVENDEDOR = '  ''1'"));
}

// Lookups compare trimmed columns with the value as typed. inputTemplate recognises the reason
// table whatever its case: "v_ta_motivovta" and "V_TA_MotivoCpra" each give the first row of their
// input table, ordered by their reason id ascending.
TEST(SearchStatementsTest, LookupStatements) {
    const SearchColumns estados = columnsOf("TA_ESTADOS", "CODIGO", "DESCRIPCION");
    EXPECT_EQ(SearchStatements::userRow(QStringLiteral("ana"), BackendKind::SqlServer),
              QStringLiteral("SELECT * FROM ta_USUARIOS where LTRIM(RTRIM(NOMBRE)) = 'ana'"));
    EXPECT_EQ(SearchStatements::taskRight(QStringLiteral("D010301"), QStringLiteral("ana"), BackendKind::SqlServer),
              QStringLiteral("SELECT tarea FROM ta_tareas where tarea = 'D010301' and usuario = 'ana'"));
    EXPECT_EQ(SearchStatements::duplicate(estados, QStringLiteral("Nuevo"), BackendKind::SqlServer),
              QStringLiteral("SELECT DESCRIPCION FROM TA_ESTADOS where ltrim(rtrim(DESCRIPCION)) = 'Nuevo' "));
    EXPECT_EQ(SearchStatements::storedCodes(estados), QStringLiteral("SELECT CODIGO FROM TA_ESTADOS"));
    EXPECT_EQ(SearchStatements::inputTemplate(QStringLiteral("v_ta_motivovta")),
              QStringLiteral("SELECT top 1 * FROM V_TA_Input_Ventas order by idMotivoVta asc"));
    EXPECT_EQ(SearchStatements::inputTemplate(QStringLiteral("V_TA_MotivoCpra")),
              QStringLiteral("SELECT top 1 * FROM V_TA_Input_compras order by idMotivoCpra asc"));
}

TEST(SearchStatementsTest, InsertForms) {
    // A fixed date makes the date literal in the purchase/sale term insert predictable.
    const QDate day(2026, 12, 12);
    // The description keeps its comma inside the quotes, so "Nuevo, usado" stays one value. The
    // padded code is inserted with its blanks.
    EXPECT_EQ(SearchStatements::insert(InsertForm::CodeAndDescription, columnsOf("TA_ESTADOS", "CODIGO", "DESCRIPCION"),
                                       QStringLiteral("   1"), QStringLiteral("Nuevo, usado"), QString(), day,
                                       BackendKind::SqlServer),
              QStringLiteral("INSERT INTO TA_ESTADOS(CODIGO,DESCRIPCION) VALUES ('   1','Nuevo, usado')"));
    // The purchase/sale form adds fixed values after code and description: days 1, 'VC' and 100.
    // It then adds the date in SQL Server form, '20261212'.
    EXPECT_EQ(SearchStatements::insert(
                  InsertForm::PurchaseSaleTerm, columnsOf("V_TA_Cpra_Vta", "IDCOND_CPRA_VTA", "DESCRIPCION"),
                  QStringLiteral("   2"), QStringLiteral("Contado"), QString(), day, BackendKind::SqlServer),
              QStringLiteral("INSERT INTO V_TA_Cpra_Vta(IDCOND_CPRA_VTA,DESCRIPCION,CantidadDias,HabilitadoPara,"
                             "DtoMaximo,FechaHora_Grabacion) VALUES ('   2','Contado',1,'VC',100,'20261212')"));
    // The maintenance form adds an account column. The account " 1.1.01 " is stored trimmed, while
    // the code "1" is inserted without padding.
    EXPECT_EQ(SearchStatements::insert(InsertForm::Maintenance,
                                       columnsOf("V_MA_MANTENIMIENTOS", "CODIGO", "DESCRIPCION"), QStringLiteral("1"),
                                       QStringLiteral("Filtro"), QStringLiteral(" 1.1.01 "), day,
                                       BackendKind::SqlServer),
              QStringLiteral("INSERT INTO V_MA_MANTENIMIENTOS(CODIGO,DESCRIPCION, CUENTA) VALUES "
                             "('1','Filtro','1.1.01')"));
    // The date of a purchase/sale term is read the same way whatever the server's language.
    EXPECT_EQ(SearchStatements::dateLiteral(day, BackendKind::SqlServer), QStringLiteral("20261212"));
    // Each backend has its own date form. MySQL gets the date with dashes, and SQLite gets the
    // same date with a midnight time appended.
    EXPECT_EQ(SearchStatements::dateLiteral(day, BackendKind::MySql), QStringLiteral("2026-12-12"));
    EXPECT_EQ(SearchStatements::dateLiteral(day, BackendKind::Sqlite), QStringLiteral("2026-12-12 00:00:00"));
}

TEST(SearchStatementsTest, InputRowsOfANewReason) {
    // The sales reason copies 29 columns from its template row. The test fills each value with its
    // own index as text, so each position can be found in the output.
    const QStringList sales = SearchStatements::inputCopiedColumns(QStringLiteral("V_TA_MotivoVta"));
    ASSERT_EQ(sales.size(), 29);
    QStringList values;
    for (int i = 0; i < sales.size(); ++i)
        values << QString::number(i);
    // The first copied value carries a quote to show that copied values are escaped as well.
    values[0] = QStringLiteral("it's");
    const QString batch = SearchStatements::inputRows(QStringLiteral("V_TA_MotivoVta"), QStringLiteral("   5"), values,
                                                      BackendKind::SqlServer);
    // Statements are joined by CR LF and the batch begins with one. Splitting therefore gives an
    // empty first part followed by 8 inserts.
    const QStringList statements = batch.split(QStringLiteral("\r\n"));
    ASSERT_EQ(statements.size(), 9);
    EXPECT_TRUE(statements[0].isEmpty()); // the batch starts with a line break
    // Each insert begins with the new reason code and a running number padded to four characters,
    // '   1' in the first insert, followed by the 29 copied values.
    QString expectedValues = QStringLiteral(" Values  ( '   5' ,'   1' ,'it''s'");
    for (int i = 1; i < values.size(); ++i)
        expectedValues += QStringLiteral(" ,'") + values[i] + u'\'';
    EXPECT_EQ(statements[1],
              QStringLiteral("INSERT INTO [dbo].[V_TA_Input_Ventas] ( [IdMotivoVta] , [CondIva] , [Repuestos] , "
                             "[Servicios] , [Otros] , [V_DFI_CTAVTA] , [V_DFI_IMPINT] , [V_DFI_PERCIB] , "
                             "[V_DFI_PERCIVA] , [V_DFI_PERCGAN] , [V_DFI_DESCUENTO] ,[C_CFI_CTACPRA] ,[C_CFI_IMPINT] "
                             ",[C_CFI_PERCIB] ,[C_CFI_PERCIVA] ,[C_CFI_PERCGAN] ,[C_CFI_DESCUENTO] ,[PG_DESCUENTO] "
                             ",[PG_RETGAN] ,[PG_RETIB] ,[PG_RETIVA] ,[PG_ANTICIPOS] ,[CB_DESCUENTO] ,[CB_RETGAN] "
                             ",[CB_RETIB] ,[CB_RETIVA] ,[CB_ANTICIPOS] ,[DFI_IVARI] ,[DFI_IVARNI] "
                             ",[COSTO_MERCADERIA] ,[V_DFI_IMPITC])") +
                  expectedValues + u')');
    // The running number goes from '   1' in the first insert to '   8' in the last.
    for (int n = 1; n <= 8; ++n)
        EXPECT_TRUE(statements[n].contains(QStringLiteral("( '   5' ,'   %1' ,").arg(n))) << n;

    const QStringList purchases = SearchStatements::inputCopiedColumns(QStringLiteral("V_TA_MotivoCpra"));
    // Purchases copy 30 columns and use another layout of blanks and the keyword spelled "vALUES",
    // so only parts of the first insert are checked. Passing the column names as values makes each
    // value show which column it fills, such as 'Repuestos'.
    ASSERT_EQ(purchases.size(), 30);
    const QString first = SearchStatements::inputRows(QStringLiteral("V_TA_MotivoCpra"), QStringLiteral("  12"),
                                                      purchases, BackendKind::SqlServer)
                              .split(QStringLiteral("\r\n"))
                              .at(1);
    EXPECT_TRUE(first.startsWith(QStringLiteral("INSERT INTO V_TA_Input_Compras                   ([IdMotivoCpra]  "
                                                ",[CondIva]  ,[Repuestos]  ,[Servicios]")))
        << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("  ,[CFI_IVARI1]  ,[CFI_IVARI2]) vALUES           (  '  12'  ,'   1'  "
                                              ",'Repuestos'")))
        << first.toStdString();
    EXPECT_TRUE(first.endsWith(QStringLiteral("  ,'CFI_IVARI2'  )"))) << first.toStdString();
}

TEST(SearchStatementsTest, AddableTablesAndTheirShownNames) {
    // find ignores the case of the table name. Each entry gives the width, the rights task and the
    // insert form of an addable table.
    ASSERT_TRUE(AddableTables::find(QStringLiteral("v_ma_mantenimientos")).has_value());
    EXPECT_EQ(AddableTables::find(QStringLiteral("V_MA_MANTENIMIENTOS"))->width, 25);
    EXPECT_EQ(AddableTables::find(QStringLiteral("V_TA_VENDEDORES"))->task, QStringLiteral("D010160"));
    EXPECT_EQ(AddableTables::find(QStringLiteral("V_TA_Cpra_Vta"))->form, InsertForm::PurchaseSaleTerm);
    EXPECT_EQ(AddableTables::find(QStringLiteral("TA_ESTADOS"))->task, QStringLiteral("D010301"));
    // Without columns in the search's map an add would write into another table's columns.
    EXPECT_FALSE(AddableTables::find(QStringLiteral("V_TA_STATUS")).has_value());
    EXPECT_FALSE(AddableTables::find(QStringLiteral("V_TA_TIPOACEITES")).has_value());
    EXPECT_FALSE(AddableTables::find(QStringLiteral("vt_clientes")).has_value());
    // In these three cases the shown name is the table name without its V_TA_, V_MA_ or TA_
    // prefix.
    EXPECT_EQ(AddableTables::shownName(QStringLiteral("V_TA_MotivoVta")), QStringLiteral("MotivoVta"));
    EXPECT_EQ(AddableTables::shownName(QStringLiteral("V_MA_MANTENIMIENTOS")), QStringLiteral("MANTENIMIENTOS"));
    EXPECT_EQ(AddableTables::shownName(QStringLiteral("TA_ESTADOS")), QStringLiteral("ESTADOS"));
}

TEST(SearchStatementsTest, PartsFollowTheTextBoxFromLeftToRight) {
    // For a control 4000 wide and 3780 high, the box is 3310 wide and the three buttons start at
    // 3320, 3530 and 3735. The list starts at top 305 and left 20. Its width of 3960 leaves 20 on
    // each side of 4000, and its height equals the height given.
    const ControlGeometry g = ControlGeometry::forSize(4000, 3780);
    EXPECT_EQ(g.boxWidth, 3310);
    EXPECT_EQ(g.okLeft, 3320);
    EXPECT_EQ(g.addLeft, 3530);
    EXPECT_EQ(g.clearLeft, 3735);
    EXPECT_EQ(g.listTop, 305);
    EXPECT_EQ(g.listLeft, 20);
    EXPECT_EQ(g.listWidth, 3960);
    EXPECT_EQ(g.listHeight, 3780);
}
