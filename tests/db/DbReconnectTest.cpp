// A lost connection for real: the test MariaDB ends gDB's session (KILL), and reconnections are made
// to fail by pointing the connection text at a closed port until the test restores it.
#include "DbFixture.h"

#include "platform/recordset/AdoError.h"
#include "platform/util/ErrorLog.h"

// Runs only on MariaDB, since every test here needs a server-side KILL and a closed TCP port. Each
// test starts from a table of this process holding the single row A1, so a count of 2 after one
// insert shows the insert was sent exactly once.
class Reconnect : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // DbTest::SetUp may have skipped, when there is no test server, or failed an assertion;
        // going on would run the table set-up on a connection that was never opened.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_table = table(QStringLiteral("REC"));
        run(QStringLiteral("CREATE TABLE %1 (Codigo VARCHAR(10) NOT NULL)").arg(m_table));
        run(QStringLiteral("INSERT INTO %1 (Codigo) VALUES ('A1')").arg(m_table));
    }
    /// Loses the link and makes every reconnection fail until restore() is called.
    void loseLinkAndServer() {
        // The kill makes the next statement find a dead link, and the unreachable text then makes
        // each reconnection attempt fail.
        killConnection();
        gDB().gConnString = unreachableText();
    }
    // The tests below call this from progress or prompt callbacks, so that a later reconnection
    // attempt reaches the server.
    void restore() { gDB().gConnString = m_text; }
    long rows() { return count(QStringLiteral("SELECT * FROM %1").arg(m_table)); }

    QString m_table;
};
INSTANTIATE_TEST_SUITE_P(Backends, Reconnect, ::testing::Values(Db::MariaDb), dbParamName);

// A kill comes before each of the four gDB calls, so each one starts on a dead link and must
// reconnect and run by itself: no prompt is recorded, and the insert lands once, giving two rows.
TEST_P(Reconnect, AKilledSessionIsReconnectedSilently) {
    killConnection();
    QString s = QStringLiteral("INSERT INTO %1 (Codigo) VALUES ('B2')").arg(m_table);
    long afectados = 0;
    gDB().EjecutaConsultaSQL(s, afectados);
    EXPECT_TRUE(gDB().gCnn().errors().isEmpty());
    EXPECT_EQ(rows(), 2);

    killConnection();
    Recordset rs;
    QString consulta = QStringLiteral("SELECT Codigo FROM %1").arg(m_table);
    gDB().AbrirRecordset(consulta, rs);
    ASSERT_EQ(rs.state(), ado::StateOpen);
    EXPECT_EQ(rs.recordCount(), 2);

    killConnection();
    EXPECT_TRUE(gDB().ExisteEnTabla(m_table, QStringLiteral("B2")));
    killConnection();
    EXPECT_EQ(gDB().DatosTabla(m_table, QStringLiteral("A1"), QStringLiteral("Codigo")).toString(),
              QStringLiteral("A1"));
    EXPECT_TRUE(prompts().records().empty());
}

TEST_P(Reconnect, AStatementNeverRunAgainIsReportedAsNotExecuted) {
    // The statement ends its own session every time it runs: after the third reconnection it is not
    // run again, and the caller must not take that for success.
    QString s = QStringLiteral("KILL CONNECTION_ID()");
    long afectados = 0;
    gDB().EjecutaConsultaSQL(s, afectados);
    const Errors& errores = gDB().gCnn().errors();
    // Exactly one error is left for the caller, with the link failure as its native error, so the
    // caller sees a failure rather than an empty collection.
    ASSERT_EQ(errores.count(), 1);
    EXPECT_EQ(errores.item(0).number, adoerr::Unspecified);
    EXPECT_EQ(errores.item(0).nativeError, adoerr::NativeLinkFailure);
    EXPECT_TRUE(prompts().records().empty());
    // The failure is also written to KXERR.LOG in the test folder, naming the routine that gave
    // up.
    const QString log = readAll(path(QStringLiteral("KXERR.LOG")));
    EXPECT_TRUE(log.contains(QStringLiteral("Rutina: - EjecutaConsultaSQL Mensaje Ha ocurrido el Siguiente Error")))
        << log.toStdString();
    EXPECT_TRUE(gDB().gOpenFlag);
}

