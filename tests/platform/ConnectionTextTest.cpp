// Connection texts the program builds, as each backend receives them.
#include "platform/recordset/ConnectionText.h"
#include "platform/util/ProgramFolder.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Each row gives a connection text and what translate makes of it: the backend, the ODBC text for
// the driver, the SQLite file, and the login timeout, which is -1 when the text sets none.
TEST(ConnectionText, TranslatesTheProgramsForms) {
    struct Case {
        const char* text;
        BackendKind kind;
        const char* odbc; // "" when not ODBC
        const char* sqlite;
        int timeout;
    } cases[] = {
        {"PROVIDER=SQLOLEDB;Server=erp01;Database =KORVEX;UId=KORVEX;Pwd=KORVEX;Connect Timeout=5;",
         BackendKind::SqlServer,
         "DRIVER=FreeTDS;SERVER=erp01;PORT=1433;DATABASE=KORVEX;UID=KORVEX;PWD=KORVEX;TDS_Version=7.4;ClientCharset="
         "UTF-8;",
         "", 5},
        {" provider = SQLOLEDB ; SERVER = erp01\\KORVEX ; database=Mi Base;uid=sa;pwd={a;b}}c} ",
         BackendKind::SqlServer,
         "DRIVER=FreeTDS;SERVER={erp01\\KORVEX};DATABASE={Mi "
         "Base};UID=sa;PWD={a;b}}c};TDS_Version=7.4;ClientCharset=UTF-8;",
         "", -1},
        {"PROVIDER=SQLOLEDB;Server=10.0.0.5,1499;Database =E;UId=u;Pwd={p;w}}};", BackendKind::SqlServer,
         "DRIVER=FreeTDS;SERVER=10.0.0.5;PORT=1499;DATABASE=E;UID=u;PWD={p;w}}};TDS_Version=7.4;ClientCharset=UTF-8;",
         "", -1},
        {"PROVIDER=SQLOLEDB;Server=host:1500;Database =E;UId=u;Pwd=p;", BackendKind::SqlServer,
         "DRIVER=FreeTDS;SERVER=host;PORT=1500;DATABASE=E;UID=u;PWD=p;TDS_Version=7.4;ClientCharset=UTF-8;", "", -1},
        {"PROVIDER=SQLOLEDB;Server=sqlite:/data/erp;Database =DEMO;UId=DEMO;Pwd=DEMO;Connect Timeout=5;",
         BackendKind::Sqlite, "", "/data/erp/DEMO.sqlite", 5},
        // ADO's long key names mean the same.
        {"Provider=SQLOLEDB;Data Source=erp02;Initial Catalog=KORVEX;User ID=ana;Password=x y;", BackendKind::SqlServer,
         "DRIVER=FreeTDS;SERVER=erp02;PORT=1433;DATABASE=KORVEX;UID=ana;PWD={x y};TDS_Version=7.4;ClientCharset=UTF-8;",
         "", -1},
        {"Provider=SQLOLEDB;Data Source=sqlite:/data/erp;Initial Catalog=DEMO;User ID=u;Password=p",
         BackendKind::Sqlite, "", "/data/erp/DEMO.sqlite", -1},
        {"PROVIDER=SQLOLEDB;Server=sqlite:/data/erp/;Database =KX_ESTADISTICAS;UId=x;Pwd=y;", BackendKind::Sqlite, "",
         "/data/erp/KX_ESTADISTICAS.sqlite", -1},
        {"Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=scott;Password=tiger;", BackendKind::Oracle,
         "DRIVER=Oracle;DBQ=ORCL;UID=scott;PWD=tiger;", "", -1},
        {"PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source =C:\\Datos\\base.sqlite;User Id=admin;Password=;",
         BackendKind::Sqlite, "", "C:/Datos/base.sqlite", -1},
        {"DRIVER={MySQL ODBC 3.51 Driver};SERVER=shop.example;PORT=3306;DATABASE=web;USER=cat;PASSWORD={x;y};OPTION=3;",
         BackendKind::MySql, "", "", -1},
    };
    for (const Case& c : cases) {
        ConnectionTarget t = ConnectionText::translate(QString::fromUtf8(c.text));
        EXPECT_EQ(t.kind, c.kind) << c.text;
        // The ODBC text is compared only where the row gives one, so the MySQL row checks just the
        // kind, the SQLite path and the timeout.
        if (*c.odbc) {
            EXPECT_EQ(t.odbcText, QString::fromUtf8(c.odbc)) << c.text;
        }
        EXPECT_EQ(t.sqlitePath, QString::fromUtf8(c.sqlite)) << c.text;
        EXPECT_EQ(t.loginTimeout, c.timeout) << c.text;
    }
}

