// Per-user views and the Oracle dialect.
#include "TestSupport.h"

#include "db/DB_Dll.h"
#include "db/SessionVariables.h"
#include "platform/util/ProgramFolder.h"

namespace {

// One input statement and the exact text the rewrite must produce for it.
struct Rewrite {
    const char* in;
    const char* out;
};

class ViewsTest : public ::testing::Test {
protected:
    ProcessStateGuard m_state;
    DB_Dll db;
};

} // namespace

TEST_F(ViewsTest, AdministratorReadsTheRealTables) {
    // For an administrator, SS_TSinonimos only strips the @Admin_ marker, matching it in either
    // case, and leaves plain table names alone.
    db.gEsAdmin = true;
    EXPECT_EQ(db.SS_TSinonimos(QStringLiteral("SELECT * FROM @Admin_MA_CUENTAS WHERE x=1")),
              QStringLiteral("SELECT * FROM MA_CUENTAS WHERE x=1"));
    EXPECT_EQ(db.SS_TSinonimos(QStringLiteral("SELECT * FROM MA_CUENTAS m")),
              QStringLiteral("SELECT * FROM MA_CUENTAS m"));
    EXPECT_EQ(db.SS_TSinonimos(QStringLiteral("select * from @admin_v_ta_cajas ")),
              QStringLiteral("select * from v_ta_cajas "));
}

