// A run that cannot finish a table leaves it as it was: failures at one row answered each way, a link
// lost half-way, a server that stops answering, a delete that fails, and cancelling. A table that cannot
// roll back is written row by row, and the run says what stayed.
#include "MySqlProxy.h"
#include "TestDeadline.h"
#include "UploadFixture.h"

#include "platform/util/ErrorLog.h"
#include "platform/util/ProgramSettings.h"
#include "publisher/EnviarCatalogoWeb.h"
#include "publisher/UploadWords.h"

#include <QElapsedTimer>
#include <algorithm>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const std::vector<QString> OldRubros{u"viejo1|antes"_s, u"viejo2|antes"_s};
const std::vector<QString> NewRubros{u"1|uno"_s, u"2|dos 'b'"_s, u"3|tres\\"_s, u"4|cuatro"_s, u"5|cinco"_s};

// Fixture that seeds a one-size ERP with five known rubros, and the web with two old rubros and
// one old client. Each test can then tell a table that kept its rows from one that was replaced.
class UploadFailure : public UploadTest {
protected:
    // Returns early when the base fixture skipped or failed, because the ERP and web helpers below
    // need what the base set up.
    void SetUp() override {
        UploadTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        makeErp(1);
        // The sample's own rubros are removed first, so a run sends exactly the five rows that
        // NewRubros expects, with codes that carry the ERP's leading blanks.
        erp(u"DELETE FROM V_TA_RUBROS"_s);
        erp(u"INSERT INTO V_TA_RUBROS (idRubro, Descripcion) VALUES ('   1', 'uno'), ('   2', 'dos ''b'''), "
            "('   3', 'tres\\'), ('   4', 'cuatro'), ('   5', 'cinco')"_s);
        // These two old rows are what OldRubros expects whenever a run leaves the table as it was.
        web(u"INSERT INTO rubros VALUES ('viejo1', 'antes'), ('viejo2', 'antes')"_s);
        // The lone old client shows whether a later table was touched: a run that stops at rubros
        // never replaces it.
        web(u"INSERT INTO clientes (codigo) VALUES ('viejo')"_s);
    }
    // Rows of the web rubros table as "id|descripcion" strings, the form OldRubros, NewRubros and
    // without() use.
    std::vector<QString> rubros() { return webRows(u"SELECT idrubro, descripcion FROM rubros"_s); }
    // Expected rows when one code is refused and passed over: NewRubros minus that code's entry.
    // Matching on code + '|' keeps "3" from also dropping a code such as "31". without("3") gives
    // codes 1, 2, 4 and 5.
    std::vector<QString> without(const QString& code) {
        std::vector<QString> rows;
        for (const QString& r : NewRubros)
            if (!r.startsWith(code + u'|'))
                rows.push_back(r);
        return rows;
    }
    // Whole text of the error log in the test directory; tests look in it for the server's own
    // message, which the boxes must not show.
    QString errorLog() const { return readAll(path(QString::fromLatin1(errorlog::FileName))); }
};

