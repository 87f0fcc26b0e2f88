// A lost connection for real: the test MariaDB ends gDB's session (KILL), and reconnections are made
// to fail by pointing the connection text at a closed port until the test restores it.
#include "DbFixture.h"

#include "platform/recordset/AdoError.h"
#include "platform/util/ErrorLog.h"

class Reconnect : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // SetUp returns before touching the database when the base setup skipped the test or
        // failed fatally, so m_table stays empty in that case.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The name from table() is kept in m_table so every test and rows() work on the same
        // table, which starts with the one row 'A1'.
        m_table = table(QStringLiteral("REC"));
        run(QStringLiteral("CREATE TABLE %1 (Codigo VARCHAR(10) NOT NULL)").arg(m_table));
        run(QStringLiteral("INSERT INTO %1 (Codigo) VALUES ('A1')").arg(m_table));
    }
    /// Loses the link and makes every reconnection fail until restore() is called.
    void loseLinkAndServer() {
        // The session is killed first, then gConnString points at unreachableText(), so every
        // reconnection attempt fails until restore() is called.
        killConnection();
        gDB().gConnString = unreachableText();
    }
    // restore() writes m_text back into gConnString; tests call it from a progress or prompt
    // callback to let a reconnection succeed at a chosen point.
    void restore() { gDB().gConnString = m_text; }
    // Counts every row of the fixture table; a test that adds nothing sees 1, the 'A1' row from
    // SetUp.
    long rows() { return count(QStringLiteral("SELECT * FROM %1").arg(m_table)); }

    QString m_table;
};
// Only MariaDB is instantiated, since killing a session and pointing at a closed port both need a
// real server.
INSTANTIATE_TEST_SUITE_P(Backends, Reconnect, ::testing::Values(Db::MariaDb), dbParamName);

TEST_P(Reconnect, AKilledSessionIsReconnectedSilently) {
    // The kill comes before the statement is sent, so the insert finds the link dead up front; the
    // expected count goes from 1 to 2, which shows it was sent exactly once after reconnecting.
    killConnection();
    QString s = QStringLiteral("INSERT INTO %1 (Codigo) VALUES ('B2')").arg(m_table);
    long affected = 0;
    gDB().EjecutaConsultaSQL(s, affected);
    EXPECT_TRUE(gDB().gCnn().errors().isEmpty());
    EXPECT_EQ(rows(), 2);

    // Each of the four entry points (EjecutaConsultaSQL, AbrirRecordset, ExisteEnTabla,
    // DatosTabla) gets a kill of its own, so each must reconnect by itself.
    killConnection();
    Recordset rs;
    QString query = QStringLiteral("SELECT Codigo FROM %1").arg(m_table);
    gDB().AbrirRecordset(query, rs);
    ASSERT_EQ(rs.state(), ado::StateOpen);
    EXPECT_EQ(rs.recordCount(), 2);

    killConnection();
    EXPECT_TRUE(gDB().ExisteEnTabla(m_table, QStringLiteral("B2")));
    killConnection();
    EXPECT_EQ(gDB().DatosTabla(m_table, QStringLiteral("A1"), QStringLiteral("Codigo")).toString(),
              QStringLiteral("A1"));
    // A reconnection that works at the first try asks the operator nothing.
    EXPECT_TRUE(prompts().records().empty());
}

