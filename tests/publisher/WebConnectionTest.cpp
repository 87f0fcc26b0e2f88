// Opening the web shop's database: the connection text, a refused login, a password that holds the
// text's separators, and a second opening.
#include "UploadFixture.h"

#include "platform/recordset/ConnectionText.h"
#include "platform/util/ErrorLog.h"
#include "publisher/EnviarCatalogoWeb.h"
#include "publisher/WebCommand.h"

using namespace Qt::StringLiterals;

namespace {

TEST(WebConnectionText, EveryValueStaysWholeAndThePortComesFromTheEnvironment) {
    struct Case {
        QString server, database, user, password;
    };
    const Case cases[] = {
        {u"shop.example.com"_s, u"tienda"_s, u"web"_s, u"secreto"_s},
        {u"127.0.0.1"_s, u"db;x=1"_s, u"u}ser"_s, u"a;b}c=d;OPTION=0;SERVER=evil"_s},
        {u" blancos "_s, u"{llaves}"_s, u"ñandú"_s, QString()},
    };
    for (const QString& port : {QString(), u"3310"_s, u"abc"_s, u"70000"_s}) {
        EnvGuard env("EM_TAVELIN_MYSQL_PORT", port.toUtf8());
        const int expectedPort = port == u"3310" ? 3310 : 3306;
        EXPECT_EQ(mysqlPort(), expectedPort) << port.toStdString();
        for (const Case& c : cases) {
            const QString text = mysqlConnectionText(c.server, c.database, c.user, c.password);
            std::vector<std::pair<QString, QString>> pairs;
            ASSERT_TRUE(ConnectionText::parse(text, pairs)) << text.toStdString();
            EXPECT_EQ(ConnectionText::value(pairs, {"DRIVER"}), u"MySQL ODBC 3.51 Driver"_s);
            EXPECT_EQ(ConnectionText::value(pairs, {"SERVER"}), c.server);
            EXPECT_EQ(ConnectionText::value(pairs, {"DATABASE"}), c.database);
            EXPECT_EQ(ConnectionText::value(pairs, {"UID"}), c.user);
            EXPECT_EQ(ConnectionText::value(pairs, {"PWD"}), c.password);
            EXPECT_EQ(ConnectionText::value(pairs, {"PORT"}), QString::number(expectedPort));
            EXPECT_EQ(ConnectionText::value(pairs, {"OPTION"}), u"3"_s);
            EXPECT_EQ(pairs.size(), 7u) << "no value adds a keyword";
        }
    }
}

class WebConnection : public UploadTest {
protected:
    QString errorLog() const { return readAll(path(QString::fromLatin1(errorlog::FileName))); }
};

TEST_F(WebConnection, ARefusedLoginShowsTheDriverTextAndTheRunSendsNothing) {
    const QString wrong = u"Zq9;mala}clave"_s;
    prompts().answer(mb::Retry).answer(mb::Abort);
    EXPECT_FALSE(AbrirConexionMySQL(m_server.host, m_database, m_server.user, wrong));
    ASSERT_EQ(prompts().records().size(), 2u) << "Retry opens again with the same values";
    for (const PromptRecord& r : prompts().records()) {
        EXPECT_TRUE(r.text.contains(u"Access denied"_s)) << r.text.toStdString();
        EXPECT_FALSE(r.text.contains(u"mala"_s));
    }
    EXPECT_NE(gCnnMySQL().state(), ado::StateOpen);

    QString list;
    EXPECT_EQ(EnviarCatalogoWeb(QString(), nullptr, QString(), 0, list), UploadOutcome::NotConnected);
    EXPECT_FALSE(errorLog().contains(u"mala"_s));

    // Ignore goes on: binding the command to the closed connection fails in its turn.
    prompts().answer(mb::Ignore).answer(mb::Abort);
    EXPECT_FALSE(AbrirConexionMySQL(m_server.host, m_database, m_server.user, wrong));
    ASSERT_EQ(prompts().records().size(), 4u);
    EXPECT_TRUE(prompts().records().back().text.contains(u"closed"_s));
}

TEST_F(WebConnection, APasswordHoldingSeparatorsOpensAndASecondOpeningReplacesTheFirst) {
    const QString user = u"web_%1"_s.arg(getpid());
    const QString password = u"a;b}c=d;OPTION=0"_s;
    ASSERT_EQ(m_server.adminSql(u"DROP USER IF EXISTS '%1'@'127.0.0.1'; CREATE USER '%1'@'127.0.0.1' IDENTIFIED BY "
                                "'%2'; GRANT ALL ON %3.* TO '%1'@'127.0.0.1';"_s.arg(user, password, m_database)),
              0);
    struct DropUser {
        MariaDbServer& s;
        QString user;
        ~DropUser() { s.adminSql(u"DROP USER IF EXISTS '%1'@'127.0.0.1'"_s.arg(user)); }
    } dropUser{m_server, user};

    ASSERT_TRUE(AbrirConexionMySQL(m_server.host, m_database, user, password));
    Recordset who = gCnnMySQL().execute(u"SELECT CURRENT_USER() AS u, CONNECTION_ID() AS id"_s);
    EXPECT_TRUE(who.value(u"u"_s).toString().startsWith(user + u'@'));
    const QString first = who.value(u"id"_s).toString();
    EXPECT_EQ(gCmdMySQL().activeConnection(), &gCnnMySQL());
    gCnnMySQL().execute(u"INSERT INTO rubros VALUES ('x', 'enviado antes')"_s);

    ConectarMySQL(m_server.host, m_database, user, password, QString());
    ASSERT_EQ(gCnnMySQL().state(), ado::StateOpen);
    Recordset now = gCnnMySQL().execute(u"SELECT CONNECTION_ID() AS id"_s);
    EXPECT_NE(now.value(u"id"_s).toString(), first);
    EXPECT_EQ(webRows(u"SELECT * FROM rubros"_s), std::vector<QString>{u"x|enviado antes"_s});
    Recordset gone = m_web.execute(u"SELECT COUNT(*) AS n FROM information_schema.PROCESSLIST WHERE ID = "_s + first);
    EXPECT_EQ(gone.value(u"n"_s).toInt32(), 0) << "the first connection was released";
    EXPECT_TRUE(prompts().records().empty());
}

} // namespace
