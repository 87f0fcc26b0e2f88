// The T-SQL the program writes, as the SQLite backend rewrites it, and what SQLite makes of it.
#include "platform/recordset/TsqlToSqliteAndMySql.h"
#include "SqliteFixture.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"
#include "platform/recordset/sqlite/SqliteBackend.h"
#include "platform/util/Clock.h"
#include "platform/util/RuntimeError.h"

#include "TestSupport.h"
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Collapses runs of whitespace and trims both ends, so the expected texts need not match the exact
// spacing the rewriter leaves, such as the blank before each inserted ';'.
QString simplified(const QString& s) {
    return s.simplified();
}

// TOP n becomes LIMIT n at the end of its own SELECT, also inside subqueries and in each statement
// of a batch. with(nolock) and dbo. prefixes go, and brackets become double quotes with ]] read as
// ]. ISNULL and DATALENGTH are renamed and N'' loses its N. Text inside quotes and after -- is
// never touched.
TEST(TsqlToSqliteAndMySql, RewritesTheStatementForms) {
    // Each case pairs T-SQL with the expected SQLite text. Statement breaks (line ends, also a
    // lone carriage return) become ';', and transaction words become BEGIN, COMMIT or ROLLBACK.
    // Text columns without COLLATE get COLLATE SQLSERVER_CI. + turns into || only beside a string
    // literal or a text function. IF [NOT] EXISTS before a single-row INSERT ... VALUES becomes
    // INSERT ... SELECT ... WHERE.
    struct Case {
        const char* tsql;
        const char* sqlite;
    } cases[] = {
        {"SELECT TOP 1  * FROM V_TA_TPV with(nolock)  WHERE LTRIM(RTRIM(X)) ='a'",
         "SELECT * FROM V_TA_TPV WHERE LTRIM(RTRIM(X)) ='a' LIMIT 1"},
        {"SELECT DISTINCT TOP (5) a FROM dbo.T WITH (NOLOCK) WHERE x IN (SELECT TOP 1 y FROM u) ORDER BY a",
         "SELECT DISTINCT a FROM T WHERE x IN (SELECT y FROM u LIMIT 1) ORDER BY a LIMIT 5"},
        {"SELECT TOP 1 a FROM t; SELECT TOP 2 b FROM u", "SELECT a FROM t LIMIT 1; SELECT b FROM u LIMIT 2"},
        {"select isnull(a,0), ISNULL (b, ''), datalength(c) from [Mi Tabla]",
         "select IFNULL(a,0), IFNULL (b, ''), LENGTH(c) from \"Mi Tabla\""},
        // Dates are left for the backend, which knows the columns.
        {"select * from erp.dbo.t where n = N'año' and f >= '20240131 10:00:00'",
         "select * from t where n = 'año' and f >= '20240131 10:00:00'"},
        {"UPDATE dbo.T SET a = 'with(nolock) TOP 1 dbo.x [b] isnull(' -- top 1 dbo.y",
         "UPDATE T SET a = 'with(nolock) TOP 1 dbo.x [b] isnull(' -- top 1 dbo.y"},
        {"BEGIN TRANSACTION\r\nINSERT INTO t VALUES (1)\r\nCOMMIT TRANSACTION",
         "BEGIN ;INSERT INTO t VALUES (1) ;COMMIT"},
        {"begin trans; rollback transaction", "BEGIN; ROLLBACK"},
        // The program's own scripts end their lines with a carriage return alone.
        {"BEGIN TRANSACTION \r\r\rINSERT INTO t VALUES (1)\rUPDATE t SET a = 2\r",
         "BEGIN ;INSERT INTO t VALUES (1) ;UPDATE t SET a = 2"},
        {"INSERT INTO t (a)\nSELECT a FROM u\nUPDATE t\nSET a = 1\nDELETE FROM v",
         "INSERT INTO t (a) SELECT a FROM u ;UPDATE t SET a = 1 ;DELETE FROM v"},
        {"SET NOCOUNT ON; SELECT @@IDENTITY", "SELECT last_insert_rowid()"},
        {"select [a]]b] from t", "select \"a]b\" from t"},
        {"INSERT INTO [dbo].[T] ( [a] ) Values ( '1')", "INSERT INTO \"T\" ( \"a\" ) Values ( '1')"},
        {"CREATE TABLE T (A VARCHAR(10) NOT NULL, B nvarchar (MAX), C INT, D CHAR(2) COLLATE BINARY, E AS CAST(C AS "
         "VARCHAR(5)))",
         "CREATE TABLE T (A VARCHAR(10) COLLATE SQLSERVER_CI NOT NULL, B nvarchar (MAX) COLLATE SQLSERVER_CI, C INT, D "
         "CHAR(2) COLLATE BINARY, E AS CAST(C AS VARCHAR(5)))"},
        {"ALTER TABLE dbo.T ADD F varchar(3) Not Null", "ALTER TABLE T ADD F varchar(3) COLLATE SQLSERVER_CI Not Null"},
        {"SELECT RTRIM(a) + ' - ' + b, x + 1, LTRIM(c)+d, e + UPPER(f), (g) + h FROM t",
         "SELECT RTRIM(a) || ' - ' || b, x + 1, LTRIM(c)||d, e || UPPER(f), (g) + h FROM t"},
        {"IF NOT EXISTS(SELECT 1 FROM T WHERE CLAVE = 'K') INSERT INTO T (GRUPO, CLAVE) VALUES ('DATOS', 'K')",
         "INSERT INTO T (GRUPO, CLAVE) SELECT 'DATOS', 'K' WHERE NOT EXISTS(SELECT 1 FROM T WHERE CLAVE = 'K')"},
        {"if exists (select 1 from t) insert into u values (1, (2))\nUPDATE u SET a = 1",
         "insert into u SELECT 1, (2) WHERE exists (select 1 from t) ;UPDATE u SET a = 1"},
        // Other IF statements are not this form: SQLite refuses them as it did.
        {"IF NOT EXISTS(SELECT 1 FROM t) INSERT INTO u SELECT 1",
         "IF NOT EXISTS(SELECT 1 FROM t) INSERT INTO u SELECT 1"},
        {"IF 1 = 1 INSERT INTO u VALUES (1), (2)", "IF 1 = 1 INSERT INTO u VALUES (1), (2)"},
    };
    // The input is streamed on failure so a broken case can be told apart from the rest of the
    // table.
    for (const Case& c : cases)
        EXPECT_EQ(simplified(TsqlToSqliteAndMySql::toSqlite(QString::fromUtf8(c.tsql))), QString::fromUtf8(c.sqlite))
            << c.tsql;
}