TEST_P(Reconnect, AWriteCutOffWhileItRanIsReportedAndNotSentAgain) {
    // Whether the server ran such a statement, in part or whole, nobody knows: sending it again after a
    // reconnection could write its rows twice.
    const QString myisam = table(QStringLiteral("MYI"));
    // A MyISAM table keeps no transaction, so rows copied before the kill stay; that is why its
    // case accepts anywhere from 0 to 3 rows.
    run(QStringLiteral("CREATE TABLE %1 (Codigo VARCHAR(10) NOT NULL) ENGINE=MyISAM").arg(myisam));
    const QString origin = table(QStringLiteral("ORI"));
    run(QStringLiteral("CREATE TABLE %1 (Codigo VARCHAR(10) NOT NULL)").arg(origin));
    // With SLEEP(0.5) checked per source row, copying all four rows takes about 2 s, while the
    // kill comes at 1.2 s, part-way through the copy.
    run(QStringLiteral("INSERT INTO %1 (Codigo) VALUES ('O1'), ('O2'), ('O3'), ('O4')").arg(origin));
    // Cases run in order on the shared m_table: the first leaves 'A1' and 'B2' (2 rows), and the
    // second adds 'C3' to reach 3.
    const struct {
        const char* scenario;
        QString sql;
        QString table;
        int killAfterMs; ///< the session is killed this long after the statement starts; -1: it ends itself
        long minRows;
        long maxRows;
    } cases[] = {
        {"a write, then a query killed while it runs",
         QStringLiteral("INSERT INTO %1 (Codigo) VALUES ('B2'); SELECT SLEEP(3)").arg(m_table), m_table, 1000, 2, 2},
        {"a write that ends its own session",
         QStringLiteral("INSERT INTO %1 (Codigo) VALUES ('C3'); KILL CONNECTION_ID()").arg(m_table), m_table, -1, 3, 3},
        {"four rows copied into a table without transactions, killed half-way",
         QStringLiteral("INSERT INTO %1 (Codigo) SELECT Codigo FROM %2 WHERE SLEEP(0.5) = 0").arg(myisam, origin),
         myisam, 1200, 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        QString s = c.sql;
        long affected = 0;
        {
            // The optional lets the self-ending case (-1) run with no killer, and the inner block
            // ends the killer's life before any error is read.
            std::optional<SessionKiller> killer;
            if (c.killAfterMs >= 0)
                killer.emplace(m_server, sessionId(), c.killAfterMs);
            gDB().EjecutaConsultaSQL(s, affected);
        }
        const Errors& errors = gDB().gCnn().errors();
        // Exactly one error with StateOutcomeUnknown: a statement cut off after it was sent is
        // reported to the caller rather than sent again.
        ASSERT_EQ(errors.count(), 1);
        EXPECT_EQ(errors.item(0).sqlState, QLatin1String(adoerr::StateOutcomeUnknown));
        EXPECT_EQ(errors.item(0).number, adoerr::Unspecified);
        EXPECT_TRUE(errors.item(0).description.contains(QStringLiteral("no se sabe si llegó a ejecutarse")));
        // This report goes to the caller only; no prompt is shown to the operator.
        EXPECT_TRUE(prompts().records().empty());

        // The next write finds the link dead before sending it: it is reconnected and sent once.
        QString next = QStringLiteral("INSERT INTO %1 (Codigo) VALUES ('Z9')").arg(c.table);
        gDB().EjecutaConsultaSQL(next, affected);
        EXPECT_TRUE(gDB().gCnn().errors().isEmpty());
        // 'Z9' is left out of this count so the bounds measure only what the cut-off statement
        // wrote.
        const long rows = count(QStringLiteral("SELECT * FROM %1 WHERE Codigo <> 'Z9'").arg(c.table));
        EXPECT_GE(rows, c.minRows);
        EXPECT_LE(rows, c.maxRows);
        EXPECT_EQ(count(QStringLiteral("SELECT * FROM %1 WHERE Codigo = 'Z9'").arg(c.table)), 1);
        // Deleting 'Z9' keeps it out of the next case's counts on the same table.
        run(QStringLiteral("DELETE FROM %1 WHERE Codigo = 'Z9'").arg(c.table));
    }
    const QString log = readAll(path(QStringLiteral("KXERR.LOG")));
    // One log entry per case, so three cases give exactly 3.
    EXPECT_EQ(log.count(QStringLiteral("Rutina: - EjecutaConsultaSQL")), 3) << log.toStdString();
}

TEST_P(Reconnect, AbrirRecordsetLeavesAWriteCutOffToTheOperator) {
    // A recordset opened on a text that writes follows the same rule: not sent again on its own.
    prompts().answer(mb::Abort);
    Recordset rs;
    QString s = QStringLiteral("INSERT INTO %1 (Codigo) VALUES ('B2'); SELECT SLEEP(3) AS dormido").arg(m_table);
    {
        // The kill at 1000 ms lands inside the 3 s SLEEP, after the INSERT in the same text has
        // already run.
        SessionKiller killer(m_server, sessionId(), 1000);
        gDB().AbrirRecordset(s, rs);
    }
    EXPECT_EQ(rs.state(), ado::StateClosed);
    ASSERT_EQ(prompts().records().size(), 1u);
    EXPECT_EQ(prompts().records()[0].style, mb::AbortRetryIgnore + mb::Critical);
    EXPECT_TRUE(prompts().records()[0].text.contains(QStringLiteral("no se sabe si llegó a ejecutarse")));
    ASSERT_FALSE(gDB().gCnn().errors().isEmpty());
    EXPECT_EQ(gDB().gCnn().errors().item(0).sqlState, QLatin1String(adoerr::StateOutcomeUnknown));
    // The caller reconnects here itself; a count of 2 then shows 'B2' was written exactly once.
    ASSERT_TRUE(gDB().ReintentaConectar());
    EXPECT_EQ(rows(), 2);
}

TEST_P(Reconnect, AQueryCutOffWhileItRanIsRunAgain) {
    // A query writes nothing: running it again after a reconnection is harmless.
    Recordset rows;
    QString s = QStringLiteral("SELECT SLEEP(1) AS dormido, 7 AS siete");
    long affected = 0;
    {
        // The kill at 300 ms falls inside the 1 s SLEEP; stop() comes before the check, so kills()
        // == 1 means one cut run followed by a silent rerun.
        SessionKiller killer(m_server, sessionId(), 300);
        gDB().EjecutaConsultaSQL(s, affected, &rows);
        killer.stop();
        EXPECT_EQ(killer.kills(), 1);
    }
    EXPECT_TRUE(gDB().gCnn().errors().isEmpty());
    ASSERT_EQ(rows.state(), ado::StateOpen);
    EXPECT_EQ(rows.value(QStringLiteral("siete")).toInt32(), 7);
    EXPECT_TRUE(prompts().records().empty());
}

TEST_P(Reconnect, AQueryCutOffAfterEveryReconnectionIsGivenUp) {
    // After the third reconnection the statement is not run again, and the caller must not take that for
    // success.
    const QString marker = QStringLiteral("cortada_") + m_suffix;
    // The unique alias marks the statement so this killer can find the session running it on each
    // run.
    QString s = QStringLiteral("SELECT SLEEP(5) AS ") + marker;
    long affected = 0;
    int kills = 0;
    {
        SessionKiller killer(m_server, marker);
        TestDeadline deadline(std::chrono::seconds(60)); // an endless retry fails instead of stalling
        gDB().EjecutaConsultaSQL(s, affected);
        killer.stop();
        kills = killer.kills();
    }
    // Three kills set how many cut runs happen before the statement is given up.
    EXPECT_EQ(kills, 3);
    const Errors& errors = gDB().gCnn().errors();
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.item(0).number, adoerr::Unspecified);
    // NativeLinkFailure and the "La sentencia no se ejecutó" text set this give-up apart from the
    // unknown-outcome report for writes.
    EXPECT_EQ(errors.item(0).nativeError, adoerr::NativeLinkFailure);
    EXPECT_TRUE(errors.item(0).description.startsWith(QStringLiteral("La sentencia no se ejecutó")));
    EXPECT_TRUE(prompts().records().empty());
    const QString log = readAll(path(QStringLiteral("KXERR.LOG")));
    EXPECT_TRUE(log.contains(QStringLiteral("Rutina: - EjecutaConsultaSQL Mensaje Ha ocurrido el Siguiente Error")))
        << log.toStdString();
    // Giving up the statement still leaves the connection flagged open.
    EXPECT_TRUE(gDB().gOpenFlag);
}