TEST(ConnectionText, MySqlTextKeepsItsKeysAndAllowsBatches) {
    ConnectionTarget t = ConnectionText::translate(QStringLiteral(
        "DRIVER={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;PORT=3307;DATABASE=web;USER=cat;PASSWORD=p;w;OPTION=3;"));
    // "p;w" is no valid unquoted value: the ";" ends it, and "w" is a segment without "=".
    EXPECT_FALSE(t.error.isEmpty());
    // The braces make the ";" part of the password, which translate returns without the braces.
    t = ConnectionText::translate(QStringLiteral(
        "DRIVER={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;PORT=3307;DATABASE=web;USER=cat;PASSWORD={p;w};OPTION=3;"));
    EXPECT_TRUE(t.error.isEmpty());
    EXPECT_EQ(t.port, 3307);
    EXPECT_EQ(t.password, QStringLiteral("p;w"));
    // The keys come out reordered, with USER and PASSWORD renamed to UID and PWD at the end, and
    // OPTION becomes the given 3 plus 67108864.
    EXPECT_EQ(t.odbcText,
              QStringLiteral("DRIVER={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;DATABASE=web;OPTION=67108867;"
                             "PORT=3307;UID=cat;PWD={p;w};"));
    // The user and password arguments of open() replace the text's.
    t = ConnectionText::translate(QStringLiteral("DRIVER={MySQL ODBC 3.51 Driver};SERVER=h;USER=a;PASSWORD=b"),
                                  QStringLiteral("u2"), QStringLiteral("p2"));
    // With no OPTION in the text, only 67108864 is written, and with no PORT given none appears.
    EXPECT_EQ(t.odbcText, QStringLiteral("DRIVER={MySQL ODBC 3.51 Driver};SERVER=h;OPTION=67108864;UID=u2;PWD=p2;"));
}

TEST(ConnectionText, SqliteServerAloneIsTheProgramFolder) {
    // With "sqlite:" and no folder, the file is DEMO.sqlite in the program folder.
    ConnectionTarget t = ConnectionText::translate(QStringLiteral("PROVIDER=SQLOLEDB;Server=sqlite:;Database =DEMO;"));
    EXPECT_EQ(t.sqlitePath, paths::programFolder() + QStringLiteral("/DEMO.sqlite"));
    // The program folder is taken as it is named; only a folder the text gives is read with Windows separators.
    const EnvGuard home("EM_TAVELIN_HOME", "/srv/e\\x\\%y");
    // EnvGuard sets EM_TAVELIN_HOME for the rest of the test. Its backslashes and "%" reach the
    // path unchanged, while backslashes in a folder written in the text become slashes.
    t = ConnectionText::translate(QStringLiteral("PROVIDER=SQLOLEDB;Server=sqlite:;Database =DEMO;"));
    EXPECT_EQ(t.sqlitePath, QStringLiteral("/srv/e\\x\\%y/DEMO.sqlite"));
    t = ConnectionText::translate(QStringLiteral("PROVIDER=SQLOLEDB;Server=sqlite:\\data\\erp;Database =DEMO;"));
    EXPECT_EQ(t.sqlitePath, QStringLiteral("/data/erp/DEMO.sqlite"));
}

TEST(ConnectionText, BadTextsSayWhyWithoutThePassword) {
    // The texts are, in turn: empty, with an unterminated brace, with an unknown provider, without
    // keys, with a bad port, with an empty database, and without a provider. All carry the
    // password secret-1, which must never appear in the error.
    const char* bad[] = {
        "",
        "PROVIDER=SQLOLEDB;Server=x;Pwd={secret-1",
        "PROVIDER=Nonsense.Provider;Server=x;Pwd=secret-1",
        "just words with secret-1",
        "PROVIDER=SQLOLEDB;Server=x,notaport;Pwd=secret-1;",
        "PROVIDER=SQLOLEDB;Server=sqlite:/tmp;Database =;Pwd=secret-1;",
        "SERVER=x;Pwd=secret-1",
    };
    for (const char* text : bad) {
        ConnectionTarget t = ConnectionText::translate(QString::fromUtf8(text));
        EXPECT_FALSE(t.error.isEmpty()) << text;
        EXPECT_FALSE(t.error.contains(QStringLiteral("secret-1"))) << text;
    }
}

TEST(ConnectionText, MasksPasswordsForLogs) {
    // Read as the connection reads the text, so no part of a quoted password shows; a text it cannot
    // read is masked from the field where reading stopped.
    struct Case {
        const char* text;
        const char* masked;
    } cases[] = {
        {"Server=x;Pwd=abc;UId=u;PASSWORD={a;b}}};x=1", "Server=x;Pwd=****;UId=u;PASSWORD=****;x=1"},
        {"Server=x;Pwd=\"se;cret\";x=1", "Server=x;Pwd=****;x=1"},
        {"Server=x;Pwd='se;cret';x=1", "Server=x;Pwd=****;x=1"},
        {"Server=x; pwd = {se;cret} ;x=1", "Server=x; pwd = **** ;x=1"},
        {"PROVIDER=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=secret;", "PROVIDER=Microsoft.Jet.OLEDB.4.0;Jet "
                                                                                 "OLEDB:Database Password=****;"},
        {"DRIVER={MySQL ODBC 3.51 Driver};PASSWORD=se;cret;OPTION=3;",
         "DRIVER={MySQL ODBC 3.51 Driver};PASSWORD=****;****"},
        {"Server=x;Pwd={se;cret", "Server=x;Pwd=****"},
        {"Server=x;UId=u;", "Server=x;UId=u;"},
    };
    // The masked text must keep nothing of a password, checked through the "cret" that most
    // samples contain. "****" replaces the value while the key and its surrounding blanks stay.
    // For "PASSWORD=se;cret;" the unreadable "cret;" segment is masked too, giving
    // "PASSWORD=****;****".
    for (const Case& c : cases) {
        const QString masked = ConnectionText::maskPasswords(QString::fromUtf8(c.text));
        EXPECT_EQ(masked, QString::fromUtf8(c.masked)) << c.text;
        EXPECT_FALSE(masked.contains(u"cret")) << c.text;
    }
}

} // namespace
