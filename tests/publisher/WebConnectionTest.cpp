// Opening the web shop's database: the connection text, failures told in plain words, a password that holds
// the text's separators, a second opening, a server without the statement time limit, one that stops
// answering, and a cancel while it is waited for.
#include "LoopbackPorts.h"
#include "MySqlProxy.h"
#include "TestDeadline.h"
#include "UploadFixture.h"

#include "platform/recordset/ConnectionText.h"
#include "platform/util/ErrorLog.h"
#include "platform/util/ProgramSettings.h"
#include "platform/util/WorkGuard.h"
#include "publisher/EnviarCatalogoWeb.h"
#include "publisher/WebCommand.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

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
        // The guard sets the port variable for this pass only. Only "3310" is taken; the empty,
        // non-numeric and out-of-range values fall back to 3306.
        EnvGuard env("EM_TAVELIN_MYSQL_PORT", port.toUtf8());
        const int expectedPort = port == u"3310" ? 3310 : 3306;
        EXPECT_EQ(mysqlPort(), expectedPort) << port.toStdString();
        for (const Case& c : cases) {
            // The values hold ";", "}", "=" and whole keywords. Parsing the text back must return
            // each value as given.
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
            EXPECT_EQ(ConnectionText::value(pairs, {"READ_TIMEOUT"}), u"60"_s);
            EXPECT_EQ(ConnectionText::value(pairs, {"WRITE_TIMEOUT"}), u"60"_s);
            EXPECT_EQ(pairs.size(), 9u) << "no value adds a keyword";
        }
    }
}

class WebConnection : public UploadTest {
protected:
    // Reads the error log in the test folder. The failure tests check that the driver's text is
    // there and not in the box.
    QString errorLog() const { return readAll(path(QString::fromLatin1(errorlog::FileName))); }
    /// Opens gCnnMySQL on `port` of 127.0.0.1 (a proxy in front of the test server).
    bool openThrough(int port) {
        // Points the open at the proxy's port for this call only; the guard restores the variable
        // afterwards.
        EnvGuard env("EM_TAVELIN_MYSQL_PORT", QByteArray::number(port));
        return AbrirConexionMySQL(m_server.host, m_database, m_server.user, m_server.password);
    }
    TestDeadline m_deadline{120s};
};

TEST_F(WebConnection, TheLinkTimeoutComesFromTheSettingsAndGoesToTheDriver) {
    // Empty, zero, negative and non-numeric settings give 60 seconds. Blanks around a number are
    // ignored, so " 12 " gives 12. The result goes to both READ_TIMEOUT and WRITE_TIMEOUT.
    const std::pair<QString, int> cases[] = {
        {QString(), 60}, {u"7"_s, 7}, {u" 12 "_s, 12}, {u"0"_s, 60}, {u"-3"_s, 60}, {u"abc"_s, 60},
    };
    for (const auto& [value, seconds] : cases) {
        ASSERT_TRUE(ProgramSettings::instance().setValue(QLatin1String(WebLinkTimeoutKey), value));
        EXPECT_EQ(webLinkTimeout(), seconds) << value.toStdString();
        std::vector<std::pair<QString, QString>> pairs;
        ASSERT_TRUE(ConnectionText::parse(mysqlConnectionText(u"h"_s, u"d"_s, u"u"_s, u"p"_s), pairs));
        EXPECT_EQ(ConnectionText::value(pairs, {"READ_TIMEOUT"}), QString::number(seconds));
        EXPECT_EQ(ConnectionText::value(pairs, {"WRITE_TIMEOUT"}), QString::number(seconds));
    }
}

TEST_F(WebConnection, AServerWithoutTheStatementTimeLimitIsStillPublishedTo) {
    // MySQL 5.7 and 8, and MariaDB before 10.1, have no max_statement_time; MariaDB has no
    // max_execution_time, so the server behind the proxy refuses that one itself.
    MySqlProxy proxy(m_server.port);
    // Any statement naming max_statement_time gets error 1193 from the proxy. The open must take
    // that refusal without a box and try the other variable.
    proxy.refuse("max_statement_time", 1193, "HY000", "Unknown system variable 'max_statement_time'");
    ASSERT_TRUE(openThrough(proxy.port()));
    EXPECT_TRUE(prompts().records().empty()) << "the limit is not worth a box";
    bool refused = false, mySqlsTried = false;
    // Scans what passed through the proxy. The refused variable must have been sent, and the other
    // one sent as 40000 milliseconds.
    for (const QByteArray& q : proxy.queries()) {
        refused = refused || q.contains("max_statement_time");
        mySqlsTried = mySqlsTried || q.contains("max_execution_time = 40000");
    }
    EXPECT_TRUE(refused) << "the proxy must have refused the variable for this test to mean anything";
    EXPECT_TRUE(mySqlsTried) << "MySQL's read limit, in milliseconds, is tried next";

    makeErp(1);
    QString list;
    // A whole upload of rubros over this connection must finish and copy every row of the ERP
    // view.
    EXPECT_EQ(EnviarCatalogoWeb(QString(), nullptr, u"rubros"_s, 0, list), UploadOutcome::Finished);
    EXPECT_EQ(webCount(u"rubros"_s), erpCount(u"SELECT COUNT(*) AS n FROM V_TA_RUBROS"_s));
    EXPECT_GT(webCount(u"rubros"_s), 0);
}

