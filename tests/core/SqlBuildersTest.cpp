// The statement builders of the application core.
#include "TestSupport.h"

#include "core/SqlBuilders.h"
#include "db/DB_Dll.h"

namespace {

class SqlBuildersTest : public ::testing::Test {
protected:
    // As a member it is built before each test and destroyed after it. The tests change
    // process-wide state such as gListaCamposSQL and gDB().gConnString.
    ProcessStateGuard m_state;
};

} // namespace

TEST_F(SqlBuildersTest, InsertAndUpdateStatements) {
    QStringList statements{QStringLiteral("previa")};
    // The third argument decides the value's form. With ' the text is wrapped in apostrophes and
    // keeps its leading spaces, and null becomes Null. With @ the value is a number, so 12,5 comes
    // out as 12.5. With # it is passed as written. Passing true on a first field leaves no earlier
    // entry in the list.
    AgregaCampoSQL(QStringLiteral("Codigo"), QStringLiteral("  1"), QStringLiteral("'"), true);
    AgregaCampoSQL(QStringLiteral("Precio"), QStringLiteral("12,5"), QStringLiteral("@"), false);
    AgregaCampoSQL(QStringLiteral("Baja"), QStringLiteral("null"), QStringLiteral("'"), false);
    AgregaCampoSQL(QStringLiteral("Alta"), QStringLiteral("getdate()"), QStringLiteral("#"), false);
    QString none;
    // The fourth argument false builds an INSERT. The last argument true keeps the field list so
    // that the UPDATE below can reuse it.
    ArmaSentenciaSQL(gListaCamposSQL, statements, QStringLiteral("V_MA_ARTICULOS"), false, none, true);

    QString condition = QStringLiteral("Codigo = '  1'");
    // The condition gets " WHERE " put in front of it in place. Each statement is appended after
    // what the list already holds, followed by one empty entry.
    ArmaSentenciaSQL(gListaCamposSQL, statements, QStringLiteral("V_MA_ARTICULOS"), true, condition, false);
    EXPECT_EQ(condition, QStringLiteral(" WHERE Codigo = '  1'"));

    EXPECT_EQ(statements,
              (QStringList{QStringLiteral("previa"),
                           QStringLiteral("INSERT INTO V_MA_ARTICULOS (Codigo,Precio,Baja,Alta) VALUES ('  1',12.5,"
                                          "Null,getdate())"),
                           QString(),
                           QStringLiteral("UPDATE V_MA_ARTICULOS SET Codigo = '  1',Precio = 12.5,Baja = Null,Alta = "
                                          "getdate()  WHERE Codigo = '  1'"),
                           QString()}));
    // Without "keep list" the list is back to one empty entry.
    ASSERT_EQ(gListaCamposSQL.size(), 1u);
    EXPECT_TRUE(gListaCamposSQL[0].Campo.isEmpty());

    QString where = QStringLiteral("where x = 1");
    AgregaCampoSQL(QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("@"), true);
    // A condition that already starts with where is not prefixed again. The result is the sixth
    // entry, after previa, the INSERT, the first UPDATE and their two empty entries.
    ArmaSentenciaSQL(gListaCamposSQL, statements, QStringLiteral("T"), true, where, false);
    EXPECT_EQ(statements[5], QStringLiteral("UPDATE T SET a = 1 where x = 1"));
}

TEST_F(SqlBuildersTest, ApostrophesAreKeptAndDoubled) {
    // Each apostrophe is doubled before the value is wrapped, so the whole text stays one quoted
    // literal.
    AgregaCampoSQL(QStringLiteral("Nombre"), QStringLiteral("D'Angelo'); DROP TABLE T; --"), QStringLiteral("'"), true);
    ASSERT_EQ(gListaCamposSQL.size(), 1u);
    EXPECT_EQ(gListaCamposSQL[0].Valor, QStringLiteral("'D''Angelo''); DROP TABLE T; --'"));
}

TEST_F(SqlBuildersTest, ValuesClause) {
    QString statement = QStringLiteral("INSERT INTO T ");
    AgregaCampoSQL(QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("'"), true);
    AgregaCampoSQL(QStringLiteral("b"), QStringLiteral("2"), QStringLiteral("@"), false);
    // The column list and the VALUES clause are appended to the statement. The last argument
    // decides whether the field list is emptied afterwards.
    ArmaValuesSQL(statement, gListaCamposSQL, false);
    EXPECT_EQ(statement, QStringLiteral("INSERT INTO T (a,b) VALUES ('x',2)"));
    EXPECT_EQ(gListaCamposSQL.size(), 2u);
    QString again = QStringLiteral("INSERT INTO U ");
    ArmaValuesSQL(again, gListaCamposSQL, true);
    EXPECT_TRUE(gListaCamposSQL.empty());
}

TEST_F(SqlBuildersTest, AdaptaSQLOnOracleOnly) {
    const QString query = QStringLiteral("SELECT TOP 10 * FROM T WHERE a = 1");
    EXPECT_EQ(AdaptaSQL(query), query);
    EXPECT_EQ(AdaptaSQL(QStringLiteral("LEN")), QStringLiteral("LEN"));
    // Only the provider makes the connection an Oracle one. From here on, len becomes LENGTH and
    // TOP n over * turns into a ROWNUM condition at the end.
    gDB().gConnString = QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=ORCL;");
    EXPECT_EQ(AdaptaSQL(QStringLiteral("len")), QStringLiteral("LENGTH"));
    EXPECT_EQ(AdaptaSQL(QStringLiteral("SELECT * FROM T")), QStringLiteral("SELECT * FROM T"));
    EXPECT_EQ(AdaptaSQL(QStringLiteral("SELECT TOP 10 * FROM T")),
              QStringLiteral("SELECT  *  FROM T WHERE ROWNUM <=  10 "));
    EXPECT_EQ(AdaptaSQL(query), QStringLiteral("SELECT  *  FROM T WHERE a = 1 WHERE ROWNUM <=  10 "));
    // TOP is rewritten only when the select list is *. With named columns AdaptaSQL throws
    // RuntimeError.
    EXPECT_THROW(AdaptaSQL(QStringLiteral("SELECT TOP 10 a FROM T")), RuntimeError);
}

TEST_F(SqlBuildersTest, AdaptaSQLIgnoresOracleInOtherConnectionTexts) {
    // The word in a password, database, server or user name does not make a connection an Oracle one.
    const char* texts[] = {
        "Provider=SQLOLEDB.1;Data Source=srv;Initial Catalog=ERP;User ID=sa;Password=oracle123;",
        "Provider=SQLOLEDB.1;Data Source=oracle-host;Initial Catalog=ORACLE;User ID=oracle;Password=x;",
        "Provider=MSDASQL.1;Driver={MySQL ODBC 3.51 Driver};Server=127.0.0.1;Database=shop;Uid=u;Pwd=NotOracle;",
        "Provider=SQLOLEDB.1;Data Source=sqlite:/data/oracle;Initial Catalog=DEMO;",
    };
    const QString query = QStringLiteral("SELECT TOP 10 * FROM T WHERE a = 1");
    for (const char* text : texts) {
        gDB().gConnString = QString::fromLatin1(text);
        EXPECT_EQ(AdaptaSQL(query), query) << text;
        EXPECT_EQ(AdaptaSQL(QStringLiteral("len")), QStringLiteral("len")) << text;
    }
}
