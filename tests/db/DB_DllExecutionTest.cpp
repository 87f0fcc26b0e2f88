// Statements and recordsets through gDB, on a SQLite ERP file and on the test MariaDB.
#include "DbFixture.h"

#include "platform/recordset/AdoError.h"
#include "platform/util/ErrorLog.h"

// No members of its own. INSTANTIATE_DB_BACKENDS runs each TEST_P once per database backend.
class Execution : public DbTest {};
INSTANTIATE_DB_BACKENDS(Execution);

TEST_P(Execution, StatementsRunWithTheMarkerRemovedAndRecordsetsReadThemBack) {
    const QString t = table(QStringLiteral("ART"));
    run(QStringLiteral("CREATE TABLE %1 (Codigo %2 NOT NULL, Precio DECIMAL(19,4) NULL)").arg(t, text(25)));

    long affected = 0;
    QString statement = QStringLiteral("INSERT INTO @Admin_%1 (Codigo, Precio) VALUES ('A1', 12.5)").arg(t);
    // The statement is passed by reference and holds the text actually run afterwards, so the
    // marker's removal can be checked on the variable. affected receives the number of rows
    // written.
    gDB().EjecutaConsultaSQL(statement, affected);
    EXPECT_EQ(statement, QStringLiteral("INSERT INTO %1 (Codigo, Precio) VALUES ('A1', 12.5)").arg(t));
    EXPECT_EQ(affected, 1);
    statement = QStringLiteral("INSERT INTO %1 (Codigo, Precio) VALUES ('B2', NULL)").arg(t);
    gDB().EjecutaConsultaSQL(statement, affected);
    // A successful statement leaves the connection's Errors collection empty.
    EXPECT_TRUE(gDB().gCnn().errors().isEmpty());

    Recordset rs;
    QString query = QStringLiteral("SELECT Codigo, Precio FROM @ADMIN_%1 ORDER BY Codigo").arg(t);
    // AbrirRecordset also writes the rewritten query back into its argument.
    gDB().AbrirRecordset(query, rs);
    EXPECT_EQ(query, QStringLiteral("SELECT Codigo, Precio FROM %1 ORDER BY Codigo").arg(t));
    ASSERT_EQ(rs.state(), ado::StateOpen);
    EXPECT_EQ(rs.recordCount(), 2);
    // Fields are found by name regardless of case.
    EXPECT_EQ(rs.value(QStringLiteral("codigo")).toString(), QStringLiteral("A1"));
    // fromScaled(125000) equals 12.5, a scale of 10000, that is, four decimal places.
    EXPECT_EQ(rs.value(QStringLiteral("Precio")).toCurrency(), Currency::fromScaled(125000));
    rs.moveNext();
    EXPECT_TRUE(rs.value(QStringLiteral("Precio")).isNull());

    // Opening again closes the open recordset first; closing twice is harmless.
    gDB().AbrirRecordset(query, rs);
    EXPECT_EQ(rs.recordCount(), 2);
    gDB().CierraRecordset(rs);
    gDB().CierraRecordset(rs);
    EXPECT_EQ(rs.state(), ado::StateClosed);

    // The rows of an executed statement come back when a recordset is given.
    Recordset rows;
    QString selection = QStringLiteral("SELECT Codigo FROM %1 WHERE Codigo = 'B2'").arg(t);
    gDB().EjecutaConsultaSQL(selection, affected, &rows);
    ASSERT_EQ(rows.state(), ado::StateOpen);
    EXPECT_EQ(rows.recordCount(), 1);
}

TEST_P(Execution, NonAdministratorsReadTheRestrictedViews) {
    // The real names: only this test uses them, one process per backend.
    for (const char* obj : {"SS_MA_CUENTAS", "MA_CUENTAS"}) {
        // Any view or table already holding these names is dropped first. The RuntimeError for one
        // that does not exist is ignored.
        try {
            run(QStringLiteral("DROP VIEW ") + QLatin1String(obj));
        } catch (const RuntimeError&) {
        }
        try {
            run(QStringLiteral("DROP TABLE ") + QLatin1String(obj));
        } catch (const RuntimeError&) {
        }
    }
    run(QStringLiteral("CREATE TABLE MA_CUENTAS (Cuenta %1 NOT NULL, Reservada INT NOT NULL)").arg(text(10)));
    m_dropAtEnd.push_back(QStringLiteral("MA_CUENTAS"));
    run(QStringLiteral("INSERT INTO MA_CUENTAS (Cuenta, Reservada) VALUES ('1101', 0)"));
    run(QStringLiteral("INSERT INTO MA_CUENTAS (Cuenta, Reservada) VALUES ('9999', 1)"));
    // The view hides the row with Reservada = 1, so a count of 1 shows the view was read and a
    // count of 2 shows the real table was.
    run(QStringLiteral("CREATE VIEW SS_MA_CUENTAS AS SELECT * FROM MA_CUENTAS WHERE Reservada = 0"));

    gDB().gEsAdmin = false;
    Recordset rs;
    QString query = QStringLiteral("SELECT Cuenta FROM MA_CUENTAS ORDER BY Cuenta");
    gDB().AbrirRecordset(query, rs);
    // A non-administrator's plain table name is rewritten to the view before running.
    EXPECT_EQ(query, QStringLiteral("SELECT Cuenta FROM SS_MA_CUENTAS ORDER BY Cuenta"));
    EXPECT_EQ(rs.recordCount(), 1);

    // The @Admin_ marker reaches the real table even for a non-administrator.
    query = QStringLiteral("SELECT Cuenta FROM @Admin_MA_CUENTAS ORDER BY Cuenta");
    gDB().AbrirRecordset(query, rs);
    EXPECT_EQ(rs.recordCount(), 2);

    gDB().gEsAdmin = true;
    query = QStringLiteral("SELECT Cuenta FROM MA_CUENTAS ORDER BY Cuenta");
    gDB().AbrirRecordset(query, rs);
    EXPECT_EQ(rs.recordCount(), 2);
    gDB().CierraRecordset(rs);
    run(QStringLiteral("DROP VIEW SS_MA_CUENTAS"));
}