// Compact literals such as '20240101 10:30' become '2024-01-01 10:30:00' only where they go into,
// or are compared with, a column the lookup marks as a date. Aliases, quoted names, column order
// in an INSERT without a list, and a literal on the left of a comparison are all resolved. Every
// other character must stay as it was.
TEST(TsqlToSqliteAndMySql, DatesTakeTheStoredFormOnlyWhereADateColumnTakesOrMeetsThem) {
    // Pedidos (Numero INT, Fecha DATETIME, Nota VARCHAR); Notas (Texto VARCHAR, Alta DATE).
    const SqliteColumns columnsOf = [](const QString& table) -> std::vector<SqliteColumn> {
        // Table names match case-blind, so "pedidos" and "Pedidos" get the same columns. The bool
        // marks a date column.
        if (table.compare(u"pedidos", Qt::CaseInsensitive) == 0)
            return {
                {QStringLiteral("Numero"), false}, {QStringLiteral("Fecha"), true}, {QStringLiteral("Nota"), false}};
        if (table.compare(u"Notas", Qt::CaseInsensitive) == 0)
            return {{QStringLiteral("Texto"), false}, {QStringLiteral("Alta"), true}};
        // No columns for any other table, so statements on it keep their literals, as the "Otra"
        // case checks.
        return {};
    };
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"INSERT INTO Pedidos (Numero, Fecha, Nota) VALUES (1, '20240101 10:30', '20240101 10:30'), (2, "
         "'20240102', 'x')",
         "INSERT INTO Pedidos (Numero, Fecha, Nota) VALUES (1, '2024-01-01 10:30:00', '20240101 10:30'), (2, "
         "'2024-01-02 00:00:00', 'x')"},
        {"INSERT INTO pedidos VALUES (1, '20240101 9:05:07.250', '20240101 10:30')",
         "INSERT INTO pedidos VALUES (1, '2024-01-01 09:05:07.250', '20240101 10:30')"},
        {"INSERT INTO Pedidos (Nota, Fecha) SELECT '20240101 10:30', '20240101 10:30' FROM Notas",
         "INSERT INTO Pedidos (Nota, Fecha) SELECT '20240101 10:30', '2024-01-01 10:30:00' FROM Notas"},
        {"UPDATE Pedidos SET Nota = '20240101 10:30', Fecha = '20240101 10:30' WHERE Fecha >= '20231231 23:59'",
         "UPDATE Pedidos SET Nota = '20240101 10:30', Fecha = '2024-01-01 10:30:00' WHERE Fecha >= '2023-12-31 "
         "23:59:00'"},
        {"SELECT * FROM Pedidos AS p WHERE p.Fecha NOT BETWEEN '20240101' AND '20240131 23:59:59' AND p.Nota IN "
         "('20240101 10:30') AND p.\"Fecha\" IN ('20240105', '20240106')",
         "SELECT * FROM Pedidos AS p WHERE p.Fecha NOT BETWEEN '2024-01-01 00:00:00' AND '2024-01-31 23:59:59' AND "
         "p.Nota IN ('20240101 10:30') AND p.\"Fecha\" IN ('2024-01-05 00:00:00', '2024-01-06 00:00:00')"},
        {"SELECT * FROM Pedidos WHERE '20240101 10:30' <= Fecha OR Nota <> '20240101 10:30' OR Fecha != '20240101'",
         "SELECT * FROM Pedidos WHERE '2024-01-01 10:30:00' <= Fecha OR Nota <> '20240101 10:30' OR Fecha != "
         "'2024-01-01 00:00:00'"},
        {"SELECT * FROM Pedidos p JOIN Notas n ON n.Texto = p.Nota WHERE n.Texto = '20240101 10:30' AND n.Alta = "
         "'20240101'",
         "SELECT * FROM Pedidos p JOIN Notas n ON n.Texto = p.Nota WHERE n.Texto = '20240101 10:30' AND n.Alta = "
         "'2024-01-01 00:00:00'"},
        // Neither an unknown table, a function's argument, nor a date that does not exist changes.
        {"SELECT * FROM Otra WHERE Fecha = '20240101 10:30'", "SELECT * FROM Otra WHERE Fecha = '20240101 10:30'"},
        {"SELECT UPPER('20240101 10:30'), Fecha FROM Pedidos", "SELECT UPPER('20240101 10:30'), Fecha FROM Pedidos"},
        {"UPDATE Pedidos SET Fecha = '20241399 10:30'", "UPDATE Pedidos SET Fecha = '20241399 10:30'"},
        {"UPDATE Pedidos SET Nota = 'x'; UPDATE Pedidos SET Fecha = '20240101'",
         "UPDATE Pedidos SET Nota = 'x'; UPDATE Pedidos SET Fecha = '2024-01-01 00:00:00'"},
    };
    // Compared exactly, without simplifying, because this step must change nothing but the date
    // literals.
    for (const Case& c : cases)
        EXPECT_EQ(TsqlToSqliteAndMySql::datesForDateColumns(QString::fromUtf8(c.in), columnsOf),
                  QString::fromUtf8(c.out))
            << c.in;
}

