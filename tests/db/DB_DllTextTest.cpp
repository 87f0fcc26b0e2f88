// Connection texts, value quoting, type codes and name helpers of DB_Dll.
#include "TestSupport.h"

#include "MariaDbFixture.h"
#include "db/DB_Dll.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/ConnectionText.h"
#include "platform/recordset/Recordset.h"

#include <QLocale>
#include <QProcess>

#include <unistd.h>

namespace {
// A single quote is the kind that SQLValue quotes as text, and it is what ADOComilla returns for
// date and text type codes.
const QString Q = QStringLiteral("'");

// The MariaDB driver's library, as odbcinst.ini names it.
QString mariaDbDriverLibrary() {
    QProcess p;
    p.start(QStringLiteral("odbcinst"), {QStringLiteral("-q"), QStringLiteral("-d"), QStringLiteral("-n"),
                                         QStringLiteral("MySQL ODBC 3.51 Driver")});
    p.waitForFinished(10000);
    for (const QString& line : QString::fromLocal8Bit(p.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith(QStringLiteral("Driver="), Qt::CaseInsensitive))
            return line.mid(7).trimmed();
    return QString();
}
} // namespace

// Any server gets the SQLOLEDB form with "Database =" and Connect Timeout=5, and gExtended is
// added at the end; a server ending in '#' gets the Oracle form. A value holding ';' or starting
// with '{' is wrapped in braces with each '}' doubled: "{x}" becomes "{{x}}}".
TEST(DbConnectionText, BuiltFromTheParameters) {
    struct Case {
        const char *server, *db, *user, *pwd, *extended, *expected;
    } cases[] = {
        {"SRV\\KORVEX", "DEMO", "DEMO", "DEMO", "",
         "PROVIDER=SQLOLEDB;Server=SRV\\KORVEX;Database =DEMO;UId=DEMO;Pwd=DEMO;Connect Timeout=5;"},
        {"srv", "ERP", "sa", "x", "Application Name=EM;",
         "PROVIDER=SQLOLEDB;Server=srv;Database =ERP;UId=sa;Pwd=x;Connect Timeout=5;Application Name=EM;"},
        {"sqlite:/data/erp", "DEMO", "DEMO", "DEMO", "",
         "PROVIDER=SQLOLEDB;Server=sqlite:/data/erp;Database =DEMO;UId=DEMO;Pwd=DEMO;Connect Timeout=5;"},
        // Oracle: the server name never reaches the text, nor does the time-out or gExtended.
        {"ORASRV#", "ORCL", "scott", "tiger", "X=1;",
         "Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=scott;Password=tiger;"},
        // A value holding ";" stays one value.
        {"srv", "ERP", "sa", "a;Server=evil", "",
         "PROVIDER=SQLOLEDB;Server=srv;Database =ERP;UId=sa;Pwd={a;Server=evil};Connect Timeout=5;"},
        {"srv", "ERP", "sa", "{x}", "",
         "PROVIDER=SQLOLEDB;Server=srv;Database =ERP;UId=sa;Pwd={{x}}};Connect Timeout=5;"},
    };
    for (const Case& c : cases) {
        DB_Dll db;
        db.gProveedor = QStringLiteral("SomethingElse"); // the server text always names SQLOLEDB
        db.gServidor = QString::fromUtf8(c.server);
        db.gDBName = QString::fromUtf8(c.db);
        db.gUsuario = QString::fromUtf8(c.user);
        db.gUserPassWord = QString::fromUtf8(c.pwd);
        db.gExtended = QString::fromUtf8(c.extended);
        EXPECT_EQ(db.serverConnectionString(), QString::fromUtf8(c.expected)) << c.server << " " << c.pwd;
    }
}

TEST(DbConnectionText, EveryValueReadsBackAsGiven) {
    // Blanks around a value are part of it, and a quote or brace after a blank starts no quoted value
    // that would swallow the fields after it.
    const char* values[] = {" secret ", "  ", " 'x", " {x", " \"x", "a'", "}", "x;y", "a=b", "tab\tend", "{x}", ""};
    // Each value is read back through three texts: the server text, the Oracle text ("srv#") and
    // the local file text.
    for (const char* raw : values) {
        const QString v = QString::fromUtf8(raw);
        DB_Dll db;
        db.gServidor = QStringLiteral("srv");
        db.gDBName = v;
        db.gUsuario = v;
        // The password is "p" plus the value, so it differs from user and database and a mix-up
        // between fields would show.
        db.gUserPassWord = QStringLiteral("p") + v;
        ConnectionTarget t = ConnectionText::translate(db.serverConnectionString());
        EXPECT_TRUE(t.error.isEmpty()) << raw << ": " << t.error.toStdString();
        EXPECT_EQ(t.server, QStringLiteral("srv")) << raw;
        EXPECT_EQ(t.database, v) << raw;
        EXPECT_EQ(t.user, v) << raw;
        EXPECT_EQ(t.password, QStringLiteral("p") + v) << raw;

        db.gServidor = QStringLiteral("srv#");
        t = ConnectionText::translate(db.serverConnectionString());
        EXPECT_EQ(t.kind, BackendKind::Oracle) << raw;
        EXPECT_EQ(t.database, v) << raw;
        EXPECT_EQ(t.user, v) << raw;
        EXPECT_EQ(t.password, QStringLiteral("p") + v) << raw;

        // With the Jet provider, localConnectionString puts gDBName in as a file path, which
        // translate() reads back as sqlitePath.
        db.gProveedor = db.pJETOLEDB40();
        db.gDBName = QStringLiteral("/data/") + v;
        t = ConnectionText::translate(db.localConnectionString(QStringLiteral("User ID"), QStringLiteral("Password")));
        EXPECT_EQ(t.sqlitePath, QStringLiteral("/data/") + v) << raw;
        EXPECT_EQ(t.user, v) << raw;
        EXPECT_EQ(t.password, QStringLiteral("p") + v) << raw;
    }
}

TEST(DbConnectionText, LocalFile) {
    DB_Dll db;
    db.gProveedor = db.pJETOLEDB40();
    db.gDBName = QStringLiteral("/data/local.sqlite");
    db.gUsuario = QStringLiteral("admin");
    db.gUserPassWord = QString();
    db.gExtended = QStringLiteral("Mode=Share Deny None;");
    // An empty password still gives "Password=;", and gExtended is added after it.
    EXPECT_EQ(db.localConnectionString(QStringLiteral("User ID"), QStringLiteral("Password")),
              QStringLiteral("PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source =/data/local.sqlite;User ID=admin;"
                             "Password=;Mode=Share Deny None;"));
}

TEST(DbConnectionText, DialectIsTheProvidersOrDriversNeverAWordOfTheText) {
    // Names of databases, users and passwords are data: "oracle" or "mysql" in them changes nothing.
    struct Case {
        const char* text;
        SqlDialect dialect;
    } cases[] = {
        {"", SqlDialect::SqlServer},
        {"Provider=OraOLEDB.Oracle.1;Data Source=X;", SqlDialect::Oracle},
        {"Provider=OraOLEDB.Oracle.1;Data Source=mysql;User Id=mysql;Password=mysql;", SqlDialect::Oracle},
        {"DRIVER={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;", SqlDialect::MySql},
        {"DRIVER={MariaDB Unicode};SERVER=127.0.0.1;DATABASE=shop;USER=web;PASSWORD=x;", SqlDialect::MySql},
        {"DRIVER={MySQL ODBC 3.51 Driver};SERVER=h;DATABASE=oracle_shop;USER=oracle;PASSWORD=Oracle1;",
         SqlDialect::MySql},
        {"PROVIDER=SQLOLEDB;Server=srv;Database =ERP;UId=sa;Pwd=mysql;Connect Timeout=5;", SqlDialect::SqlServer},
        {"PROVIDER=SQLOLEDB;Server=oracle01;Database =ORACLE;UId=MySQL;Pwd=oracle;", SqlDialect::SqlServer},
        {"PROVIDER=SQLOLEDB;Server=sqlite:/data/mysql;Database =DEMO;UId=DEMO;Pwd=DEMO;", SqlDialect::SqlServer},
    };
    // A path with backslashes and a quote: MySQL doubles both the backslashes and the quote, the
    // other dialects only the quote.
    const Variant path(QStringLiteral("C:\\img\\a'b"));
    const QString statement = QStringLiteral("SELECT ISNULL(a, 0) FROM T");
    for (const Case& c : cases) {
        DB_Dll db;
        db.gConnString = QString::fromUtf8(c.text);
        EXPECT_EQ(db.connectionDialect(), c.dialect) << c.text;
        EXPECT_EQ(db.SQLValue(path), c.dialect == SqlDialect::MySql ? QStringLiteral("'C:\\\\img\\\\a''b'")
                                                                    : QStringLiteral("'C:\\img\\a''b'"))
            << c.text;
        // ORACLE_Dicc changes this ISNULL statement only when the dialect is Oracle.
        EXPECT_EQ(db.ORACLE_Dicc(statement) != statement, c.dialect == SqlDialect::Oracle) << c.text;
    }
}

TEST(DbSqlValue, HostileTextStaysDataOnMariaDb) {
    MariaDbServer server;
    REQUIRE_MARIADB(server);
    // The same server through the driver's usual names and through a driver the text does not name:
    // a connection knows what it speaks to whatever the text calls it.
    const QString byPath = QStringLiteral("DRIVER={") + mariaDbDriverLibrary() + u'}';
    const QString drivers[] = {QStringLiteral("DRIVER={MySQL ODBC 3.51 Driver}"),
                               QStringLiteral("DRIVER={MariaDB Unicode}"), byPath};
    const QString table = QStringLiteral("quoting_") + QString::number(getpid());
    // The value holds a backslash-quote, a statement end and a comment; reading it back unchanged
    // shows SQLValue kept it inside the literal.
    const QString hostile = QStringLiteral("\\'); DROP TABLE ") + table + QStringLiteral("; -- ");
    for (const QString& driver : drivers) {
        QString text = server.connectionText();
        // Only the driver part of the server's text is swapped for each pass.
        text.replace(QStringLiteral("DRIVER={MySQL ODBC 3.51 Driver}"), driver);
        DB_Dll db;
        db.OpenServerADODB(false, ado::UseClient, text, false, false);
        ASSERT_TRUE(db.gOpenFlag) << driver.toStdString();
        db.gCnn().execute(QStringLiteral("DROP TABLE IF EXISTS ") + table);
        db.gCnn().execute(QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" (v VARCHAR(200))"));
        db.gCnn().execute(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (v) VALUES (") +
                          db.SQLValue(Variant(hostile)) + u')');
        Recordset rs = db.gCnn().execute(QStringLiteral("SELECT v FROM ") + table);
        ASSERT_EQ(rs.recordCount(), 1) << driver.toStdString();
        EXPECT_EQ(rs.value(QStringLiteral("v")).toString(), hostile) << driver.toStdString();
        db.gCnn().execute(QStringLiteral("DROP TABLE ") + table);
        db.gCnn().close();
    }
}

// Kind "@" yields a number: null gives 0, "12,5" gives 12.5, "abc" gives 0, and "1; DROP TABLE X"
// keeps only the leading 1. Kind Q quotes the value, null gives NULL, and any other kind pastes
// the text as it is.
TEST(DbSqlValue, LiteralsByKind) {
    const QDateTime when(QDate(2024, 12, 31), QTime(10, 20, 30));
    struct Case {
        Variant value;
        QString kind;
        SqlDialect dialect;
        QString expected;
    } cases[] = {
        {Variant::null(), QStringLiteral("@"), SqlDialect::Default, QStringLiteral("0")},
        {Variant::null(), Q, SqlDialect::Default, QStringLiteral("NULL")},
        {Variant::null(), QString(), SqlDialect::Default, QStringLiteral("NULL")},
        {Variant(12.5), QStringLiteral("@"), SqlDialect::Default, QStringLiteral("12.5")},
        {Variant(3), QStringLiteral("@"), SqlDialect::Default, QStringLiteral("3")},
        {Variant(QStringLiteral("12,5")), QStringLiteral("@"), SqlDialect::Default, QStringLiteral("12.5")},
        {Variant(QStringLiteral("abc")), QStringLiteral("@"), SqlDialect::Default, QStringLiteral("0")},
        {Variant(QStringLiteral("1; DROP TABLE X")), QStringLiteral("@"), SqlDialect::Default, QStringLiteral("1")},
        {Variant(QString()), Q, SqlDialect::Default, QStringLiteral("''")},
        {Variant(QStringLiteral("Peña")), Q, SqlDialect::Default, QStringLiteral("'Peña'")},
        // A quote inside the text never ends the literal.
        {Variant(QStringLiteral("O'Brien")), Q, SqlDialect::Default, QStringLiteral("'O''Brien'")},
        {Variant(QStringLiteral("x' OR '1'='1")), Q, SqlDialect::SqlServer, QStringLiteral("'x'' OR ''1''=''1'")},
        // A backslash is an escape character only for MySQL.
        {Variant(QStringLiteral("C:\\img\\a'b")), Q, SqlDialect::SqlServer, QStringLiteral("'C:\\img\\a''b'")},
        {Variant(QStringLiteral("C:\\img\\a'b")), Q, SqlDialect::MySql, QStringLiteral("'C:\\\\img\\\\a''b'")},
        {Variant(QStringLiteral("a\\'; x")), Q, SqlDialect::MySql, QStringLiteral("'a\\\\''; x'")},
        {Variant(12.5), Q, SqlDialect::Default, QStringLiteral("'12.5'")},
        {Variant(when), Q, SqlDialect::SqlServer, QStringLiteral("'20241231 10:20:30'")},
        {Variant(when), Q, SqlDialect::MySql, QStringLiteral("'2024-12-31 10:20:30'")},
        // Any other kind pastes the text as it is.
        {Variant(QStringLiteral("getdate()")), QStringLiteral("#"), SqlDialect::Default, QStringLiteral("getdate()")},
        {Variant(7), QString(), SqlDialect::Default, QStringLiteral("7")},
    };
    const QLocale saved;
    // German formatting uses a decimal comma, so expecting "12.5" shows the output does not follow
    // the default locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); // a decimal comma must not leak in
    DB_Dll db;
    for (const Case& c : cases) {
        EXPECT_EQ(db.SQLValue(c.value, c.kind, c.dialect), c.expected) << c.value.toString().toStdString();
        // SQLValue2 must give the same result as SQLValue for every case.
        EXPECT_EQ(db.SQLValue2(c.value, c.kind, c.dialect), c.expected);
    }
    // The saved locale is put back so later tests are unaffected; EXPECT failures above do not
    // skip this line.
    QLocale::setDefault(saved);
}

// An empty gConnString leaves a backslash alone, a MySQL driver text doubles it, and an explicit
// dialect overrides the connection's.
TEST(DbSqlValue, DefaultDialectFollowsTheConnection) {
    DB_Dll db;
    const Variant v(QStringLiteral("a\\b"));
    EXPECT_EQ(db.SQLValue(v), QStringLiteral("'a\\b'"));
    db.gConnString = QStringLiteral("DRIVER={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;");
    EXPECT_EQ(db.SQLValue(v), QStringLiteral("'a\\\\b'"));
    EXPECT_EQ(db.SQLValue(v, Q, SqlDialect::SqlServer), QStringLiteral("'a\\b'"));
}

TEST(DbTypeCodes, Families) {
    DB_Dll db;
    // Every code from 0 to 210 is checked against its family; for example 6 is only currency, 11
    // only boolean, and 131 is numeric.
    for (int code = 0; code <= 210; ++code) {
        const Variant v(code);
        const bool date = code == 7 || code == 64 || (code >= 133 && code <= 135) || code == 137;
        const bool text = code == 8 || code == 129 || code == 130 || (code >= 200 && code <= 203);
        const bool number = (code >= 2 && code <= 5) || code == 14 || (code >= 16 && code <= 21) || code == 131;
        EXPECT_EQ(db.adodate(v), date) << code;
        EXPECT_EQ(db.ADOText(v), text) << code;
        EXPECT_EQ(db.ADONumeric(v), number) << code;
        EXPECT_EQ(db.ADOCurrency(v), code == 6) << code;
        EXPECT_EQ(db.ADOBoolean(v), code == 11) << code;
        EXPECT_EQ(db.ADOComilla(v), date || text ? Q : QString()) << code;
    }
    EXPECT_FALSE(db.adodate(Variant::null()));
    // A text such as "200" is read as the code 200, which is a text type.
    EXPECT_TRUE(db.ADOText(Variant(QStringLiteral("200"))));
}

TEST(DbNames, BracketsOwnersConnectsAndFiles) {
    DB_Dll db;
    // Brackets are added only to a name with a space that is not already bracketed.
    EXPECT_EQ(db.AddBrackets(QStringLiteral("Mi Tabla")), QStringLiteral("[Mi Tabla]"));
    EXPECT_EQ(db.AddBrackets(QStringLiteral("Tabla")), QStringLiteral("Tabla"));
    EXPECT_EQ(db.AddBrackets(QStringLiteral("[Mi Tabla]")), QStringLiteral("[Mi Tabla]"));
    EXPECT_EQ(db.StripBrackets(QStringLiteral("[Mi Tabla]")), QStringLiteral("Mi Tabla"));
    // The brackets come off as the first and last characters, so "[Mi Tabla" loses its final 'a'.
    EXPECT_EQ(db.StripBrackets(QStringLiteral("[Mi Tabla")), QStringLiteral("Mi Tabl"));
    EXPECT_EQ(db.StripBrackets(QStringLiteral("Tabla")), QStringLiteral("Tabla"));
    // Everything from " ->" on is removed.
    EXPECT_EQ(db.StripConnect(QStringLiteral("Tabla ->Conexion")), QStringLiteral("Tabla"));
    EXPECT_EQ(db.StripConnect(QStringLiteral("Tabla")), QStringLiteral("Tabla"));

    // StripOwner drops the part up to the first dot and writes the result back into its argument,
    // so "a.b.c" becomes "b.c".
    QString owner = QStringLiteral("dbo.Tabla");
    EXPECT_EQ(db.StripOwner(owner), QStringLiteral("Tabla"));
    EXPECT_EQ(owner, QStringLiteral("Tabla"));
    QString three = QStringLiteral("a.b.c");
    EXPECT_EQ(db.StripOwner(three), QStringLiteral("b.c"));

    // For a two-part name, index 0 gives the part before the dot and 1 the part after, and the
    // argument is left as it was; a three-part name has its first part stripped from the argument
    // too.
    QString name = QStringLiteral("dbo.Tabla");
    EXPECT_EQ(db.stSTF(name, 0), QStringLiteral("dbo"));
    EXPECT_EQ(db.stSTF(name, 1), QStringLiteral("Tabla"));
    EXPECT_EQ(name, QStringLiteral("dbo.Tabla"));
    QString plain = QStringLiteral("Tabla");
    EXPECT_EQ(db.stSTF(plain, 1), QStringLiteral("Tabla"));
    QString full = QStringLiteral("db.dbo.T");
    EXPECT_EQ(db.stSTF(full, 0), QStringLiteral("dbo.T"));
    EXPECT_EQ(full, QStringLiteral("dbo.T"));

    // The path is cut at the last '\' or '/'; with neither present the result is empty.
    EXPECT_EQ(db.StripFileName(QStringLiteral("C:\\Datos\\base.mdb")), QStringLiteral("C:\\Datos"));
    EXPECT_EQ(db.StripFileName(QStringLiteral("/data/erp/base.sqlite")), QStringLiteral("/data/erp"));
    EXPECT_EQ(db.StripFileName(QStringLiteral("\\\\srv\\share/x/base.mdb")), QStringLiteral("\\\\srv\\share/x"));
    EXPECT_EQ(db.StripFileName(QStringLiteral("base.mdb")), QString());
    EXPECT_EQ(db.StripFileName(QString()), QString());
}

TEST(DbNames, InvalidLengthsRaiseInvalidArgument) {
    DB_Dll db;
    // The leading '+' turns each captureless lambda into a plain function pointer, so one list can
    // hold both; each call must raise InvalidProcedureCall.
    for (auto call : {+[](DB_Dll& d) { d.StripConnect(QStringLiteral("->Conexion")); },
                      +[](DB_Dll& d) { d.StripBrackets(QStringLiteral("[")); }}) {
        try {
            call(db);
            FAIL() << "no error";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), errnum::InvalidProcedureCall);
        }
    }
    // "[]" is not an error: it gives an empty name.
    EXPECT_EQ(db.StripBrackets(QStringLiteral("[]")), QString());
}