TEST_F(ViewsTest, NonAdministratorReadsTheViews) {
    // For a non-administrator, a listed name becomes its SS_ view only in certain surroundings,
    // and these differ per name: {MA_CUENTAS. is rewritten but {V_TA_CAJAS. is not. A name at the
    // very end or before a line break stays as is. AC_CUENTASDIARIO_CCOSTO maps to a view spelled
    // SS_AC_CUENTAS_DIARIO_CCOSTO.
    const Rewrite cases[] = {
        {"SELECT * FROM MA_CUENTAS WHERE x=1", "SELECT * FROM SS_MA_CUENTAS WHERE x=1"},
        {"select * from ma_cuentas m", "select * from SS_MA_CUENTAS m"},
        // Only whole names in the listed contexts.
        {"SELECT * FROM MA_CUENTAS", "SELECT * FROM MA_CUENTAS"},
        {"SELECT * FROM MA_CUENTAS\r\nWHERE 1=1", "SELECT * FROM MA_CUENTAS\r\nWHERE 1=1"},
        {"SELECT * FROM XMA_CUENTAS x", "SELECT * FROM XMA_CUENTAS x"},
        {"SELECT MA_CUENTAS.Codigo FROM (MA_CUENTAS a", "SELECT SS_MA_CUENTAS.Codigo FROM (SS_MA_CUENTAS a"},
        {"SELECT a.x,MA_CUENTAS.y FROM {MA_CUENTAS.z", "SELECT a.x,SS_MA_CUENTAS.y FROM {SS_MA_CUENTAS.z"},
        {"SELECT * FROM {V_TA_CAJAS.z", "SELECT * FROM {V_TA_CAJAS.z"},
        {"SELECT * FROM V_TA_DEPOSITO d JOIN (V_TA_FAMILIAS f",
         "SELECT * FROM SS_V_TA_DEPOSITO d JOIN (SS_V_TA_FAMILIAS f"},
        {"SELECT * FROM V_TA_CAJAS c", "SELECT * FROM SS_V_TA_CAJAS c"},
        {"SELECT * FROM AC_CUENTASDIARIO a, AC_CUENTASDIARIO_CCOSTO b",
         "SELECT * FROM SS_AC_CUENTASDIARIO a, SS_AC_CUENTAS_DIARIO_CCOSTO b"},
        {"SELECT * FROM AC_CUENTASDIARIO_CCOSTO b", "SELECT * FROM SS_AC_CUENTAS_DIARIO_CCOSTO b"},
        // The marker asks for the real table, also where the statement named the view.
        {"SELECT * FROM @Admin_MA_CUENTAS m", "SELECT * FROM MA_CUENTAS m"},
        {"SELECT * FROM SS_MA_CUENTAS m JOIN @admin_V_TA_CAJAS c", "SELECT * FROM MA_CUENTAS m JOIN V_TA_CAJAS c"},
        // Confidentiality off: statements about MV_ASIENTOS keep every real table.
        {"SELECT * FROM MV_ASIENTOS a JOIN MA_CUENTAS m", "SELECT * FROM MV_ASIENTOS a JOIN MA_CUENTAS m"},
    };
    for (const Rewrite& c : cases)
        EXPECT_EQ(db.SS_TSinonimos(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST_F(ViewsTest, ConfidentialityAndSiblingPrograms) {
    // With gConfidencialidad on, the same MV_ASIENTOS statement that the default case leaves alone
    // has both of its tables rewritten to views.
    gConfidencialidad = true;
    EXPECT_EQ(db.SS_TSinonimos(QStringLiteral("SELECT * FROM MV_ASIENTOS a JOIN MA_CUENTAS m")),
              QStringLiteral("SELECT * FROM SS_MV_ASIENTOS a JOIN SS_MA_CUENTAS m"));
    // Listing this program's own upper-cased executable name exempts it from the V_TA_DEPOSITO
    // view. Listing some other program does not exempt this one, so V_TA_FAMILIAS is still
    // rewritten.
    DB_Dll::programsWithoutDepositoView() << paths::executableName().toUpper();
    DB_Dll::programsWithoutFamiliasView() << QStringLiteral("OtroPrograma");
    EXPECT_EQ(db.SS_TSinonimos(QStringLiteral("SELECT * FROM V_TA_DEPOSITO d, V_TA_FAMILIAS f ")),
              QStringLiteral("SELECT * FROM V_TA_DEPOSITO d, SS_V_TA_FAMILIAS f "));
}

TEST(OracleDialect, OtherConnectionsUnchanged) {
    DB_Dll db;
    // A connection string without the Oracle provider leaves every statement untouched, even ones
    // with LEN, TOP, ISNULL, brackets and date literals.
    db.gConnString = QStringLiteral("PROVIDER=SQLOLEDB;Server=srv;");
    for (const char* s : {"LEN", "SELECT TOP 10 * FROM T WHERE F = '31/12/2024'", "x ISNULL(a,0) [b]"})
        EXPECT_EQ(db.ORACLE_Dicc(QString::fromUtf8(s)), QString::fromUtf8(s));
}

// Expected texts keep the exact spacing the rewrite leaves. TOP n is dropped and ROWNUM <= n is
// added, either ANDed onto an existing WHERE or as a new WHERE, in both cases ahead of ORDER BY or
// GROUP BY.
TEST(OracleDialect, Rewrites) {
    DB_Dll db;
    // Only the provider differs from the unchanged case above, so it is what switches the dialect
    // rewrite on.
    db.gConnString = QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=u;Password=p;");
    // A dd/mm/yyyy literal is wrapped in TO_DATE, and a yyyy-mm-dd literal is reordered into
    // dd/mm/yyyy first. An eight-digit string and text with a doubled quote stay as they are. A
    // comparison with '' becomes IS NULL only after WHERE. CONVERT to NVARCHAR with style 103
    // becomes TO_CHAR with DD/MM/YYYY, while ROUND(x,103) is left alone.
    const Rewrite cases[] = {
        {"LEN", "LENGTH"},
        {"len", "LENGTH"},
        {"Articulos", "Articulos"},
        {"SELECT TOP 10 Codigo, Nombre FROM Articulos WHERE Activo = 1 ORDER BY Nombre",
         "SELECT  Codigo, Nombre FROM Articulos WHERE Activo = 1    AND ROWNUM <= 10  ORDER BY Nombre"},
        {"SELECT TOP 5 Rubro, COUNT(*) FROM Articulos GROUP BY Rubro",
         "SELECT  Rubro, COUNT(*) FROM Articulos    WHERE ROWNUM <= 5  GROUP BY Rubro "},
        {"SELECT Codigo FROM T WHERE LEN(Nombre) > 3 AND LEN  (x) = 1",
         "SELECT Codigo FROM T WHERE LENGTH(Nombre) > 3 AND LENGTH(x) = 1"},
        {"SELECT [Codigo] FROM [Mi Tabla]", "SELECT \"Codigo\" FROM \"Mi Tabla\""},
        {"SELECT * FROM T WHERE Fecha >= '31/12/2024' AND Alta < '31/12/2024'",
         "SELECT * FROM T WHERE Fecha >= TO_DATE('31/12/2024','DD/MM/YYYY') AND Alta < "
         "TO_DATE('31/12/2024','DD/MM/YYYY')"},
        {"SELECT * FROM T WHERE Fecha = '2024-01-05'",
         "SELECT * FROM T WHERE Fecha = TO_DATE('05/01/2024','DD/MM/YYYY')"},
        {"SELECT * FROM T WHERE Fecha = TO_DATE('31/12/2024','DD/MM/YYYY')",
         "SELECT * FROM T WHERE Fecha = TO_DATE('31/12/2024','DD/MM/YYYY')"},
        {"SELECT * FROM T WHERE Codigo = '20241231' AND Nombre = 'O''Brien'",
         "SELECT * FROM T WHERE Codigo = '20241231' AND Nombre = 'O''Brien'"},
        {"SELECT Charindex('a',x) FROM T", "SELECT InStr('a',x) FROM T"},
        {"SELECT CONVERT(NVARCHAR,Fecha,103), CONVERT(INT,Codigo) FROM T",
         "SELECT TO_CHAR(Fecha,'DD/MM/YYYY'), TO_NUMBER(Codigo) FROM T"},
        {"SELECT TO_CHAR(ROUND(x,103)) FROM T", "SELECT TO_CHAR(ROUND(x,103)) FROM T"},
        {"SELECT a = '' FROM T WHERE Nombre = '' OR Alias=''",
         "SELECT a = '' FROM T WHERE Nombre  IS NULL  OR Alias IS NULL "},
        {"SELECT SUBSTRING(Nombre,1,3), ISNULL(Precio,0) FROM T", "SELECT SUBSTR(Nombre,1,3), NVL(Precio,0) FROM T"},
    };
    // A RuntimeError from one case is reported as that case's failure, and the loop goes on to the
    // next case.
    for (const Rewrite& c : cases) {
        try {
            EXPECT_EQ(db.ORACLE_Dicc(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
        } catch (const RuntimeError& e) {
            ADD_FAILURE() << c.in << ": " << e.what();
        }
    }
}

TEST(OracleDialect, UnmatchedQuoteIsAnInvalidArgument) {
    DB_Dll db;
    db.gConnString = QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=ORCL;");
    try {
        // A quote with no closing partner raises InvalidProcedureCall instead of returning a
        // rewrite.
        db.ORACLE_Dicc(QStringLiteral("SELECT * FROM T WHERE Nombre = 'abc"));
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), errnum::InvalidProcedureCall);
    }
}