// The rewrite of k nested TOP 50 PERCENT levels must grow by about the same amount per level. With
// d = two - one, sixteen levels may cost at most one + 15·d plus 64 characters of slack. A rewrite
// whose text doubled with each level would break this bound long before sixteen.
TEST(TsqlToSqliteAndMySql, NestedSharesInPercentGrowTheTextByAFixedAmountPerLevel) {
    // Builds k opening SELECTs, one innermost ordered query, then k closing parentheses, each with
    // its own alias x0, x1 and so on.
    auto nested = [](int levels) {
        QString s;
        for (int i = 0; i < levels; ++i)
            s += QStringLiteral("SELECT TOP 50 PERCENT * FROM (");
        s += QStringLiteral("SELECT a FROM t ORDER BY a");
        for (int i = 0; i < levels; ++i)
            s += QStringLiteral(") x%1").arg(i);
        return s;
    };
    const qsizetype one = TsqlToSqliteAndMySql::toSqlite(nested(1)).size();
    const qsizetype two = TsqlToSqliteAndMySql::toSqlite(nested(2)).size();
    const qsizetype sixteen = TsqlToSqliteAndMySql::toSqlite(nested(16)).size();
    EXPECT_LE(sixteen, one + 15 * (two - one) + 64) << "each level copies the levels inside it";
}