TEST_F(UploadFailure, ARowTheServerRejectsIsAnsweredPerRow) {
    // The constraint makes the server refuse only row 3. Rows 1 and 2 are accepted before it, so
    // each case also shows whether those accepted rows were rolled back.
    web(u"ALTER TABLE rubros ADD CONSTRAINT sin_tres CHECK (idrubro <> '3')"_s);
    struct Case {
        const char* name;
        std::optional<int> answer; ///< nullopt: the unattended face answers
        std::vector<QString> rows;
        UploadOutcome outcome;
    };
    // Abort and the unattended face both end the run as Left with the old rows kept. Ignore passes
    // over row 3, sends the other four rows and finishes.
    const Case cases[] = {
        {"leave", mb::Abort, OldRubros, UploadOutcome::Left},
        {"unattended", std::nullopt, OldRubros, UploadOutcome::Left},
        {"go on without the row", mb::Ignore, without(u"3"_s), UploadOutcome::Finished},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case puts back the two old rows, since the previous case may have replaced them.
        web(u"DELETE FROM rubros"_s);
        web(u"INSERT INTO rubros VALUES ('viejo1', 'antes'), ('viejo2', 'antes')"_s);
        // The number of records before the run, so each case checks only the box that it caused.
        const size_t before = prompts().records().size();
        // The override is held in an optional so it lasts only for this case's run. It is reset
        // right after the run, before the checks and the next case.
        std::optional<SeamOverride<Prompter>> unattendedFace;
        if (c.answer)
            prompts().answer(*c.answer);
        else
            unattendedFace.emplace(Prompter::seam(), std::make_unique<UnattendedPrompter>());
        QString list;
        EXPECT_EQ(EnviarCatalogoWeb(QString(), nullptr, QString(), 0, list), c.outcome);
        unattendedFace.reset();
        EXPECT_EQ(rubros(), c.rows);
        // The box's title and text are checked only when prompts() gave the answer; for the
        // unattended case the test does not look at prompts().
        if (c.answer) {
            ASSERT_EQ(prompts().records().size(), before + 1) << "one box, for the rejected row";
            const PromptRecord& box = prompts().records().back();
            EXPECT_EQ(box.title, u"Aviso al Operador"_s);
            EXPECT_TRUE(box.text.startsWith(u"La base de datos web no acepto lo enviado para rubros 3: la fila no "
                                            "cumple una regla de la tabla."_s))
                << "the box names the row and says why in plain words: " << box.text.toStdString();
            // The constraint's name may appear only in the log, which the check below requires for
            // every case.
            EXPECT_FALSE(box.text.contains(u"sin_tres"_s)) << "the server's own text is for the log";
        }
        EXPECT_TRUE(errorLog().contains(u"sin_tres"_s)) << errorLog().toStdString();
        // Compares two booleans: clientes still holds only 'viejo' exactly when the run did not
        // finish. Leaving stops before clientes is reached, while finishing replaces its rows.
        EXPECT_EQ(webRows(u"SELECT codigo FROM clientes"_s) == std::vector<QString>{u"viejo"_s},
                  c.outcome != UploadOutcome::Finished)
            << "leaving ends the run: later tables are not touched";
    }
}

TEST_F(UploadFailure, RetryAfterTheCauseIsRemovedSendsEveryRow) {
    // The server refuses row 3 while a flag is set; the flag lives in a table outside the transaction, so
    // clearing it while the box is up lets the retry through.
    web(u"CREATE TABLE bloqueo (codigo VARCHAR(20)) ENGINE=MEMORY"_s);
    // The flag row for code 3; the trigger below refuses any rubro whose code is in bloqueo.
    web(u"INSERT INTO bloqueo VALUES ('3')"_s);
    web(u"CREATE TRIGGER rubros_bloqueo BEFORE INSERT ON rubros FOR EACH ROW BEGIN IF (SELECT COUNT(*) FROM bloqueo "
        "WHERE codigo = NEW.idrubro) > 0 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'rubro bloqueado'; END IF; "
        "END"_s);
    // The only queued answer, Retry, goes to the box for row 3.
    prompts().answer(mb::Retry);
    // The hook acts only on the box for row 3 and removes the flag, so the retried insert finds
    // nothing blocking it.
    prompts().onPrompt = [this](const PromptRecord& r) {
        if (r.text.contains(u"rubros 3"_s))
            web(u"DELETE FROM bloqueo"_s);
    };
    QString list;
    // The "rubros" mode sends only that table.
    EXPECT_EQ(EnviarCatalogoWeb(QString(), nullptr, u"rubros"_s, 0, list), UploadOutcome::Finished);
    EXPECT_EQ(rubros(), NewRubros);
    // A single box: the retry went through, so row 3 was not refused a second time.
    EXPECT_EQ(prompts().records().size(), 1u);
}