TEST_P(Reconnect, ALostLinkInsideATransactionIsNotReconnected) {
    // Reconnecting would drop the transaction, and what followed would commit on its own: the step
    // fails, and the caller rolls back.
    enum class Via { Execute, Recordset, Exists, DatosTabla };
    for (Via via : {Via::Execute, Via::Recordset, Via::Exists, Via::DatosTabla}) {
        SCOPED_TRACE(static_cast<int>(via));
        DB_Dll& db = gDB();
        db.gCnn().beginTrans();
        QString first = QStringLiteral("INSERT INTO %1 (Codigo) VALUES ('T1')").arg(m_table);
        long affected = 0;
        db.EjecutaConsultaSQL(first, affected);
        ASSERT_TRUE(db.gCnn().errors().isEmpty());
        // The kill comes after the first insert, while the transaction is open.
        killConnection();

        // Prompt records build up across loop passes, so only the ones added in this pass are
        // counted.
        const size_t before = prompts().records().size();
        switch (via) {
        case Via::Execute: {
            QString second = QStringLiteral("INSERT INTO %1 (Codigo) VALUES ('T2')").arg(m_table);
            db.EjecutaConsultaSQL(second, affected);
            ASSERT_FALSE(db.gCnn().errors().isEmpty());
            EXPECT_EQ(db.gCnn().errors().item(0).nativeError, adoerr::NativeLinkFailure);
            break;
        }
        case Via::Recordset: {
            // The read paths ask the operator, who answers Abort; the Execute path asks nothing,
            // as the difference checked below shows.
            prompts().answer(mb::Abort);
            Recordset rs;
            QString query = QStringLiteral("SELECT Codigo FROM %1").arg(m_table);
            db.AbrirRecordset(query, rs);
            EXPECT_EQ(rs.state(), ado::StateClosed);
            break;
        }
        case Via::Exists:
            prompts().answer(mb::Abort);
            EXPECT_FALSE(db.ExisteEnTabla(m_table, QStringLiteral("A1")));
            break;
        case Via::DatosTabla:
            prompts().answer(mb::Abort);
            EXPECT_EQ(db.DatosTabla(m_table, QStringLiteral("A1"), QStringLiteral("Codigo")).toString(), QString());
            break;
        }
        // Nothing replaced the connection behind the caller's back: the transaction is still its own.
        EXPECT_TRUE(db.gCnn().inTransaction());
        EXPECT_EQ(prompts().records().size() - before, via == Via::Execute ? 0u : 1u);
        // Rolling back on the dead link may throw; catching it lets the loop go on to the next
        // path.
        try {
            db.gCnn().rollbackTrans();
        } catch (const RuntimeError&) {
            // the link is gone, and the server dropped the transaction with it
        }
        // The count stays at 1 in every pass because 'T1' was never committed.
        ASSERT_TRUE(db.ReintentaConectar());
        EXPECT_EQ(rows(), 1); // only the row from before the transaction
    }
}