// Each test gets a fresh temporary folder with a database made from plain T-SQL (dbo. prefix and a
// GO separator), a connection open on it, and ten rows. Codigo is the row number padded to four
// characters ("   1" … "  10"). Nombre ends in two blanks, Precio is i.25, and every Alta is
// 2024-01-05 08:30.
class SqliteDialectTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An invalid folder ends the test here, before anything tries to create a file in it.
        ASSERT_TRUE(m_dir.isValid());
        // Plain T-SQL: the text columns get SQL Server's comparison from the backend.
        SqliteFixture::create(m_dir.path(), QStringLiteral("ERP"),
                              QStringLiteral("CREATE TABLE dbo.Articulos (Codigo VARCHAR(10) PRIMARY KEY,\n"
                                             "Nombre VARCHAR(40), Precio MONEY, Alta DATETIME)\nGO\n"));
        m_cn.open(SqliteFixture::connectionText(m_dir.path(), QStringLiteral("ERP")));
        // rightJustified pads with leading blanks, so later lookups must write Codigo as '   3',
        // not '3'.
        for (int i = 1; i <= 10; ++i)
            m_cn.execute(QStringLiteral("INSERT INTO dbo.Articulos (Codigo, Nombre, Precio, Alta) VALUES "
                                        "('%1', 'Artículo %2  ', %3.25, '20240105 08:30:00')")
                             .arg(QString::number(i).rightJustified(4, u' '))
                             .arg(i)
                             .arg(i));
    }
    // Opens a recordset and returns its row count.
    long count(const QString& sql) {
        Recordset rs;
        rs.open(sql, m_cn);
        return rs.recordCount();
    }
    // Returns the first column of the first row.
    Variant first(const QString& sql) {
        Recordset rs;
        rs.open(sql, m_cn);
        return rs.fields()[0].value();
    }
    // Declared before m_cn so that members are destroyed in reverse order: the connection closes
    // before the folder and its file are removed.
    QTemporaryDir m_dir;
    Connection m_cn;
};

TEST_F(SqliteDialectTest, TopAndPercentLimitTheRows) {
    EXPECT_EQ(count(QStringLiteral("SELECT TOP 3 * FROM Articulos with(nolock) ORDER BY Codigo")), 3);
    // 25 % of 10 rows is 2.5, which becomes 3.
    EXPECT_EQ(count(QStringLiteral("SELECT TOP 25 PERCENT * FROM Articulos ORDER BY Codigo")), 3); // rounds up
    EXPECT_EQ(count(QStringLiteral("SELECT TOP 100 PERCENT Codigo FROM [Articulos]")), 10);
    // The highest price is 10.25, so the one row is the one coded "  10", with its leading blanks.
    EXPECT_EQ(first(QStringLiteral("SELECT TOP 1 Codigo FROM Articulos ORDER BY Precio DESC")),
              Variant(QStringLiteral("  10")));
}

