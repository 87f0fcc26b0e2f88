// The state the application core keeps between calls is process state: a test guard puts all of it back, so what
// one test leaves (a configuration table name, a cache, a field list, a style) never reaches the next.
#include "TestSupport.h"
#include "core/AccessRecord.h"
#include "core/ConfigStore.h"
#include "core/FormStyling.h"
#include "core/Globals.h"
#include "core/SqlBuilders.h"
#include "db/DB_Dll.h"
#include "platform/util/ProgramSettings.h"
#include "platform/util/WorkGuard.h"

// The values are read before the guard exists, so they are the state the test started with; each
// check after the closing brace compares against these copies. A change the guard did not undo
// shows up as a mismatch with the copy taken here.
TEST(ProcessState, TheTestGuardPutsBackWhatTheCoreKeepsBetweenCalls) {
    const QString table = gTablaConfiguracion;
    const bool cacheMade = gCacheCfg.has_value();
    const bool preloaded = gCacheCfgCargada;
    const QStringList cached = cachedConfigPrograms();
    const size_t fields = gListaCamposSQL.size();
    const int style = EstiloActual;
    const QString menu = gMenu;
    const size_t rules = accessNameRules().size();
    const QStringList deposito = DB_Dll::programsWithoutDepositoView();
    const QString defaults = ProgramSettings::instance().defaultsPath();
    {
        // The guard has to be made before the first change: its destructor at the closing brace
        // puts the recorded state back, so any change made before it would stay.
        ProcessStateGuard guard;
        gTablaConfiguracion = QStringLiteral("otra_configuracion");
        // The cache is created here so that the insert through gCacheCfg below has a table to
        // write to; afterwards only whether a cache exists is compared, not its entries.
        InicializaCacheCfg();
        gCacheCfg->insert(QStringLiteral("K"), {QStringLiteral("v"), QString()});
        gCacheCfgCargada = true;
        cachedConfigPrograms() << QStringLiteral("OTRO");
        AgregaCampoSQL(QStringLiteral("Codigo"), QStringLiteral("1"), QStringLiteral("'"), false);
        EstiloActual = style + 3;
        gMenu = QStringLiteral("M7");
        // Only sizes are compared for the field list and the name rules, so one default-built rule
        // is enough to show a push that was not undone.
        accessNameRules().push_back(AccessNameRule{});
        DB_Dll::programsWithoutDepositoView() << QStringLiteral("OTRO");
        ProgramSettings::instance().setDefaultsPath(QStringLiteral("/no/such.defaults"));
        // The stop request is compared with false afterwards, not with a value read before, so the
        // guard must clear it whatever it was.
        WorkGuard::requestStop();
    }
    EXPECT_EQ(gTablaConfiguracion, table);
    EXPECT_EQ(gCacheCfg.has_value(), cacheMade);
    EXPECT_EQ(gCacheCfgCargada, preloaded);
    EXPECT_EQ(cachedConfigPrograms(), cached);
    EXPECT_EQ(gListaCamposSQL.size(), fields);
    EXPECT_EQ(EstiloActual, style);
    EXPECT_EQ(gMenu, menu);
    EXPECT_EQ(accessNameRules().size(), rules);
    EXPECT_EQ(DB_Dll::programsWithoutDepositoView(), deposito);
    EXPECT_EQ(ProgramSettings::instance().defaultsPath(), defaults);
    EXPECT_FALSE(WorkGuard::stopRequested()) << "a cancel asked in one test reached the next";
}