TEST_P(Reconnect, TheOperatorRetriesUntilTheServerIsBack) {
    loseLinkAndServer();
    prompts().answer(mb::Yes);
    // Progress goes 0, 10, 20, 30, and the link is restored at 30, so the attempt after that
    // report is the first one to succeed.
    m_window.onProgress = [this](int percent) {
        if (percent == 30)
            restore();
    };
    Recordset rs;
    QString query = QStringLiteral("SELECT Codigo FROM %1").arg(m_table);
    gDB().AbrirRecordset(query, rs);
    ASSERT_EQ(rs.state(), ado::StateOpen);
    EXPECT_EQ(rs.recordCount(), 1);

    // The operator is asked only once, a YesNo + Critical question, before the retry window
    // starts.
    ASSERT_EQ(prompts().records().size(), 1u);
    const PromptRecord& question = prompts().records()[0];
    EXPECT_EQ(question.title, QStringLiteral("Conexión a la base de datos"));
    EXPECT_EQ(question.style, mb::YesNo + mb::Critical);
    EXPECT_EQ(question.text, QStringLiteral("SE PERDIÓ LA CONEXION CON EL SERVIDOR. (servidor-prueba) \r\n\r\n"
                                            "¿Querés que intentemos reconectar (Sí) \r\no cerrar la aplicación (No)?"));
    EXPECT_EQ(m_window.progress, (std::vector<int>{0, 10, 20, 30}));
    EXPECT_EQ(m_window.message, QStringLiteral("Intentando reconectar con el servidor...\r\nAbrirRecordset"));
    // Two 500 ms waits were taken between failed attempts before the link came back.
    EXPECT_EQ(m_clock->waits, (std::vector<int>{500, 500}));
    // The progress window is unloaded exactly once after reconnecting.
    EXPECT_EQ(m_window.unloaded, 1);
}

TEST_P(Reconnect, CyclesGoOnUntilAReconnectionAndRetryIsOfferedOnTheLastAttempt) {
    loseLinkAndServer();
    prompts().answer(mb::Yes);
    int cycles = 0;
    m_window.onProgress = [&](int percent) {
        // A cycle is counted each time progress returns to 0; the link comes back at the start of
        // the third cycle.
        if (percent == 0 && ++cycles == 3)
            restore();
    };
    Recordset rs;
    QString query = QStringLiteral("SELECT Codigo FROM %1").arg(m_table);
    gDB().AbrirRecordset(query, rs);
    EXPECT_EQ(rs.state(), ado::StateOpen);
    EXPECT_EQ(cycles, 3);
    EXPECT_EQ(m_clock->waits.size(), 20u); // two whole cycles of ten attempts
    // The retry button is enabled only during the tenth attempt of a cycle.
    ASSERT_GE(m_window.retryEnabled.size(), 10u);
    // Entries 0 to 9 are the ten attempts of the first cycle; only the tenth has retry enabled.
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(m_window.retryEnabled[i], i == 9) << i;
}