TEST_P(Execution, AFailedStatementIsSeenInTheErrorsCollectionNotRaised) {
    const QString t = table(QStringLiteral("CLI"));
    run(QStringLiteral("CREATE TABLE %1 (Codigo INT NOT NULL PRIMARY KEY)").arg(t));
    run(QStringLiteral("INSERT INTO %1 (Codigo) VALUES (1)").arg(t));

    // Each bad statement is run through both execution entry points, and neither raises. The first
    // entry in Errors must carry the expected number, the native code where one is given, and a
    // non-empty SQL state.
    const struct {
        QString sql;
        int32_t number;
        int32_t native;
    } cases[] = {
        {QStringLiteral("INSERT INTO NO_EXISTE_%1 (x) VALUES (1)").arg(m_suffix), adoerr::NoSuchObject, 208},
        {QStringLiteral("INSERT INTO %1 (Codigo) VALUES (1)").arg(t), adoerr::Integrity, adoerr::NativeDuplicateKey},
        {QStringLiteral("INSER INTO %1 VALUES (2)").arg(t), adoerr::CommandText, 0},
    };
    for (const auto& c : cases) {
        for (bool conAsegurar : {false, true}) {
            QString s = c.sql;
            long affected = 0;
            if (conAsegurar)
                gDB().EjecutaConsultaRSQL(s, affected);
            else
                gDB().EjecutaConsultaSQL(s, affected);
            const Errors& errors = gDB().gCnn().errors();
            ASSERT_FALSE(errors.isEmpty()) << c.sql.toStdString();
            EXPECT_EQ(errors.item(0).number, c.number) << c.sql.toStdString();
            // A native code of 0 in the table means the native code is not checked for that case.
            if (c.native != 0) {
                EXPECT_EQ(errors.item(0).nativeError, c.native) << c.sql.toStdString();
            }
            EXPECT_FALSE(errors.item(0).sqlState.isEmpty());
        }
    }
    // The next statement starts with a clean collection.
    QString ok = QStringLiteral("INSERT INTO %1 (Codigo) VALUES (2)").arg(t);
    long affected = 0;
    gDB().EjecutaConsultaSQL(ok, affected);
    EXPECT_TRUE(gDB().gCnn().errors().isEmpty());
    // Only the rows for 1 and 2 exist, so the duplicate insert wrote nothing.
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM %1").arg(t)), 2);
}

TEST_P(Execution, TruncationThatWroteNoRowStaysVisible) {
    if (sqlite())
        GTEST_SKIP() << "SQLite does not enforce text lengths, so nothing is ever truncated there";
    const QString t = table(QStringLiteral("TRU"));
    run(QStringLiteral("CREATE TABLE %1 (Codigo VARCHAR(5) NOT NULL)").arg(t));
    // 'DEMASIADO LARGO' has 15 characters against VARCHAR(5), so the insert fails with a
    // truncation code and writes no row.
    QString s = QStringLiteral("INSERT INTO %1 (Codigo) VALUES ('DEMASIADO LARGO')").arg(t);
    long affected = 0;
    gDB().EjecutaConsultaSQL(s, affected);
    ASSERT_FALSE(gDB().gCnn().errors().isEmpty());
    EXPECT_EQ(gDB().gCnn().errors().item(0).nativeError, adoerr::NativeTruncation);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM %1").arg(t)), 0);

    // EjecutaConsultaRSQL reports the same truncation in the collection.
    gDB().EjecutaConsultaRSQL(s, affected);
    ASSERT_FALSE(gDB().gCnn().errors().isEmpty());
    EXPECT_EQ(gDB().gCnn().errors().item(0).nativeError, adoerr::NativeTruncation);
}