// registerProcedure maps a name to SQL with ? placeholders, and callProcedure fills them from the
// arguments. The call uses a different letter case than the registration and still finds it.
TEST_F(SqliteDialectTest, RegisteredStatementsStandInForStoredProcedures) {
    SqliteBackend::registerProcedure(QStringLiteral("sp_test_Precio"),
                                     QStringLiteral("SELECT Nombre, Precio FROM Articulos WHERE Codigo = ?"));
    Recordset rs = m_cn.callProcedure(QStringLiteral("SP_TEST_PRECIO"), {Variant(QStringLiteral("   3"))});
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.value(QStringLiteral("Precio")).toDouble(), 3.25);
    // No row has code "  99", so the procedure returns an empty recordset rather than failing.
    EXPECT_TRUE(m_cn.callProcedure(QStringLiteral("sp_test_precio"), {Variant(QStringLiteral("  99"))}).eof());
    // An unregistered name must throw with the expected numbers and leave exactly one entry in the
    // connection's errors.
    try {
        m_cn.callProcedure(QStringLiteral("sp_ninguno"), {});
        FAIL() << "an unknown procedure ran";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), static_cast<int32_t>(0x80040E14u));
        ASSERT_EQ(m_cn.errors().count(), 1);
        EXPECT_EQ(m_cn.errors().item(0).nativeError, 2812);
    }
}

// Nombre is stored as "Artículo 3  ". Comparison ignores case, including the accented letter, and
// trailing blanks on either side, but not leading ones.
TEST_F(SqliteDialectTest, TextComparesLikeSqlServerIgnoringCaseAndTrailingBlanks) {
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Articulos WHERE Nombre = 'ARTÍCULO 3'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Articulos WHERE Nombre = 'artículo 3   '")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Articulos WHERE Codigo = '   3'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Articulos WHERE Codigo = '3'")), 0) << "leading blanks count";
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Articulos WHERE LTRIM(RTRIM(Codigo)) = '3'")), 1);
    // The primary key sees 'a' and 'A ' as one value, as SQL Server does.
    m_cn.execute(QStringLiteral("INSERT INTO Articulos (Codigo) VALUES ('x')"));
    try {
        m_cn.execute(QStringLiteral("INSERT INTO Articulos (Codigo) VALUES ('X ')"));
        ADD_FAILURE() << "duplicate key accepted";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), adoerr::Integrity);
        EXPECT_EQ(m_cn.errors().item(0).nativeError, adoerr::NativeDuplicateKey);
    }
}

TEST_F(SqliteDialectTest, SqlServerFunctionsAnswerAsThere) {
    {
        // The guard fixes the clock only inside this block, so getDate() returns exactly the time
        // it was set to.
        TestClockGuard clock(QDateTime(QDate(2025, 3, 9), QTime(17, 5, 1)));
        EXPECT_EQ(first(QStringLiteral("select  getDate() as fecha")),
                  Variant(QDateTime(QDate(2025, 3, 9), QTime(17, 5, 1))));
    }
    // "Artículo 1  " has twelve characters; LEN drops the two trailing blanks and gives 10.
    EXPECT_EQ(first(QStringLiteral("SELECT LEN(Nombre) FROM Articulos WHERE Codigo = '   1'")), Variant(10))
        << "LEN ignores trailing blanks";
    EXPECT_EQ(first(QStringLiteral("SELECT DATALENGTH('abc')")), Variant(3));
    EXPECT_EQ(first(QStringLiteral("SELECT ISNULL(NULL, 'x')")), Variant(QStringLiteral("x")));
    EXPECT_EQ(first(QStringLiteral("SELECT substring(ltrim(Codigo),1,1) FROM Articulos WHERE Codigo = '  10'")),
              Variant(QStringLiteral("1")));
    // The search is case-blind and starts at position 3, so it skips the 'b' at 2 and returns 4.
    EXPECT_EQ(first(QStringLiteral("SELECT CHARINDEX('B', 'abcb', 3)")), Variant(4));
    EXPECT_EQ(first(QStringLiteral("SELECT LEFT('abcdef', 2)")), Variant(QStringLiteral("ab")));
    EXPECT_EQ(first(QStringLiteral("SELECT RIGHT('abcdef', 2)")), Variant(QStringLiteral("ef")));
    // + between texts is concatenation here, and Nombre keeps its trailing blanks in the result.
    EXPECT_EQ(first(QStringLiteral("SELECT LTRIM(Codigo) + ' - ' + Nombre FROM Articulos WHERE Codigo = '   4'")),
              Variant(QStringLiteral("4 - Artículo 4  ")));
    EXPECT_EQ(first(QStringLiteral("SELECT YEAR(Alta) FROM Articulos WHERE Codigo = '   1'")), Variant(2024));
    // The compact literal meets the date column in its stored form, and the value comes back as a
    // date and time.
    EXPECT_EQ(first(QStringLiteral("SELECT Alta FROM Articulos WHERE Alta >= '20240105 08:30:00' AND Codigo = '   2'")),
              Variant(QDateTime(QDate(2024, 1, 5), QTime(8, 30))));
    // An aggregate has no declared type in SQLite: the money column's maximum comes back as a number.
    EXPECT_EQ(first(QStringLiteral("SELECT MAX(Precio) AS MAYOR FROM Articulos")).toDouble(), 10.25);
}