// A loss that ends the run: the web database drops the run's transaction with the link (at a row, or at the
// transaction's COMMIT), or the ERP stops giving the catalogue's lines half-way. Nothing the run sent can be sent
// again or passed over, so the box offers no "Reintentar" or "Omitir" and says that the publication stops; the
// table keeps its previous rows.
TEST_F(UploadFailure, ALostLinkKeepsThePreviousRowsAndItsBoxSaysTheRunStops) {
    // Caps the running time of all three cases together at 120 seconds.
    const TestDeadline deadline(120s);
    enum class Loss { AtARow, AtCommit, ErpLinesStop };
    struct Case {
        const char* name;
        Loss loss;
        QString boxStart;
        QString boxEnds; ///< the words before the line that says where the detail is kept
    };
    const Case cases[] = {
        {"the link lost at a row", Loss::AtARow, u"La base de datos web no acepto lo enviado para rubros"_s,
         u"se perdio la conexion con la base de datos web. La publicacion se detiene."_s},
        {"the link lost at COMMIT", Loss::AtCommit, u"La base de datos web no confirmo lo enviado"_s,
         u"se perdio la conexion con la base de datos web. La publicacion se detiene."_s},
        {"the ERP's lines stop half-way", Loss::ErpLinesStop, u"No se pudieron leer del ERP las filas de catalogos"_s,
         u"La publicacion se detiene."_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case reconnects straight to the server, since the previous case killed its
        // connection or opened it through a proxy.
        ConectarMySQL(m_server.host, m_database, m_server.user, m_server.password, QString());
        web(u"DELETE FROM rubros"_s);
        web(u"INSERT INTO rubros VALUES ('viejo1', 'antes'), ('viejo2', 'antes')"_s);
        // The catalogue lines before the run, so that every case can check that none of them
        // changed.
        const std::vector<QString> lines = webRows(u"SELECT * FROM catalogos"_s);
        std::optional<MySqlProxy> proxy;
        QString catalogue;
        if (c.loss == Loss::AtARow) {
            // The server's id for the run's own connection, so the hook can kill exactly that
            // connection and no other.
            Recordset id = gCnnMySQL().execute(u"SELECT CONNECTION_ID() AS id"_s);
            const QString connection = id.value(u"id"_s).toString();
            // The hook fires when the banner shows row 3 of 5. Rows 1 and 2 have then gone inside
            // the transaction that dies with the connection.
            m_banner.onLine = [&, connection](const QString& line) {
                if (line == u"Enviando Rubros, Procesando 3 de 5") {
                    ASSERT_EQ(m_server.adminSql(u"KILL "_s + connection), 0);
                }
            };
        } else if (c.loss == Loss::AtCommit) {
            // The proxy stands between the run and the server and drops the link when it sees a
            // COMMIT.
            proxy.emplace(m_server.port);
            proxy->dropOn("COMMIT");
            // The guard lasts only to the end of this branch, so only this connection opens
            // through the proxy. The reconnection after the run goes straight to the server.
            EnvGuard port("EM_TAVELIN_MYSQL_PORT", QByteArray::number(proxy->port()));
            ConectarMySQL(m_server.host, m_database, m_server.user, m_server.password, QString());
            ASSERT_EQ(gCnnMySQL().state(), ado::StateOpen);
        } else {
            // The catalogue's second line cannot be read: the first has gone to the web by then.
            catalogue = u"1"_s;
            // Copies catalogue 1's line so it has at least two. Only the copy is made unreadable,
            // so the first line is read and sent before the failure.
            erp(u"INSERT INTO V_MV_INSERT SELECT * FROM V_MV_INSERT WHERE IdInsert = 1"_s);
            ASSERT_GE(erpCount(u"SELECT COUNT(*) AS n FROM V_MV_INSERT WHERE IdInsert = 1"_s), 2);
            // Builds the column list for a view over the renamed table. For every line of
            // catalogue 1 after the first, Observaciones becomes json('roto'), which SQLite
            // rejects as malformed JSON when the row is read.
            Recordset columns = gDB().gCnn().execute(u"SELECT name FROM pragma_table_info('V_MV_INSERT')"_s);
            QStringList names;
            for (; !columns.eof(); columns.moveNext()) {
                const QString name = columns.value(u"name"_s).toString();
                names << (name.compare(u"Observaciones"_s, Qt::CaseInsensitive) == 0
                              ? u"CASE WHEN rowid > (SELECT MIN(rowid) FROM V_MV_INSERT_T WHERE IdInsert = 1) THEN "
                                "json('roto') ELSE Observaciones END AS Observaciones"_s
                              : name);
            }
            // Confirms that the Observaciones column was found; otherwise the view would read
            // every line and the case would test nothing.
            ASSERT_TRUE(names.join(u',').contains(u"json"_s));
            // The table is renamed and a view takes its old name, so the run reads through the
            // view without knowing it.
            erp(u"ALTER TABLE V_MV_INSERT RENAME TO V_MV_INSERT_T"_s);
            erp(u"CREATE VIEW V_MV_INSERT AS SELECT "_s + names.join(u',') + u" FROM V_MV_INSERT_T"_s);
        }
        const size_t before = prompts().records().size();
        // A box that offers only OK can only be answered Ok.
        prompts().answer(mb::Ok);
        QString list;
        EXPECT_EQ(EnviarCatalogoWeb(catalogue, nullptr, QString(), 0, list, storedUploadSettings()),
                  UploadOutcome::Left);
        // The hook and the proxy are cleared before reconnecting straight to the server, so the
        // checks below read the server's real state.
        m_banner.onLine = nullptr;
        proxy.reset();
        ConectarMySQL(m_server.host, m_database, m_server.user, m_server.password, QString());
        EXPECT_EQ(rubros(), OldRubros);
        EXPECT_EQ(webRows(u"SELECT * FROM catalogos"_s), lines);
        ASSERT_EQ(prompts().records().size(), before + 1) << "one box: what was lost is not asked for again";
        const PromptRecord& box = prompts().records().back();
        // OkOnly with Critical means no "Reintentar" or "Omitir" button is offered.
        EXPECT_EQ(box.style, mb::OkOnly | mb::Critical) << "a box that offers what it cannot do";
        EXPECT_TRUE(box.text.startsWith(c.boxStart)) << box.text.toStdString();
        EXPECT_TRUE(box.text.contains(c.boxEnds)) << box.text.toStdString();
        EXPECT_FALSE(errorLog().isEmpty());
        // The box's line in the log says how it was answered, as every other box's does.
        const QStringList logLines = errorLog().split(u"\r\n"_s, Qt::SkipEmptyParts);
        const auto boxLine = std::find_if(logLines.crbegin(), logLines.crend(), [](const QString& line) {
            return line.contains(u"La publicacion se detiene."_s);
        });
        ASSERT_NE(boxLine, logLines.crend()) << errorLog().toStdString();
        EXPECT_TRUE(boxLine->endsWith(u"Respondio : Aceptar"_s)) << boxLine->toStdString();
    }
}

// What a stopped catalogue run reports of each table that rolls back is the one state the run left it in. The
// catalogue's articles join the catalogue's transaction behind a savepoint: "Omitir" on their refused delete takes them
// back to it, so they are not named with what was under way. "Omitir" on the refused start of the catalogue's
// transaction commits the catalogue's delete on its own: its lines are then gone from the web, neither arrived nor
// kept. Each refusal's box names the table.
TEST_F(UploadFailure, EachTableIsReportedInTheOneStateTheRunLeftIt) {
    const TestDeadline deadline(120s);
    // A short link timeout, so the frozen catalogue insert below ends the run quickly instead of
    // waiting on the default.
    ASSERT_TRUE(ProgramSettings::instance().setValue(QLatin1String(WebLinkTimeoutKey), u"2"_s));
    struct Case {
        const char* name;
        // The start of the statement the proxy refuses once, and how many matching statements it
        // lets through before that refusal.
        QByteArray refused;
        int passing;
        QString box;
        // The tables that the report lists as committed and as cleared. catalogos is always the
        // one listed as under way.
        QStringList committed;
        QStringList cleared;
        QString text;
    };
    // The account part of the end message, shared by both cases' expected text.
    const QString account = u"llegaron a la web los datos de la cuenta de la tienda (nombre, telefono, e-mail, "
                            "direccion y logo)"_s;
    const Case cases[] = {
        {"the articles' delete",
         "delete FROM articulos",
         0,
         u"La base de datos web no acepto lo enviado para articulos"_s,
         {u"cuentas"_s},
         {},
         u"El envio del catalogo a la web no termino: "_s + account +
             u"; las lineas del catalogo conservan lo publicado antes."_s},
        // The account's transaction starts first, the catalogue's second.
        {"the start of the catalogue's transaction",
         "SET autocommit=0",
         1,
         u"La base de datos web no acepto lo enviado para catalogos"_s,
         {u"cuentas"_s, u"articulos"_s, u"rubros"_s},
         {u"catalogos"_s},
         u"El envio del catalogo a la web no termino: "_s + account +
             u", los articulos y los rubros; de las lineas del catalogo se borro lo publicado antes y no llego lo "
             u"nuevo; lo demas conserva lo "
             "publicado antes."_s},
    };
    // Without the web store's row the catalogue's articles are sent too.
    erp(u"DELETE FROM V_TA_TPV"_s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MySqlProxy proxy(m_server.port);
        {
            EnvGuard port("EM_TAVELIN_MYSQL_PORT", QByteArray::number(proxy.port()));
            ConectarMySQL(m_server.host, m_database, m_server.user, m_server.password, QString());
        }
        ASSERT_EQ(gCnnMySQL().state(), ado::StateOpen);
        // Error 1142 with SQLSTATE 42000 is MySQL's "command denied" error, so the run sees an
        // ordinary refusal rather than a lost link.
        proxy.refuseOnce(c.refused, c.passing, 1142, "42000", "command denied to user");
        // Once the refusal has been passed over, the catalogue's insert freezes, so the run ends
        // as Left with catalogos still under way.
        proxy.freezeOn("INSERT INTO catalogos");
        const size_t before = prompts().records().size();
        // The first box, for the refusal, is answered Ignore. The second, for the lost link, is
        // answered Ok.
        prompts().answer(mb::Ignore).answer(mb::Ok);
        QString list;
        UploadReport report;
        EXPECT_EQ(EnviarCatalogoWeb(u"1"_s, nullptr, QString(), 0, list, storedUploadSettings(), &report),
                  UploadOutcome::Left);
        // Exactly two boxes: the refusal and the lost link.
        ASSERT_EQ(prompts().records().size(), before + 2);
        EXPECT_TRUE(prompts().records()[before].text.startsWith(c.box))
            << prompts().records()[before].text.toStdString();
        EXPECT_EQ(report.committed, c.committed);
        EXPECT_EQ(report.underWay, QStringList{u"catalogos"_s});
        EXPECT_EQ(report.cleared, c.cleared);
        // Checks the end message built from the report, with the account and the table states in
        // the case's order.
        EXPECT_TRUE(uploadEndText(UploadOutcome::Left, report).startsWith(c.text))
            << uploadEndText(UploadOutcome::Left, report).toStdString();
    }
}

TEST_F(UploadFailure, AServerThatStopsAnsweringEndsTheRunInBoundedTimeAndKeepsThePreviousRows) {
    const TestDeadline deadline(120s);
    // A short link timeout, so the silent server ends the run quickly instead of waiting on the
    // default.
    ASSERT_TRUE(ProgramSettings::instance().setValue(QLatin1String(WebLinkTimeoutKey), u"2"_s));
    MySqlProxy proxy(m_server.port);
    {
        EnvGuard port("EM_TAVELIN_MYSQL_PORT", QByteArray::number(proxy.port()));
        ConectarMySQL(m_server.host, m_database, m_server.user, m_server.password, QString());
    }
    ASSERT_EQ(gCnnMySQL().state(), ado::StateOpen);
    // The rows go, then nothing comes back and nothing more gets through: no reset, no answer.
    proxy.freezeOn("INSERT INTO rubros");
    // Although Retry is queued, a lost link is not tried again: only one box is recorded below.
    prompts().answer(mb::Retry);
    QElapsedTimer waited;
    waited.start();
    QString list;
    EXPECT_EQ(EnviarCatalogoWeb(QString(), nullptr, QString(), 0, list), UploadOutcome::Left);
    // Must end well within the test's deadline; the limit here is 60 seconds.
    EXPECT_LT(waited.elapsed(), 60000);
    // Confirms that the freeze was actually reached, so this case tested a silent server and not
    // some other failure.
    EXPECT_TRUE(proxy.frozen());
    EXPECT_EQ(rubros(), OldRubros);
    // The run stopped at rubros, so clientes keeps its old row.
    EXPECT_EQ(webRows(u"SELECT codigo FROM clientes"_s), std::vector<QString>{u"viejo"_s});
    ASSERT_EQ(prompts().records().size(), 1u) << "one box: a lost link is not tried again";
    EXPECT_FALSE(errorLog().isEmpty());
}

TEST_F(UploadFailure, ATableThatCannotRollBackIsSentRowByRowAndTheRunSaysWhatStayed) {
    struct Case {
        const char* engine;
        int answer;
        UploadOutcome outcome;
        std::vector<QString> rows;
        // The number of new rows the report says reached the table.
        long stored;
    };
    // Rows 1 and 2 are stored before the refused row 3.
    const std::vector<QString> beforeTheRefused{u"1|uno"_s, u"2|dos 'b'"_s};
    // A table that cannot roll back keeps whatever the run already did. Leaving keeps rows 1 and 2
    // with the old rows already deleted, so the outcome is PartlyPublished. Ignore goes on and
    // stores four rows.
    const Case cases[] = {
        {"MyISAM", mb::Abort, UploadOutcome::PartlyPublished, beforeTheRefused, 2},
        {"Aria", mb::Abort, UploadOutcome::PartlyPublished, beforeTheRefused, 2},
        {"MyISAM", mb::Ignore, UploadOutcome::Finished, without(u"3"_s), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.engine) + (c.answer == mb::Ignore ? " ignore" : " leave"));
        // The table is rebuilt for each case with that case's engine and the constraint that
        // refuses code 3.
        web(u"DROP TABLE rubros"_s);
        web(u"CREATE TABLE rubros (idrubro VARCHAR(20), descripcion VARCHAR(255), CONSTRAINT sin_tres CHECK "
            "(idrubro <> '3')) ENGINE="_s +
            QLatin1String(c.engine));
        web(u"INSERT INTO rubros VALUES ('viejo1', 'antes'), ('viejo2', 'antes')"_s);
        // The engines are learnt when the connection opens.
        ConectarMySQL(m_server.host, m_database, m_server.user, m_server.password, QString());
        EXPECT_FALSE(webTableKind(u"rubros"_s).transactional);
        // The lookup also accepts the table name in upper case.
        EXPECT_EQ(webTableKind(u"RUBROS"_s).engine, QLatin1String(c.engine));
        // clientes stays transactional, so only rubros falls back to being written row by row.
        EXPECT_TRUE(webTableKind(u"clientes"_s).transactional);
        const size_t before = prompts().records().size();
        prompts().answer(c.answer);
        QString list;
        UploadReport report;
        EXPECT_EQ(EnviarCatalogoWeb(QString(), nullptr, u"rubros"_s, 0, list, CatalogueUploadSettings(), &report),
                  c.outcome);
        const std::vector<LastingWebChange>& lasting = report.lasting;
        EXPECT_EQ(rubros(), c.rows) << "no row twice, and the old rows are gone for good";
        EXPECT_EQ(prompts().records().size(), before + 1) << "one box, for the refused row";
        // Exactly one lasting change is reported, for rubros: 2 old rows deleted and the case's
        // count of new rows stored.
        ASSERT_EQ(lasting.size(), 1u);
        EXPECT_EQ(lasting[0].table, u"rubros"_s);
        EXPECT_EQ(lasting[0].deleted, 2);
        EXPECT_EQ(lasting[0].stored, c.stored);
        if (c.outcome == UploadOutcome::PartlyPublished) {
            EXPECT_EQ(lastingChangesText(lasting),
                      u"rubros (%1): se borraron 2 filas anteriores y llegaron 2 filas nuevas"_s.arg(
                          QLatin1String(c.engine)));
        }
    }
}