TEST_P(Reconnect, ClosingTheSystemEndsTheProgram) {
    // Two ways out: the question answered No, or Yes followed by closeRequested being set at 20%
    // progress.
    for (bool fromWindow : {false, true}) {
        SCOPED_TRACE(fromWindow ? "Cerrar Sistema" : "question answered No");
        loseLinkAndServer();
        prompts().answer(fromWindow ? mb::Yes : mb::No);
        m_window.onProgress = [this](int percent) {
            if (percent == 20)
                m_window.closeRequested = true;
        };
        Recordset rs;
        QString query = QStringLiteral("SELECT Codigo FROM %1").arg(m_table);
        // The program's end shows up as TerminateCalled with its exit code; if AbrirRecordset
        // returns at all, the pass fails.
        try {
            gDB().AbrirRecordset(query, rs);
            ADD_FAILURE() << "the program did not end";
        } catch (const TerminateCalled& t) {
            EXPECT_NE(t.exitCode, 0);
        }
        // The link is restored and reopened so the next pass can start by losing it again.
        restore();
        ASSERT_TRUE(gDB().ReintentaConectar());
    }
}

TEST_P(Reconnect, EjecutaConsultaSQLAsksAfterFourSilentAttempts) {
    loseLinkAndServer();
    prompts().answer(mb::Yes);
    int rounds = 0;
    // The second prompt restores the text, so the attempts after the second Yes can reconnect; two
    // prompts are then recorded.
    prompts().onPrompt = [&](const PromptRecord&) {
        if (++rounds == 2)
            restore();
    };
    prompts().answer(mb::Yes);
    QString s = QStringLiteral("INSERT INTO %1 (Codigo) VALUES ('C3')").arg(m_table);
    long affected = 0;
    gDB().EjecutaConsultaSQL(s, affected);
    EXPECT_TRUE(gDB().gCnn().errors().isEmpty());
    EXPECT_EQ(rows(), 2);
    // The first Yes still fails because the text points at the closed port until the second
    // prompt.
    ASSERT_EQ(prompts().records().size(), 2u);
    EXPECT_EQ(prompts().records()[0].title, QStringLiteral("AVISO AL OPERADOR"));
    EXPECT_EQ(
        prompts().records()[0].text,
        QStringLiteral("\r\n\r\n\r\nSe perdio la conexion con la base de datos ERP\r\n Servidor servidor-prueba\r\n\r\n"
                       "Elija SI para reintentar conectarse\r\nElija NO para cerrar la aplicacion\r\n\r\n\r\n"));

    // No ends the program at once.
    loseLinkAndServer();
    // Answering No ends the program at once, with no further attempts.
    prompts().answer(mb::No);
    EXPECT_THROW(gDB().EjecutaConsultaSQL(s, affected), TerminateCalled);
}

TEST_P(Reconnect, AStatementWithItsOwnTransactionIsNotRetried) {
    // Unlike the 'B2' insert after a kill in the first test, this insert is reported as
    // NativeLinkFailure and not reconnected; the only difference in the text is the value 'TRANS'.
    killConnection();
    QString s = QStringLiteral("INSERT INTO %1 (Codigo) VALUES ('TRANS')").arg(m_table);
    long affected = 0;
    gDB().EjecutaConsultaSQL(s, affected);
    ASSERT_FALSE(gDB().gCnn().errors().isEmpty());
    EXPECT_EQ(gDB().gCnn().errors().item(0).nativeError, adoerr::NativeLinkFailure);
    EXPECT_TRUE(prompts().records().empty());
}

TEST_P(Reconnect, AnUnattendedRunEndsInsteadOfWaiting) {
    // Unattended mode with UnattendedPrompter leaves nobody to answer, so a lost link ends the
    // program with a non-zero code.
    runmode::set(RunMode::Unattended);
    loseLinkAndServer();
    Recordset rs;
    QString query = QStringLiteral("SELECT Codigo FROM %1").arg(m_table);
    int codigo = 0;
    {
        // The unattended prompter is installed only for the span of this block.
        SeamOverride unattended(Prompter::seam(), std::make_unique<UnattendedPrompter>());
        try {
            gDB().AbrirRecordset(query, rs);
        } catch (const TerminateCalled& t) {
            codigo = t.exitCode;
        }
    }
    EXPECT_NE(codigo, 0);
    // The progress list is empty, so no reconnection window ran.
    EXPECT_TRUE(m_window.progress.empty()); // no window waited for anybody
    const QString log = readAll(path(QStringLiteral("KXERR.LOG")));
    EXPECT_TRUE(log.contains(QStringLiteral("SE PERDIÓ LA CONEXION CON EL SERVIDOR"))) << log.toStdString();
    // The log keeps both the question and the No answered on the operator's behalf.
    EXPECT_TRUE(log.contains(QStringLiteral("Respondio : No"))) << log.toStdString();
}