// The same literal goes into a text column and a date column. Only the date column turns it into a
// date. The text one keeps it, and it can still be found by an equal comparison.
TEST_F(SqliteDialectTest, TextShapedLikeADateStaysTextAndDatesMeetTheirColumns) {
    const QDateTime halfPastTen(QDate(2024, 1, 1), QTime(10, 30));
    m_cn.execute(QStringLiteral("INSERT INTO Articulos (Codigo, Nombre, Alta) VALUES ('F1', '20240101 10:30', "
                                "'20240101 10:30')"));
    EXPECT_EQ(first(QStringLiteral("SELECT Nombre FROM Articulos WHERE Codigo = 'F1'")),
              Variant(QStringLiteral("20240101 10:30")));
    EXPECT_EQ(first(QStringLiteral("SELECT Alta FROM Articulos WHERE Codigo = 'F1'")), Variant(halfPastTen));
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Articulos WHERE Nombre = '20240101 10:30'")), 1);
    // The alias and the BETWEEN bounds are both resolved against Alta, so the 10:30 row lies
    // inside the day.
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Articulos a WHERE a.Alta BETWEEN '20240101' AND '20240101 23:59'")),
              1);

    // The WHERE spells out the seconds and still matches the stored 10:30. Only Alta becomes a
    // date again.
    m_cn.execute(QStringLiteral("UPDATE Articulos SET Nombre = '20231231 23:59:59', Alta = '20231231 23:59:59' "
                                "WHERE Alta = '20240101 10:30:00'"));
    EXPECT_EQ(first(QStringLiteral("SELECT Nombre FROM Articulos WHERE Codigo = 'F1'")),
              Variant(QStringLiteral("20231231 23:59:59")));
    EXPECT_EQ(first(QStringLiteral("SELECT Alta FROM Articulos WHERE Codigo = 'F1'")),
              Variant(QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59))));

    // A table made earlier in the same batch is known to the statements after it.
    m_cn.execute(QStringLiteral("CREATE TABLE Entregas (Nota VARCHAR(20), Dia DATETIME)\r\n"
                                "INSERT INTO Entregas VALUES ('20240101 10:30', '20240101 10:30')"));
    EXPECT_EQ(first(QStringLiteral("SELECT Nota FROM Entregas")), Variant(QStringLiteral("20240101 10:30")));
    EXPECT_EQ(first(QStringLiteral("SELECT Dia FROM Entregas")), Variant(halfPastTen));
}

TEST_F(SqliteDialectTest, NestedSharesInPercentCountEachLevel) {
    // 10 rows, half of them, half of those (rounded up): 5, then 3, in the inner order.
    EXPECT_EQ(count(QStringLiteral("SELECT TOP 50 PERCENT * FROM (SELECT TOP 50 PERCENT Codigo, Precio FROM Articulos "
                                   "ORDER BY Precio DESC) x")),
              3);
    Recordset rs;
    rs.open(QStringLiteral("SELECT TOP 50 PERCENT * FROM (SELECT TOP 50 PERCENT Codigo, Precio FROM Articulos ORDER "
                           "BY Precio DESC) x"),
            m_cn);
    // The outer TOP takes the first of the inner rows, whose order (highest price first) survives,
    // so the first code is "  10".
    EXPECT_EQ(rs.fields()[0].value(), Variant(QStringLiteral("  10")));
    EXPECT_EQ(rs.fields()[1].value().type(), Variant::Type::Currency) << "the column keeps its type";
}