TEST_F(UploadFailure, AFailedDeleteSendsNothingMore) {
    // The trigger refuses every delete on clientes, so the old rows cannot be removed.
    web(u"CREATE TRIGGER clientes_fijos BEFORE DELETE ON clientes FOR EACH ROW SIGNAL SQLSTATE '45000' SET "
        "MESSAGE_TEXT = 'no se borra'"_s);
    // The delete's box is answered Ignore.
    prompts().answer(mb::Ignore);
    RecordingWindow window;
    QString list;
    // Mode "clientes" with label 1, so every line on the window starts with "1 ".
    EXPECT_EQ(EnviarCatalogoWeb(QString(), &window, u"clientes"_s, 1, list), UploadOutcome::Finished);
    EXPECT_EQ(webRows(u"SELECT codigo FROM clientes"_s), std::vector<QString>{u"viejo"_s});
    // No "Procesando" line appears: after the failed delete, no row is sent.
    EXPECT_EQ(window.info, (std::vector<QString>{u"1 Enviando..."_s, u"1 Error al borrar"_s, u"1 Listo."_s}));
    // The single box is the one for the delete; no row reached an insert.
    EXPECT_EQ(prompts().records().size(), 1u) << "no row was tried";
    EXPECT_TRUE(errorLog().contains(u"no se borra"_s)) << "the skipped step is in the log";
}

