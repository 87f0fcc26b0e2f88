// Which phases a call runs, in which order, with which shared state: the mode dispatch as a table of
// cases, on phases that only record that they ran.
#include "UploadFixture.h"

#include "publisher/EnviarCatalogoWeb.h"
#include "publisher/UploadRun.h"

using namespace Qt::StringLiterals;

namespace {

// Holds what the recording phases share. The vector gets each phase's name in the order the
// dispatch ran them, and catalogueArticles is a copy of the run's article list, taken by the
// articles phase.
struct Log {
    std::vector<QString> phases;
    QStringList catalogueArticles;
};

// A phase that does no work. It records its name in the Log and then ends as act says, or with
// Continue when no act is given.
class RecordingPhase : public UploadPhase {
public:
    RecordingPhase(Log* log, QString name, std::function<PhaseEnd(UploadRun&)> act = {})
        : m_log(log), m_name(std::move(name)), m_act(std::move(act)) {}
    PhaseEnd run(UploadRun& r) override {
        // The name is pushed before act runs, so a phase whose act ends the run, or starts another
        // run, still appears in the log ahead of whatever act causes.
        m_log->phases.push_back(m_name);
        return m_act ? m_act(r) : PhaseEnd::Continue;
    }

private:
    // Not owned. It points at the fixture's m_log, which outlives every phase that recording()
    // makes.
    Log* m_log;
    QString m_name;
    std::function<PhaseEnd(UploadRun&)> m_act;
};

class UploadDispatch : public ErpTest {
protected:
    void SetUp() override {
        ErpTest::SetUp();
        // The dispatch only needs an open web connection; any open connection will do.
        SqliteFixture::create(folder(), u"WEB"_s, QString());
        // This open connection is what the last test closes in order to get NotConnected.
        gCnnMySQL().open(SqliteFixture::connectionText(folder(), u"WEB"_s));
    }

    /// Phases that record their names; the articles phase records the catalogue and, like the real one,
    /// names a category when `categories` is set.
    UploadPhases recording(bool categories = true, PhaseEnd afterDelete = PhaseEnd::Continue) {
        UploadPhases p;
        p.cuentas = std::make_shared<RecordingPhase>(&m_log, u"cuentas"_s);
        // afterDelete is captured by value, so the phase keeps the case's choice after recording()
        // returns. EndRun here stops the "old lines not deleted" case after the delete, with the
        // outcome Left.
        p.catalogosDelete = std::make_shared<RecordingPhase>(&m_log, u"catalogos borrar"_s,
                                                             [afterDelete](UploadRun&) { return afterDelete; });
        p.catalogosLines = std::make_shared<RecordingPhase>(&m_log, u"catalogos lineas"_s);
        p.rubros = std::make_shared<RecordingPhase>(&m_log, u"rubros"_s);
        p.vendedores = std::make_shared<RecordingPhase>(&m_log, u"vendedores"_s);
        p.clientes = std::make_shared<RecordingPhase>(&m_log, u"clientes"_s);
        // The padded code "  12" in r.categories makes the dispatch add rubros before the lines.
        // The cases "catalogue, no store row" and "catalogue whose articles name no category"
        // differ only in that.
        p.articulos = std::make_shared<RecordingPhase>(&m_log, u"articulos"_s, [this, categories](UploadRun& r) {
            m_log.catalogueArticles = r.catalogueArticles;
            if (categories)
                r.categories << u"  12"_s;
            return PhaseEnd::Continue;
        });
        p.precios = std::make_shared<RecordingPhase>(&m_log, u"precios"_s);
        return p;
    }