TEST_P(Execution, AbrirRecordsetAsksOnOtherErrorsAndFollowsTheAnswer) {
    // Retry runs the same step again, Abort leaves with the recordset closed.
    prompts().answer(mb::Retry).answer(mb::Abort);
    Recordset rs;
    QString query = QStringLiteral("SELECT * FROM NO_EXISTE_%1").arg(m_suffix);
    gDB().AbrirRecordset(query, rs);
    EXPECT_EQ(rs.state(), ado::StateClosed);
    ASSERT_EQ(prompts().records().size(), 2u);
    // Masking with 7 keeps just the button part of the style, so any other flags added to it don't
    // affect the check.
    EXPECT_EQ(prompts().records()[0].style & 7, mb::AbortRetryIgnore);
    // The failing routine's name may appear in either the title or the text.
    EXPECT_TRUE(prompts().records()[0].title.contains(QStringLiteral("AbrirRecordset")) ||
                prompts().records()[0].text.contains(QStringLiteral("AbrirRecordset")));
}

TEST_P(Execution, RowsAddedThroughAnUpdatableRecordsetAreWritten) {
    const QString t = table(QStringLiteral("PRE"));
    run(QStringLiteral("CREATE TABLE %1 (Codigo %2 NOT NULL PRIMARY KEY, Precio DECIMAL(19,4) NULL)").arg(t, text(10)));
    Recordset rs;
    QString query = QStringLiteral("SELECT Codigo, Precio FROM %1").arg(t);
    // A dynamic cursor with optimistic locking makes the recordset updatable. addNew and
    // updateBatch then write the new row, apostrophe included.
    gDB().AbrirRecordset(query, rs, nullptr, ado::OpenDynamic, ado::LockOptimistic);
    ASSERT_EQ(rs.state(), ado::StateOpen);
    rs.addNew();
    rs[QStringLiteral("Codigo")] = Variant(QStringLiteral("O'Brien"));
    rs[QStringLiteral("Precio")] = Variant(Currency::fromScaled(10001));
    rs.updateBatch();
    gDB().CierraRecordset(rs);

    gDB().AbrirRecordset(query, rs);
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.value(QStringLiteral("Codigo")).toString(), QStringLiteral("O'Brien"));
    // fromScaled(10001) is 1.0001, so all four decimals survive the round trip.
    EXPECT_EQ(rs.value(QStringLiteral("Precio")).toCurrency(), Currency::fromScaled(10001));
}

TEST_P(Execution, AClosedConnectionIsOpenedAgainBeforeTheQuery) {
    // Closing gDB's connection first shows that AbrirRecordset reopens it and sets gOpenFlag
    // again.
    gDB().gCnn().close();
    Recordset rs;
    QString query = QStringLiteral("SELECT 1 AS uno");
    gDB().AbrirRecordset(query, rs);
    ASSERT_EQ(rs.state(), ado::StateOpen);
    EXPECT_EQ(rs.value(QStringLiteral("uno")).toInt32(), 1);
    EXPECT_TRUE(gDB().gOpenFlag);
}

TEST_P(Execution, AStepFailingAfterEveryReconnectionEndsWithTheOperatorsAnswer) {
    // A connection that was never opened fails however often gDB's own link is renewed: the silent
    // reconnections of one call are bounded, then the operator (or an unattended run's Abort) decides.
    Connection never;
    for (bool unattended : {false, true}) {
        SCOPED_TRACE(unattended ? "unattended" : "operator");
        // In the unattended pass, both the run mode and the prompter are swapped for this
        // iteration only, so no prompt is recorded. The operator pass queues a single Abort.
        std::optional<SeamOverride<Prompter>> unattendedFace;
        std::optional<SeamOverride<RunMode>> unattendedRun;
        if (unattended) {
            unattendedRun.emplace(runmode::seam(), RunMode::Unattended);
            unattendedFace.emplace(Prompter::seam(), std::make_unique<UnattendedPrompter>());
        } else {
            prompts().answer(mb::Abort);
        }
        Recordset rs;
        QString query = QStringLiteral("SELECT 1 AS uno");
        {
            TestDeadline deadline(std::chrono::seconds(60)); // an endless retry fails instead of stalling
            gDB().AbrirRecordset(query, rs, &never);
        }
        EXPECT_EQ(rs.state(), ado::StateClosed);
    }
    // Only the operator pass recorded a prompt, with Critical added to the three-button style. The
    // log holds an Abortar answer.
    ASSERT_EQ(prompts().records().size(), 1u);
    EXPECT_EQ(prompts().records()[0].style, mb::AbortRetryIgnore + mb::Critical);
    EXPECT_TRUE(readAll(path(QStringLiteral("KXERR.LOG"))).contains(QStringLiteral("Abortar")));
    // gDB's own connection is unharmed.
    Recordset rs;
    QString query = QStringLiteral("SELECT 1 AS uno");
    gDB().AbrirRecordset(query, rs);
    EXPECT_EQ(rs.state(), ado::StateOpen);
}