TEST_F(UploadFailure, CancellingAsksAndYesKeepsThePreviousRows) {
    // The question is answered No in the first pass and Yes in the second.
    for (const int answer : {mb::No, mb::Yes}) {
        SCOPED_TRACE(answer == mb::Yes ? "yes" : "no");
        web(u"DELETE FROM rubros"_s);
        // Both tables are restored to their old rows before each pass.
        web(u"INSERT INTO rubros VALUES ('viejo1', 'antes'), ('viejo2', 'antes')"_s);
        web(u"DELETE FROM clientes"_s);
        web(u"INSERT INTO clientes (codigo) VALUES ('viejo')"_s);
        m_banner.events.clear();
        // The banner requests a cancel when a line starting with this text is shown: row 2 of the
        // rubros.
        m_banner.cancelAt = u"Enviando Rubros, Procesando 2 de"_s;
        const size_t before = prompts().records().size();
        prompts().answer(answer);
        QString list;
        const UploadOutcome outcome = EnviarCatalogoWeb(QString(), nullptr, QString(), 0, list);
        // Cancelling asks exactly one question.
        ASSERT_EQ(prompts().records().size(), before + 1);
        const PromptRecord& asked = prompts().records().back();
        EXPECT_EQ(asked.text, u"Seguro de cancelar"_s);
        EXPECT_EQ(asked.title, u"Atencion"_s);
        EXPECT_EQ(asked.style, mb::YesNo | mb::Question);
        const auto at =
            std::find(m_banner.events.begin(), m_banner.events.end(), u"mostrar Enviando Rubros, Procesando 2 de 5"_s);
        ASSERT_NE(at, m_banner.events.end());
        ASSERT_GE(m_banner.events.end() - at, 2);
        // The banner closes before the question is shown.
        EXPECT_EQ(*(at + 1), u"cerrar"_s) << "the banner closes before the question";
        if (answer == mb::No) {
            EXPECT_EQ(outcome, UploadOutcome::Finished);
            EXPECT_EQ(*(at + 2), u"mostrar "_s) << "an empty line clears the request";
            EXPECT_EQ(rubros(), NewRubros) << "the row being sent is sent";
            // With No, the run carries on: clientes ends with as many rows as the ERP has active
            // clients.
            EXPECT_EQ(webCount(u"clientes"_s),
                      erpCount(u"SELECT COUNT(*) AS n FROM Vt_Clientes WHERE dada_de_baja = 0 AND BLOQUEO = 0"_s))
                << "the run went on";
        } else {
            // With Yes, the run ends as Cancelled and both tables keep their old rows.
            EXPECT_EQ(outcome, UploadOutcome::Cancelled);
            EXPECT_EQ(rubros(), OldRubros);
            EXPECT_EQ(webRows(u"SELECT codigo FROM clientes"_s), std::vector<QString>{u"viejo"_s});
        }
    }
}

} // namespace