TEST_P(Reconnect, TheOperatorRetriesUntilTheServerIsBack) {
    loseLinkAndServer();
    prompts().answer(mb::Yes);
    // Restoring the text when progress 30 is reported lets that attempt succeed, so the cycle
    // stops there: progress ends at 30, the window is unloaded once, and the test clock records
    // two waits of 500 without sleeping.
    m_window.onProgress = [this](int percent) {
        if (percent == 30)
            restore();
    };
    Recordset rs;
    QString consulta = QStringLiteral("SELECT Codigo FROM %1").arg(m_table);
    gDB().AbrirRecordset(consulta, rs);
    ASSERT_EQ(rs.state(), ado::StateOpen);
    EXPECT_EQ(rs.recordCount(), 1);

    ASSERT_EQ(prompts().records().size(), 1u);
    const PromptRecord& pregunta = prompts().records()[0];
    EXPECT_EQ(pregunta.title, QStringLiteral("Conexión a la base de datos"));
    EXPECT_EQ(pregunta.style, mb::YesNo + mb::Critical);
    EXPECT_EQ(pregunta.text, QStringLiteral("SE PERDIÓ LA CONEXION CON EL SERVIDOR. (servidor-prueba) \r\n\r\n"
                                            "¿Querés que intentemos reconectar (Sí) \r\no cerrar la aplicación (No)?"));
    EXPECT_EQ(m_window.progress, (std::vector<int>{0, 10, 20, 30}));
    EXPECT_EQ(m_window.message, QStringLiteral("Intentando reconectar con el servidor...\r\nAbrirRecordset"));
    EXPECT_EQ(m_clock->waits, (std::vector<int>{500, 500}));
    EXPECT_EQ(m_window.unloaded, 1);
}

TEST_P(Reconnect, CyclesGoOnUntilAReconnectionAndRetryIsOfferedOnTheLastAttempt) {
    loseLinkAndServer();
    prompts().answer(mb::Yes);
    int ciclos = 0;
    m_window.onProgress = [&](int percent) {
        // Progress 0 marks the start of a cycle, so restoring on its third report lets the third
        // cycle reconnect after two whole failing cycles.
        if (percent == 0 && ++ciclos == 3)
            restore();
    };
    Recordset rs;
    QString consulta = QStringLiteral("SELECT Codigo FROM %1").arg(m_table);
    gDB().AbrirRecordset(consulta, rs);
    EXPECT_EQ(rs.state(), ado::StateOpen);
    EXPECT_EQ(ciclos, 3);
    EXPECT_EQ(m_clock->waits.size(), 20u); // two whole cycles of ten attempts
    // The retry button is enabled only during the tenth attempt of a cycle.
    ASSERT_GE(m_window.retryEnabled.size(), 10u);
    // Indexes 0 to 9 are the first cycle's ten attempts; the ASSERT_GE above makes sure they
    // exist.
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(m_window.retryEnabled[i], i == 9) << i;
}

TEST_P(Reconnect, ClosingTheSystemEndsTheProgram) {
    // Two passes: one answers No to the question, the other answers Yes and then asks to close
    // from the window once progress reaches 20. Both must end the program through TerminateCalled
    // with a non-zero code.
    for (bool desdeVentana : {false, true}) {
        SCOPED_TRACE(desdeVentana ? "Cerrar Sistema" : "question answered No");
        loseLinkAndServer();
        prompts().answer(desdeVentana ? mb::Yes : mb::No);
        m_window.onProgress = [this](int percent) {
            if (percent == 20)
                m_window.cancelar = true;
        };
        Recordset rs;
        QString consulta = QStringLiteral("SELECT Codigo FROM %1").arg(m_table);
        try {
            gDB().AbrirRecordset(consulta, rs);
            ADD_FAILURE() << "the program did not end";
        } catch (const TerminateCalled& t) {
            EXPECT_NE(t.exitCode, 0);
        }
        // Each pass ends by reopening gDB with the working text, so the second pass and TearDown
        // start from an open connection.
        restore();
        ASSERT_TRUE(gDB().ReintentaConectar());
    }
}

