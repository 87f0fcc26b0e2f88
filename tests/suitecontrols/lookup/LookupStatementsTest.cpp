// The statements of the lookup dialogs: server searches, the lookup's table, the maintenance programs and
// the callers' conditions, as texts.
#include "TestSupport.h"

#include "suitecontrols/lookup/LookupStatements.h"
#include "suitecontrols/lookup/SqlClauses.h"

// A bare condition gets brackets with a blank on each side. One starting with "(" is returned as
// is, and so are a lone word and blank text. A leading WHERE in any case is upper-cased and only
// the rest is bracketed; a word merely starting with WHERE is no keyword.
TEST(LookupStatements, CallerConditionsAreFramed) {
    struct Case {
        const char* where;
        const char* framed;
    } cases[] = {
        {"A = 1", " (A = 1) "},
        {"(A = 1) OR (B = 2)", "(A = 1) OR (B = 2)"},
        {"A", "A"},
        {"", ""},
        {"  ", "  "},
        {"WHERE A = 1", " WHERE (A = 1) "},
        {" where (A = 1)", " WHERE (A = 1) "},
        {"WHEREAS = 1", " (WHEREAS = 1) "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(LookupStatements::wrapCondition(QString::fromUtf8(c.where)), QString::fromUtf8(c.framed));
    }
}

// The condition goes before the first top-level ORDER BY or GROUP BY. It is joined with " where"
// when the statement has no top-level WHERE, or with " and" otherwise, with an existing condition
// that uses OR put in brackets. Keywords inside sub-statements or string values are passed over.
TEST(LookupStatements, ListServerSearchAddsOneConditionBeforeTheTail) {
    struct Case {
        const char* name;
        const char* sql;
        const char* field;
        const char* box;
        // True puts % before the text; both modes end it with %, and blanks between words become
        // %. For example, "tor roj" becomes '%tor%roj%'.
        bool contains;
        // On MySql, one backslash becomes four: doubled for LIKE and doubled again for the string
        // literal. Quotes are doubled on both dialects.
        SqlDialect dialect;
        const char* result;
        // The box text shows * turned into %, with quotes and backslashes left unescaped.
        const char* boxText;
    } cases[] = {
        {"contains mode keeps the blank before the order",
         "SELECT Codigo, Descripcion FROM VT_MA_ARTICULOS WHERE SUSPENDIDO = 0 ORDER BY Codigo ", "Descripcion",
         "tor roj", true, SqlDialect::SqlServer,
         "SELECT Codigo, Descripcion FROM VT_MA_ARTICULOS WHERE SUSPENDIDO = 0  and Descripcion like '%tor%roj%' ORDER "
         "BY Codigo ",
         "tor roj"},
        {"begins-with mode turns * into %", "SELECT Codigo FROM T ", "Codigo", "a*b", false, SqlDialect::SqlServer,
         "SELECT Codigo FROM T  where Codigo like 'a%b%' ", "a%b"},
        {"a second search joins with and", "SELECT Codigo FROM T  where Codigo like 'a%' ", "Nombre", "x", false,
         SqlDialect::SqlServer, "SELECT Codigo FROM T  where Codigo like 'a%'  and Nombre like 'x%' ", "x"},
        {"a grouping tail takes the order along", "SELECT Rubro, COUNT(*) FROM T GROUP BY Rubro ORDER BY Rubro ",
         "Rubro", "a", false, SqlDialect::SqlServer,
         "SELECT Rubro, COUNT(*) FROM T  where Rubro like 'a%' GROUP BY Rubro ORDER BY Rubro ", "a"},
        {"article columns carry their table", "SELECT v_ma_articulos.Codigo FROM v_ma_articulos ", "Codigo", "1", false,
         SqlDialect::SqlServer,
         "SELECT v_ma_articulos.Codigo FROM v_ma_articulos  where v_ma_articulos.Codigo like '1%' ", "1"},
        {"quotes are doubled", "SELECT Nombre FROM T ", "Nombre", "O'Br", true, SqlDialect::SqlServer,
         "SELECT Nombre FROM T  where Nombre like '%O''Br%' ", "O'Br"},
        {"MySQL backslashes match themselves", "SELECT Nombre FROM T ", "Nombre", "a\\b'", false, SqlDialect::MySql,
         "SELECT Nombre FROM T  where Nombre like 'a\\\\\\\\b''%' ", "a\\b'"},
        {"a sub-statement's where is not the statement's",
         "SELECT Nombre FROM T WHERE Id IN (SELECT Id FROM U WHERE X = 1) ORDER BY Nombre", "Nombre", "a", false,
         SqlDialect::SqlServer,
         "SELECT Nombre FROM T WHERE Id IN (SELECT Id FROM U WHERE X = 1)  and Nombre like 'a%' ORDER BY Nombre", "a"},
        {"only a sub-statement has a where", "SELECT Nombre, (SELECT MAX(X) FROM U WHERE U.Id = T.Id) FROM T ",
         "Nombre", "a", false, SqlDialect::SqlServer,
         "SELECT Nombre, (SELECT MAX(X) FROM U WHERE U.Id = T.Id) FROM T  where Nombre like 'a%' ", "a"},
        {"a condition with OR is parenthesised", "SELECT Nombre FROM T WHERE A = 1 OR B = 2 ORDER BY Nombre", "Nombre",
         "a", false, SqlDialect::SqlServer,
         "SELECT Nombre FROM T WHERE (A = 1 OR B = 2)  and Nombre like 'a%' ORDER BY Nombre", "a"},
        {"words in values are no clauses", "SELECT Nombre FROM T WHERE Nota = 'x order by y' ", "Nombre", "a", false,
         SqlDialect::SqlServer, "SELECT Nombre FROM T WHERE Nota = 'x order by y'  and Nombre like 'a%' ", "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto s = LookupStatements::listServerSearch(QString::fromUtf8(c.sql), QString::fromUtf8(c.field),
                                                          QString::fromUtf8(c.box), c.contains, c.dialect);
        EXPECT_EQ(s.sql, QString::fromUtf8(c.result));
        EXPECT_EQ(s.boxText, QString::fromUtf8(c.boxText));
    }
}

// The search always targets the Descripcion column in contains mode, whatever columns the
// statement selects, and it ends with a blank.
TEST(LookupStatements, TreeServerSearchLooksForTheDescription) {
    struct Case {
        const char* sql;
        const char* text;
        SqlDialect dialect;
        const char* result;
    } cases[] = {
        {"SELECT Codigo, Nombre FROM T", "ab", SqlDialect::SqlServer,
         "SELECT Codigo, Nombre FROM T where Descripcion like '%ab%' "},
        {"SELECT Codigo, Nombre FROM T WHERE X = 1 ORDER BY Codigo", "O'B", SqlDialect::SqlServer,
         "SELECT Codigo, Nombre FROM T WHERE X = 1  and Descripcion like '%O''B%' ORDER BY Codigo"},
        {"SELECT Codigo, (SELECT 1 FROM U WHERE U.A = T.A) FROM T ORDER BY Codigo", "a\\", SqlDialect::MySql,
         "SELECT Codigo, (SELECT 1 FROM U WHERE U.A = T.A) FROM T  where Descripcion like '%a\\\\\\\\%' ORDER BY "
         "Codigo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(
            LookupStatements::treeServerSearch(QString::fromUtf8(c.sql), QString::fromUtf8(c.text), c.dialect).sql,
            QString::fromUtf8(c.result));
    }
}

// A table name is returned in the first two cases only. The lower-case "from" with two blanks and
// the bare table name both give empty text.
TEST(LookupStatements, TableOfTheStatement) {
    struct Case {
        const char* sql;
        const char* table;
    } cases[] = {
        {"SELECT Codigo, Nombre FROM V_MA_CLIENTES WHERE A = 1 ", "V_MA_CLIENTES"},
        {"SELECT Codigo, Nombre FROM V_MA_CLIENTES ", "V_MA_CLIENTES"},
        {"select x from  V_MA_CLIENTES ", ""},
        {"VT_CLIENTES ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(LookupStatements::tableOf(QString::fromUtf8(c.sql)), QString::fromUtf8(c.table));
    }
}

// Any V_TA_ table, and unknown tables, open the V_TA_TABLAS program with the table name unchanged
// as parameter. Clients and suppliers share one program and differ by "1" or "0". The name is
// matched after trimming and without case.
TEST(LookupStatements, MaintenanceProgramOfEachTable) {
    struct Case {
        const char* table;
        const char* entry;
        const char* parameter;
    } cases[] = {
        {"V_TA_RUBROS", "SHELL:V_TA_TABLAS", "V_TA_RUBROS"}, {"v_ta_unidad", "SHELL:V_TA_TABLAS", "v_ta_unidad"},
        {"VT_CLIENTES", "SHELL:V_MA_CLIENTES", "1"},         {"vt_proveedores ", "SHELL:V_MA_CLIENTES", "0"},
        {"V_TA_TECNICOS", "SHELL:V_TA_Tecnicos", ""},        {"V_TA_VENDEDORES", "SHELL:V_TA_VENDEDORES", ""},
        {"V_MA_ARTICULOS", "SHELL:V_MA_ARTICULOS", ""},      {"VT_MA_ARTICULOS", "SHELL:V_MA_ARTICULOS", ""},
        {"MA_OTRA", "SHELL:V_TA_TABLAS", "MA_OTRA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const auto m = LookupStatements::maintenanceProgram(QString::fromUtf8(c.table));
        EXPECT_EQ(m.entry, QString::fromUtf8(c.entry));
        EXPECT_EQ(m.parameter, QString::fromUtf8(c.parameter));
    }
}

// Appends " order by" plus the column when there is no ORDER BY. FechaHoraFinRomaneo gets " desc "
// as well, and a statement already ordered is left untouched.
TEST(LookupStatements, DateColumnsOrderTheStatementOnce) {
    EXPECT_EQ(LookupStatements::orderedByDate(QStringLiteral("SELECT * FROM T "), QStringLiteral("Fecha")),
              QStringLiteral("SELECT * FROM T  order by Fecha"));
    EXPECT_EQ(LookupStatements::orderedByDate(QStringLiteral("SELECT * FROM T"), QStringLiteral("FechaHoraFinRomaneo")),
              QStringLiteral("SELECT * FROM T order by FechaHoraFinRomaneo desc "));
    EXPECT_EQ(LookupStatements::orderedByDate(QStringLiteral("SELECT * FROM T ORDER BY A"), QStringLiteral("Fecha")),
              QStringLiteral("SELECT * FROM T ORDER BY A"));
}