// The first batch is rolled back, so all ten rows remain. The second, with lines separated by \n
// and the short BEGIN TRAN, commits two deletes.
TEST_F(SqliteDialectTest, TransactionWordsAndLineSeparatedBatchesRun) {
    m_cn.execute(
        QStringLiteral("BEGIN TRANSACTION\r\nDELETE FROM Articulos WHERE Codigo = '   1'\r\n"
                       "UPDATE Articulos SET Nombre = 'cambiado'\r\nWHERE Codigo = '   2'\r\nROLLBACK TRANSACTION"));
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Articulos")), 10);
    long affected = 0;
    m_cn.execute(QStringLiteral("BEGIN TRAN\nDELETE FROM Articulos WHERE Codigo = '   1'\nDELETE FROM Articulos WHERE "
                                "Codigo = '   2'\nCOMMIT TRANSACTION"),
                 &affected);
    // affected adds up the rows of the whole batch: one per DELETE.
    EXPECT_EQ(affected, 2);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Articulos")), 8);
}

// The same text runs twice. The rewritten INSERT ... SELECT ... WHERE NOT EXISTS adds the row only
// the first time.
TEST_F(SqliteDialectTest, ARowAddedUnlessOneExistsIsAddedOnce) {
    const QString add = QStringLiteral("IF NOT EXISTS(SELECT 1 FROM Articulos WHERE Codigo = 'N1') INSERT INTO "
                                       "Articulos (Codigo, Nombre) VALUES ('N1', 'nuevo')");
    long affected = 0;
    m_cn.execute(add, &affected);
    EXPECT_EQ(affected, 1);
    m_cn.execute(add, &affected);
    EXPECT_EQ(affected, 0);
    // 'n1' finds 'N1' because comparison ignores case.
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Articulos WHERE Codigo = 'n1'")), 1);
}

// Opening a missing file throws Unspecified, with a description that names the file but carries no
// password part of the connection text. One error entry is recorded, the connection stays closed,
// and no file is created.
TEST(SqliteFiles, AMissingFileIsAnErrorAndNeverANewDatabase) {
    QTemporaryDir dir;
    Connection cn;
    const QString text = SqliteFixture::connectionText(dir.path(), QStringLiteral("NOEXISTE"));
    try {
        cn.open(text);
        ADD_FAILURE() << "opened a missing file";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), adoerr::Unspecified);
        EXPECT_TRUE(e.description().contains(QStringLiteral("NOEXISTE.sqlite"))) << e.description().toStdString();
        EXPECT_FALSE(e.description().contains(QStringLiteral("Pwd")));
    }
    EXPECT_EQ(cn.errors().count(), 1);
    EXPECT_EQ(cn.state(), ado::StateClosed);
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/NOEXISTE.sqlite")));

    // A file that is no database fails on open, not later.
    QFile junk(dir.path() + QStringLiteral("/JUNK.sqlite"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    // A file filled with non-database bytes fails at open, leaving the same connection closed.
    EXPECT_THROW(cn.open(SqliteFixture::connectionText(dir.path(), QStringLiteral("JUNK"))), RuntimeError);
    EXPECT_EQ(cn.state(), ado::StateClosed);
}

TEST(SqliteFiles, TheLocalFileProviderOpensTheFileItNames) {
    QTemporaryDir dir;
    const QString path =
        SqliteFixture::create(dir.path(), QStringLiteral("local"), QStringLiteral("CREATE TABLE t (a INT);"));
    Connection cn;
    // The PROVIDER= text names the file in Data Source, with a blank before the '='. It opens that
    // file on the SQLite backend.
    cn.open(QStringLiteral("PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source =%1;User Id=admin;Password=;").arg(path));
    EXPECT_EQ(cn.backendKind(), BackendKind::Sqlite);
    cn.execute(QStringLiteral("INSERT INTO t VALUES (1)"));
    EXPECT_EQ(cn.execute(QStringLiteral("SELECT COUNT(*) AS n FROM t"))["n"].value(), Variant(1));
}

} // namespace