TEST_F(WebConnection, AServerThatAcceptsAndNeverAnswersFailsTheOpenInBoundedTime) {
    // A two-second link timeout lets READ_TIMEOUT and WRITE_TIMEOUT end the frozen wait well
    // inside the 30-second bound checked below.
    ASSERT_TRUE(ProgramSettings::instance().setValue(QLatin1String(WebLinkTimeoutKey), u"2"_s));
    MySqlProxy proxy(m_server.port);
    proxy.freezeNow();
    // The one box the failed open shows is answered Abort, so the open is not tried again.
    prompts().answer(mb::Abort);
    QElapsedTimer waited;
    waited.start();
    EXPECT_FALSE(openThrough(proxy.port()));
    EXPECT_LT(waited.elapsed(), 30000) << "the open waited past every time-out";
    ASSERT_EQ(prompts().records().size(), 1u);
    EXPECT_TRUE(prompts().records()[0].text.contains(u": el servidor no respondio a tiempo."_s))
        << prompts().records()[0].text.toStdString() << '\n'
        << errorLog().toStdString();
    EXPECT_NE(gCnnMySQL().state(), ado::StateOpen);
    QString list;
    // With the connection not open, the upload does not start and returns NotConnected.
    EXPECT_EQ(EnviarCatalogoWeb(QString(), nullptr, QString(), 0, list), UploadOutcome::NotConnected);
}