    Log m_log;
};

TEST_F(UploadDispatch, ModeCatalogueAndStoreRowChooseThePhases) {
    // This is the order of a run without a catalogue. It has five phases, rubros first and precios
    // last, and never cuentas or the catalogue phases.
    const std::vector<QString> full{u"rubros"_s, u"vendedores"_s, u"clientes"_s, u"articulos"_s, u"precios"_s};
    struct Case {
        const char* name;
        QString mode;
        QString catalogue;
        bool storeRow;
        bool categories;
        QString listIn;
        std::vector<QString> phases;
        // list is in-out. A full run with an empty list sets it to "1", a given "7" stays "7", and
        // runs with a catalogue or with the modes precios and rubros leave it empty.
        QString listOut;
        UploadOutcome outcome = UploadOutcome::Finished;
        PhaseEnd afterDelete = PhaseEnd::Continue;
    };
    // A catalogue of blanks counts as none and gives the full run. The catalogue "99", which has
    // no rows in the ERP, still runs cuentas, the delete and the lines, but not articulos. A mode
    // other than exactly "rubros" or "precios" gives the full run.
    const Case cases[] = {
        {"full run", {}, {}, true, true, {}, full, u"1"_s},
        {"full run keeps a given list", {}, u"  "_s, true, true, u"7"_s, full, u"7"_s},
        {"catalogue, no store row",
         {},
         u"1"_s,
         false,
         true,
         {},
         {u"cuentas"_s, u"catalogos borrar"_s, u"articulos"_s, u"rubros"_s, u"catalogos lineas"_s},
         {}},
        {"catalogue whose articles name no category",
         {},
         u"1"_s,
         false,
         false,
         {},
         {u"cuentas"_s, u"catalogos borrar"_s, u"articulos"_s, u"catalogos lineas"_s},
         {}},
        {"catalogue, store row",
         {},
         u"1"_s,
         true,
         true,
         {},
         {u"cuentas"_s, u"catalogos borrar"_s, u"catalogos lineas"_s},
         {}},
        {"catalogue without rows",
         {},
         u"99"_s,
         false,
         true,
         {},
         {u"cuentas"_s, u"catalogos borrar"_s, u"catalogos lineas"_s},
         {}},
        {"old lines not deleted",
         {},
         u"1"_s,
         false,
         true,
         {},
         {u"cuentas"_s, u"catalogos borrar"_s},
         {},
         UploadOutcome::Left,
         PhaseEnd::EndRun},
        {"vendedores is no phase of its own", u"vendedores"_s, {}, true, true, {}, full, u"1"_s},
        {"Rubros is not rubros", u"Rubros"_s, {}, true, true, {}, full, u"1"_s},
        {"rubros alone, even with a catalogue", u"rubros"_s, u"1"_s, false, true, {}, {u"rubros"_s}, {}},
        {"precios alone keeps the list as given", u"precios"_s, {}, true, true, {}, {u"precios"_s}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // storeRow decides the catalogue's path. With the store row only the delete and the lines
        // run; without it the articles, and the categories they name, are sent in between.
        makeErp(20, c.storeRow);
        // The log and the banner are cleared so the checks below see only this case's run.
        m_log = {};
        m_banner.events.clear();
        RecordingWindow window;
        QString list = c.listIn;
        EXPECT_EQ(EnviarCatalogoWeb(c.catalogue, &window, c.mode, 0, list, recording(c.categories, c.afterDelete)),
                  c.outcome);
        EXPECT_EQ(m_log.phases, c.phases);
        EXPECT_EQ(list, c.listOut);
        // The banner counts as opened only when its first event is the start line. A run with a
        // mode must leave it unopened.
        const bool banner = !m_banner.events.empty() && m_banner.events.front() == u"inicio Enviando informacion";
        EXPECT_EQ(banner, c.mode.isEmpty()) << "only a run without a mode opens the banner";
        // Every case lists at least one phase. A catalogue run is recognised by cuentas coming
        // first, and only then is the window written once with the heading and the trimmed
        // catalogue, for example "… N° 1".
        const bool catalogueRun = c.phases.front() == u"cuentas";
        EXPECT_EQ(window.grabado, catalogueRun ? std::vector<QString>{u"PREPARANDO INFORMACIÓN DE CATÁLOGO N° "_s +
                                                                      c.catalogue.trimmed()}
                                               : std::vector<QString>{});
    }
}

TEST_F(UploadDispatch, TheCatalogueGivesEachOfItsArticlesOnce) {
    makeErp(20, false);
    // A repeated line, and a code holding a quote (the sample's article 13).
    erp(u"INSERT INTO V_MV_INSERT (IdInsert, FINALIZADO, IdArticulo) SELECT IdInsert, 0, IdArticulo FROM V_MV_INSERT "
        "WHERE IdArticulo LIKE '%4'"_s);
    QStringList expected;
    Recordset rs = gDB().gCnn().execute(u"SELECT DISTINCT IdArticulo FROM V_MV_INSERT WHERE IdInsert = 1"_s);
    for (; !rs.eof(); rs.moveNext())
        expected << rs.value(u"IdArticulo"_s).toString();
    // The expected codes keep their leading blanks and the quote, so equal lists show that none of
    // them is trimmed or lost on the way into catalogueArticles.
    ASSERT_TRUE(expected.contains(u"                   1013'B"_s));
    QString list;
    // " 1 " still names catalogue 1. Both lists are sorted before the comparison, so only which
    // codes arrive, and how often, is checked.
    EXPECT_EQ(EnviarCatalogoWeb(u" 1 "_s, nullptr, QString(), 0, list, recording()), UploadOutcome::Finished);
    QStringList got = m_log.catalogueArticles;
    got.sort();
    expected.sort();
    EXPECT_EQ(got, expected);
}

TEST_F(UploadDispatch, NothingRunsWithoutAConnectionOrDuringAnotherRun) {
    makeErp(20);
    QString list;
    UploadPhases phases = recording();
    UploadOutcome inner = UploadOutcome::Finished;
    // The banner lets events run: a second start arrives while the first is still working.
    phases.clientes = std::make_shared<RecordingPhase>(&m_log, u"clientes"_s, [&](UploadRun&) {
        QString other;
        inner = EnviarCatalogoWeb(QString(), nullptr, u"precios"_s, 0, other, recording());
        return PhaseEnd::Continue;
    });
    EXPECT_EQ(EnviarCatalogoWeb(QString(), nullptr, QString(), 0, list, phases), UploadOutcome::Finished);
    EXPECT_EQ(inner, UploadOutcome::AlreadyRunning);
    EXPECT_EQ(m_log.phases,
              (std::vector<QString>{u"rubros"_s, u"vendedores"_s, u"clientes"_s, u"articulos"_s, u"precios"_s}));

    gCnnMySQL().close();
    m_log = {};
    m_banner.events.clear();
    // With the web connection closed, the call returns NotConnected before any phase runs and
    // before the banner opens.
    EXPECT_EQ(EnviarCatalogoWeb(QString(), nullptr, QString(), 0, list, recording()), UploadOutcome::NotConnected);
    EXPECT_TRUE(m_log.phases.empty());
    EXPECT_TRUE(m_banner.events.empty());
}

} // namespace
