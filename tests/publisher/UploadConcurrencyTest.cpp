// Two writers on one web shop: runs of the program take turns through the shop's named lock, and a deadlock
// with another writer sends the run's whole transaction again, never a part of it.
#include "MySqlProxy.h"
#include "TestDeadline.h"
#include "UploadFixture.h"

#include "platform/util/ErrorLog.h"
#include "platform/util/ProgramSettings.h"
#include "platform/util/Seam.h"
#include "publisher/EnviarCatalogoWeb.h"
#include "publisher/UploadRun.h"
#include "publisher/WebPublicationLock.h"

#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

/// What a catalogue run writes, table by table.
struct WebState {
    std::vector<QString> catalogos, articulos, rubros, cuentas;
    bool operator==(const WebState&) const = default;
};

void PrintTo(const WebState& s, std::ostream* os) {
    *os << "catalogos " << s.catalogos.size() << ", articulos " << s.articulos.size() << ", rubros " << s.rubros.size()
        << ", cuentas " << s.cuentas.size();
}

class UploadConcurrency : public UploadTest {
protected:
    void SetUp() override {
        UploadTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Without the web store's row a catalogue run sends its articles and categories as well, all in one
        // transaction with its lines.
        makeErp(60, false);
        QFile::remove(path(u"ImagenesWeb/thumbs3/logo.bmp"_s));
        web(u"CREATE TABLE ajena (n INT) ENGINE=InnoDB"_s);
        restoreWeb();
        m_before = state();
    }

    /// The shop as it was before the publication: an old catalogue, other catalogues, and rows of its own.
    void restoreWeb() {
        for (const char* t : {"cuentas", "catalogos", "articulos", "rubros", "ajena"})
            web(u"DELETE FROM "_s + QLatin1String(t));
        web(u"INSERT INTO cuentas (idcliente, nombre) VALUES ('DEMO01', 'antes')"_s);
        web(u"INSERT INTO catalogos (idCatalogo, idcliente, idArticulo) VALUES (1, 'DEMO01', 'viejo'), "
            "(2, 'DEMO01', 'otro catalogo')"_s);
        web(u"INSERT INTO articulos (idarticulo, descripcion) VALUES ('1004', 'vieja'), ('ajeno', 'de la tienda')"_s);
        web(u"INSERT INTO rubros (idrubro, descripcion) VALUES ('1', 'viejo'), ('ajeno', 'de la tienda')"_s);
        QFile::remove(errorLogPath());
    }
    WebState state() {
        return {webRows(u"SELECT idCatalogo, idArticulo, descripcion, precio FROM catalogos"_s),
                webRows(u"SELECT idarticulo, descripcion, precio1 FROM articulos"_s),
                webRows(u"SELECT idrubro, descripcion FROM rubros"_s),
                webRows(u"SELECT idcliente, nombre FROM cuentas"_s)};
    }
    /// The catalogue sent with nobody else writing.
    WebState undisturbed() {
        QString list;
        EXPECT_EQ(EnviarCatalogoWeb(u"1"_s, nullptr, QString(), 0, list, storedUploadSettings()),
                  UploadOutcome::Finished);
        const WebState s = state();
        EXPECT_NE(s.catalogos, m_before.catalogos);
        EXPECT_NE(s.articulos, m_before.articulos);
        EXPECT_NE(s.rubros, m_before.rubros);
        restoreWeb();
        return s;
    }
    QString errorLogPath() const { return path(QString::fromLatin1(errorlog::FileName)); }
    QString errorLog() const { return readAll(errorLogPath()); }
    /// 0 or 1: the shop's named lock taken by another connection without waiting.
    int takeLock(Connection& c) {
        return c.execute(u"SELECT GET_LOCK("_s + WebPublicationLock::nameSql() + u", 0)"_s).field(0).value().toInt32();
    }
    void releaseLock(Connection& c) { c.execute(u"SELECT RELEASE_LOCK("_s + WebPublicationLock::nameSql() + u")"_s); }

    WebState m_before;
};

/// The shop's own program, writing in a transaction of its own: it locks the rows of one table, then asks
/// for every article row. Against a run that holds the articles and is about to write that table, that is
/// a deadlock; the shop's transaction has changed more rows, so the server rolls the run's back.
class ShopWriter {
public:
    ShopWriter(const MariaDbServer& server, const QString& database) {
        m_c.open(server.connectionText());
        m_c.setDefaultDatabase(database);
    }
    ~ShopWriter() { finish(); }