// The box says in plain words what could not be opened and why; the driver's own text goes to KXERR.LOG.
TEST_F(WebConnection, AFailedOpeningIsToldInPlainWordsAndTheDriversTextIsLogged) {
    // Gives a port with nothing listening, for the "nothing listens" case.
    const ClosedPort closed;
    struct Case {
        const char* name;
        int port; ///< 0: the test server's
        QString database, password;
        QString cause;       ///< what the box says after the server and database
        QString driversText; ///< a piece of what the driver said, which only the log shows
    };
    // The wrong password holds separators and "mala"; the last checks make sure that text reaches
    // neither the box nor the log.
    const Case cases[] = {
        {"refused login", 0, m_database, u"Zq9;mala}clave"_s, u"el servidor no acepto el usuario o la clave"_s,
         u"Access denied"_s},
        {"no such database", 0, u"em_tavelin_no_existe_%1"_s.arg(getpid()), m_server.password,
         u"el servidor no tiene esa base de datos"_s, u"Unknown database"_s},
        {"nothing listens", closed.port(), m_database, m_server.password,
         u"el servidor no acepta conexiones (esta apagado, o el puerto no es el de la base de datos)"_s,
         u"Can't connect"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the log before each case keeps an earlier case's driver text from satisfying
        // this one.
        QFile::remove(path(QString::fromLatin1(errorlog::FileName)));
        const size_t before = prompts().records().size();
        prompts().answer(mb::Abort);
        // Only the closed-port case sets the port variable; the others leave it as the fixture has
        // it.
        std::optional<EnvGuard> port;
        if (c.port)
            port.emplace("EM_TAVELIN_MYSQL_PORT", QByteArray::number(c.port));
        EXPECT_FALSE(AbrirConexionMySQL(m_server.host, c.database, m_server.user, c.password));
        ASSERT_EQ(prompts().records().size(), before + 1);
        const PromptRecord& box = prompts().records().back();
        EXPECT_EQ(box.title, u"Aviso al Operador"_s);
        EXPECT_TRUE(box.text.startsWith(u"No se pudo conectar con la base de datos de la tienda web (servidor %1, base "
                                        "%2): "_s.arg(m_server.host, c.database) +
                                        c.cause))
            << box.text.toStdString();
        EXPECT_TRUE(box.text.contains(u"KXERR.LOG"_s)) << "the box says where the detail is";
        EXPECT_FALSE(box.text.contains(c.driversText)) << box.text.toStdString();
        EXPECT_TRUE(errorLog().contains(c.driversText)) << errorLog().toStdString();
        EXPECT_FALSE(box.text.contains(u"mala"_s));
        EXPECT_FALSE(errorLog().contains(u"mala"_s));
        EXPECT_NE(gCnnMySQL().state(), ado::StateOpen);
    }
}

TEST_F(WebConnection, ARefusedLoginCanBeRetriedAndTheRunSendsNothing) {
    const QString wrong = u"Zq9;mala}clave"_s;
    // Retry and then Abort: the open runs twice with the same values, so two boxes are recorded.
    prompts().answer(mb::Retry).answer(mb::Abort);
    EXPECT_FALSE(AbrirConexionMySQL(m_server.host, m_database, m_server.user, wrong));
    ASSERT_EQ(prompts().records().size(), 2u) << "Retry opens again with the same values";
    EXPECT_NE(gCnnMySQL().state(), ado::StateOpen);

    QString list;
    EXPECT_EQ(EnviarCatalogoWeb(QString(), nullptr, QString(), 0, list), UploadOutcome::NotConnected);

    // "Omitir" goes on without the connection: one cause, one box; nothing is bound to a closed connection, and
    // the run then meets the closed connection as a failed open.
    prompts().answer(mb::Ignore);
    EXPECT_FALSE(AbrirConexionMySQL(m_server.host, m_database, m_server.user, wrong));
    ASSERT_EQ(prompts().records().size(), 3u) << prompts().records().back().text.toStdString();
    EXPECT_TRUE(prompts().records().back().text.startsWith(u"No se pudo conectar con la base de datos"_s))
        << prompts().records().back().text.toStdString();
    EXPECT_NE(gCnnMySQL().state(), ado::StateOpen);
    EXPECT_EQ(EnviarCatalogoWeb(QString(), nullptr, QString(), 0, list), UploadOutcome::NotConnected);
}

// The driver blocks its thread until the server answers: the program's thread goes on letting events run
// meanwhile, and "Cancelar" gives the wait up at once, asking nothing. The open given up ends on its own and
// leaves the program's connection as it was.
TEST_F(WebConnection, WhileTheServerIsWaitedForEventsRunAndACancelGivesTheWaitUp) {
    // Held in an optional so that reset can later destroy the proxy and drop the server's link.
    std::optional<MySqlProxy> proxy(std::in_place, m_server.port);
    proxy->freezeNow();
    int ticks = 0;
    QTimer ticker;
    // Ticks every millisecond on the program's thread, so the count only grows if events run
    // during the open. At the twentieth tick it requests the stop that "Cancelar" makes.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // The person presses "Cancelar" once the program has been waiting a while.
        if (++ticks == 20)
            WorkGuard::requestStop();
    });
    ticker.start(1);
    EXPECT_FALSE(openThrough(proxy->port()));
    ticker.stop();
    EXPECT_GE(ticks, 20) << "events ran while the server was waited for";
    // Counts opens left running on their own thread after being given up. One here means the open
    // returned before the driver did.
    EXPECT_EQ(Connection::givenUpOpens(), 1) << "the cancel did not wait for the open to end";
    EXPECT_TRUE(prompts().records().empty()) << "a cancel asks nothing";
    EXPECT_NE(gCnnMySQL().state(), ado::StateOpen);
    // The given-up open must have put no driver errors on the program's connection.
    EXPECT_TRUE(gCnnMySQL().errors().isEmpty());

    // The server's link goes; the open given up fails on its own thread and touches nothing of the program's.
    proxy.reset();
    // Waits up to a minute for the given-up open to end once the proxy is gone, then checks again
    // that it changed nothing.
    EXPECT_TRUE(QTest::qWaitFor([] { return Connection::givenUpOpens() == 0; }, 60000));
    EXPECT_NE(gCnnMySQL().state(), ado::StateOpen);
    EXPECT_TRUE(gCnnMySQL().errors().isEmpty());
    EXPECT_TRUE(prompts().records().empty());
    QString list;
    EXPECT_EQ(EnviarCatalogoWeb(QString(), nullptr, QString(), 0, list), UploadOutcome::NotConnected);
}

TEST_F(WebConnection, APasswordHoldingSeparatorsOpensAndASecondOpeningReplacesTheFirst) {
    const QString user = u"web_%1"_s.arg(getpid());
    const QString password = u"a;b}c=d;OPTION=0"_s;
    // Creates a user whose password holds the connection text's separators and an OPTION keyword;
    // adminSql must return 0. DropUser removes the user when the test ends, even after a failed
    // assertion.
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
    // The global command must be bound to the connection that was just opened.
    EXPECT_EQ(gCmdMySQL().activeConnection(), &gCnnMySQL());
    // This row must survive the second opening, as checked after it.
    gCnnMySQL().execute(u"INSERT INTO rubros VALUES ('x', 'enviado antes')"_s);

    // Opening again with the same values gives a new connection id. The first id must then be gone
    // from the process list as seen through m_web.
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