TEST_P(Reconnect, EjecutaConsultaSQLAsksAfterFourSilentAttempts) {
    loseLinkAndServer();
    prompts().answer(mb::Yes);
    int vueltas = 0;
    // Two Yes answers are scripted, one per question. The first Yes leads to more failed attempts
    // and a second question; restoring on that second question lets the next reconnection succeed,
    // so the insert lands once and there are two rows.
    prompts().onPrompt = [&](const PromptRecord&) {
        if (++vueltas == 2)
            restore();
    };
    prompts().answer(mb::Yes);
    QString s = QStringLiteral("INSERT INTO %1 (Codigo) VALUES ('C3')").arg(m_table);
    long afectados = 0;
    gDB().EjecutaConsultaSQL(s, afectados);
    EXPECT_TRUE(gDB().gCnn().errors().isEmpty());
    EXPECT_EQ(rows(), 2);
    ASSERT_EQ(prompts().records().size(), 2u);
    EXPECT_EQ(prompts().records()[0].title, QStringLiteral("AVISO AL OPERADOR"));
    EXPECT_EQ(
        prompts().records()[0].text,
        QStringLiteral("\r\n\r\n\r\nSe perdio la conexion con la base de datos ERP\r\n Servidor servidor-prueba\r\n\r\n"
                       "Elija SI para reintentar conectarse\r\nElija NO para cerrar la aplicacion\r\n\r\n\r\n"));

    // No ends the program at once.
    loseLinkAndServer();
    // The loss is set up again because the first part restored the text; the single scripted No is
    // what ends the program.
    prompts().answer(mb::No);
    EXPECT_THROW(gDB().EjecutaConsultaSQL(s, afectados), TerminateCalled);
}

// The statement differs from the B2 insert of the first test only in carrying TRANS, yet here the
// dead link comes back as a link-failure error, with no question asked.
TEST_P(Reconnect, AStatementWithItsOwnTransactionIsNotRetried) {
    killConnection();
    QString s = QStringLiteral("INSERT INTO %1 (Codigo) VALUES ('TRANS')").arg(m_table);
    long afectados = 0;
    gDB().EjecutaConsultaSQL(s, afectados);
    ASSERT_FALSE(gDB().gCnn().errors().isEmpty());
    EXPECT_EQ(gDB().gCnn().errors().item(0).nativeError, adoerr::NativeLinkFailure);
    EXPECT_TRUE(prompts().records().empty());
}

TEST_P(Reconnect, AnUnattendedRunEndsInsteadOfWaiting) {
    runmode::setUnattended(true);
    // install returns the prompter it replaces; it is put back before the expectations so that a
    // failed check still leaves the scripted prompter in place.
    auto scripted = Prompter::install(std::make_unique<UnattendedPrompter>());
    loseLinkAndServer();
    Recordset rs;
    QString consulta = QStringLiteral("SELECT Codigo FROM %1").arg(m_table);
    int codigo = 0;
    try {
        gDB().AbrirRecordset(consulta, rs);
    } catch (const TerminateCalled& t) {
        codigo = t.exitCode;
    }
    Prompter::install(std::move(scripted));
    EXPECT_NE(codigo, 0);
    EXPECT_TRUE(m_window.progress.empty()); // no window waited for anybody
    // The log holds the question text the operator would have seen and the No that the unattended
    // prompter gave instead.
    const QString log = readAll(path(QStringLiteral("KXERR.LOG")));
    EXPECT_TRUE(log.contains(QStringLiteral("SE PERDIÓ LA CONEXION CON EL SERVIDOR"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Respondio : No"))) << log.toStdString();
}