    /// Locks the rows of `table` (an empty table: the place where rows would go), then waits (on a thread
    /// of its own) for the article rows and commits.
    void lockAgainstTheRun(const QString& table) {
        finish();
        ++m_transactions;
        m_c.beginTrans();
        m_c.execute(u"INSERT INTO ajena SELECT seq FROM seq_1_to_5000"_s);
        m_c.execute(u"SELECT * FROM "_s + table + u" FOR UPDATE"_s);
        m_waiting = std::thread([this] {
            try {
                m_c.execute(u"SELECT idarticulo FROM articulos FOR UPDATE"_s);
                m_c.commitTrans();
            } catch (const RuntimeError& e) {
                m_failure = e.description();
                try {
                    m_c.rollbackTrans();
                } catch (...) {
                }
            }
        });
    }
    /// Waits for the transaction on its way to end.
    void finish() {
        if (m_waiting.joinable())
            m_waiting.join();
    }
    int transactions() const { return m_transactions; }
    QString failure() const { return m_failure; }

private:
    Connection m_c;
    std::thread m_waiting;
    std::atomic<int> m_transactions{0};
    QString m_failure;
};

TEST_F(UploadConcurrency, ADeadlockSendsTheWholeTransactionAgainOrLeavesThePreviousCatalogue) {
    const TestDeadline deadline(240s);
    const WebState whole = undisturbed();
    struct Case {
        const char* name;
        const char* meets;  ///< the run's statement that meets the shop's writer
        const char* table;  ///< the table the shop's writer locks there
        int deadlocks;      ///< how many times it meets the writer
        bool refuseRestart; ///< the server refuses the catalogue's delete when it is sent again
        UploadOutcome outcome;
        size_t boxes;
    };
    const Case cases[] = {
        {"one deadlock: the catalogue arrives whole", "delete FROM rubros", "rubros", 1, false, UploadOutcome::Finished,
         0},
        {"one deadlock on a batch of lines in flight", "INSERT INTO catalogos", "catalogos", 1, false,
         UploadOutcome::Finished, 0},
        {"deadlocks every time: the run gives up", "delete FROM rubros", "rubros", 1000, false, UploadOutcome::Left, 1},
        {"a restart the server refuses: the run leaves", "delete FROM rubros", "rubros", 1, true, UploadOutcome::Left,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restoreWeb();
        // Lines go where no row is yet: an empty table, so that the shop's writer can lock that place
        // without waiting for the run.
        const bool noLines = QByteArray(c.table) == "catalogos";
        if (noLines)
            web(u"DELETE FROM catalogos"_s);
        MySqlProxy proxy(m_server.port);
        {
            EnvGuard port("EM_TAVELIN_MYSQL_PORT", QByteArray::number(proxy.port()));
            ConectarMySQL(m_server.host, m_database, m_server.user, m_server.password, QString());
        }
        ASSERT_EQ(gCnnMySQL().state(), ado::StateOpen);
        ShopWriter shop(m_server, m_database);
        std::atomic<int> met{0};
        proxy.beforeQuery(c.meets, [&] {
            if (met++ >= c.deadlocks)
                return;
            shop.lockAgainstTheRun(QLatin1String(c.table));
            if (c.refuseRestart)
                proxy.refuse("delete FROM catalogos", 1142, "42000", "DELETE command denied to user");
        });
        // Retry is no way round a deadlock: the statement alone would commit without what came before it. The box
        // that ends the run offers only "Aceptar".
        const size_t before = prompts().records().size();
        for (size_t i = 0; i < c.boxes; ++i)
            prompts().answer(mb::Ok);
        QString list;
        EXPECT_EQ(EnviarCatalogoWeb(u"1"_s, nullptr, QString(), 0, list, storedUploadSettings()), c.outcome);
        shop.finish();
        EXPECT_EQ(shop.failure(), QString()) << "the shop's writer got what it waited for";
        ASSERT_GE(met.load(), 1) << "the run met the shop's writer";

        WebState now = state();
        EXPECT_EQ(now.cuentas, whole.cuentas) << "the account is a transaction of its own, sent before";
        now.cuentas = whole.cuentas;
        WebState expected = whole;
        if (c.outcome != UploadOutcome::Finished)
            expected = {m_before.catalogos, m_before.articulos, m_before.rubros, whole.cuentas};
        if (noLines)
            std::erase_if(expected.catalogos, [](const QString& row) { return row.startsWith(u"2|"_s); });
        EXPECT_EQ(now, expected) << "the catalogue, its articles and categories arrive whole or not at all";
        EXPECT_EQ(webCount(u"ajena"_s), 5000L * shop.transactions()) << "the shop's own writes stay";

        ASSERT_EQ(prompts().records().size(), before + c.boxes);
        if (c.boxes) {
            const PromptRecord& box = prompts().records().back();
            EXPECT_EQ(box.style, mb::OkOnly | mb::Critical) << "neither a retry nor a skip keeps the tables whole";
            EXPECT_TRUE(box.text.contains(u". La publicacion se detiene."_s)) << box.text.toStdString();
        }
        const QString log = errorLog();
        EXPECT_TRUE(log.contains(u"Deadlock"_s)) << log.toStdString();
        const long restarts = log.count(u"La transaccion se envia de nuevo desde el principio"_s);
        if (c.refuseRestart) {
            EXPECT_EQ(restarts, 1);
            EXPECT_TRUE(prompts().records().back().text.startsWith(u"La base de datos web no acepto lo enviado"_s))
                << prompts().records().back().text.toStdString();
            EXPECT_TRUE(log.contains(u"DELETE command denied"_s)) << "the server's own words are in the log";
        } else if (c.outcome == UploadOutcome::Finished) {
            EXPECT_EQ(restarts, 1);
        } else {
            EXPECT_EQ(restarts, UploadRun::DeadlockRestarts);
            EXPECT_EQ(shop.transactions(), UploadRun::DeadlockRestarts + 1);
            EXPECT_TRUE(prompts().records().back().text.contains(u"el servidor la interrumpio por un bloqueo con otra "
                                                                 "operacion"_s))
                << prompts().records().back().text.toStdString();
        }
    }
}

TEST_F(UploadConcurrency, RunsToOneShopTakeTurns) {
    const TestDeadline deadline(120s);
    const WebState whole = undisturbed();
    ASSERT_TRUE(ProgramSettings::instance().setValue(QLatin1String(WebLockWaitKey), u"2"_s));
    struct Case {
        const char* name;
        std::optional<int> answer; ///< to the box when the wait is over; nullopt: the unattended face answers
        bool releasedMeanwhile;    ///< the other run ends while this one waits
        UploadOutcome outcome;
    };
    const Case cases[] = {
        {"the other run ends meanwhile", std::nullopt, true, UploadOutcome::Finished},
        {"too long a wait, answered leave", mb::Abort, false, UploadOutcome::Left},
        {"too long a wait, unattended", std::nullopt, false, UploadOutcome::Left},
        {"too long a wait, answered go on", mb::Ignore, false, UploadOutcome::Finished},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restoreWeb();
        ASSERT_EQ(takeLock(m_web), 1) << "another run of the same shop holds it";
        const size_t before = prompts().records().size();
        std::optional<SeamOverride<Prompter>> unattendedFace;
        if (c.answer)
            prompts().answer(*c.answer);
        else if (!c.releasedMeanwhile)
            unattendedFace.emplace(Prompter::seam(), std::make_unique<UnattendedPrompter>());
        Connection other;
        other.open(m_server.connectionText());
        other.setDefaultDatabase(m_database);
        int waits = 0;
        int heldByTheRun = -1;
        m_banner.events.clear();
        m_banner.onLine = [&](const QString& line) {
            if (line == QLatin1String(WebLockWaitLine) && ++waits == 1 && c.releasedMeanwhile)
                releaseLock(m_web);
            if (line.startsWith(u"Enviando Articulos, Procesando 1 de"_s))
                heldByTheRun = takeLock(other);
        };
        QString list;
        EXPECT_EQ(EnviarCatalogoWeb(u"1"_s, nullptr, QString(), 0, list, storedUploadSettings()), c.outcome);
        m_banner.onLine = nullptr;
        unattendedFace.reset();
        EXPECT_GE(waits, 1) << "the banner says why the run waits";
        EXPECT_EQ(prompts().records().size(), before + (c.answer ? 1 : 0));
        if (c.answer) {
            EXPECT_TRUE(prompts().records().back().text.contains(u"ocupada con otra publicacion"_s));
        }
        if (c.releasedMeanwhile) {
            EXPECT_EQ(heldByTheRun, 0) << "the run holds the lock while it writes";
        }
        if (c.outcome == UploadOutcome::Finished) {
            EXPECT_EQ(state(), whole);
        } else {
            EXPECT_EQ(state(), m_before) << "nothing is sent, the account included";
            if (!c.answer) {
                EXPECT_TRUE(errorLog().contains(u"ocupada con otra publicacion"_s)) << "unattended, the log says why";
            }
        }
        if (!c.releasedMeanwhile)
            releaseLock(m_web);
        EXPECT_EQ(takeLock(other), 1) << "the run has let go of the lock";
    }
}

} // namespace
