// The test MariaDB stopped and started while a statement runs. These tests run alone: every other test
// of the suite uses the same server.
#include "DbFixture.h"

#include "platform/recordset/AdoError.h"

class ServerRestart : public DbTest {};
INSTANTIATE_TEST_SUITE_P(Backends, ServerRestart, ::testing::Values(Db::MariaDb), dbParamName);

TEST_P(ServerRestart, AWriteCutOffByARestartIsReportedAndTheNextOneGoesThrough) {
    const QString t = table(QStringLiteral("REI"));
    run(QStringLiteral("CREATE TABLE %1 (Codigo VARCHAR(10) NOT NULL)").arg(t));
    int stop = -1;
    int startup = -1;
    std::jthread restart([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        stop = m_server.stop();
        startup = m_server.start();
    });
    QString s = QStringLiteral("INSERT INTO %1 (Codigo) VALUES ('B2'); SELECT SLEEP(3)").arg(t);
    long affected = 0;
    gDB().EjecutaConsultaSQL(s, affected);
    restart.join();
    ASSERT_EQ(stop, 0);
    ASSERT_EQ(startup, 0);
    ASSERT_EQ(gDB().gCnn().errors().count(), 1);
    EXPECT_EQ(gDB().gCnn().errors().item(0).sqlState, QLatin1String(adoerr::StateOutcomeUnknown));

    // The link is found dead before the next write is sent: reconnected, and sent once.
    QString next = QStringLiteral("INSERT INTO %1 (Codigo) VALUES ('C3')").arg(t);
    gDB().EjecutaConsultaSQL(next, affected);
    EXPECT_TRUE(gDB().gCnn().errors().isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM %1 WHERE Codigo = 'B2'").arg(t)), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM %1 WHERE Codigo = 'C3'").arg(t)), 1);
    EXPECT_TRUE(prompts().records().empty());
}
