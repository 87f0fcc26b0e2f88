// The statistics database: its configuration twin on both backends, its opening on SQLite files.
#include "ConfigFixture.h"

#include "core/StatisticsDatabase.h"

class StatisticsConfig : public ConfigTest {};
INSTANTIATE_DB_BACKENDS(StatisticsConfig);

TEST_P(StatisticsConfig, ReadsInAnyGroupAndWritesTheFirstRowFound) {
    kx(row("'BaseDeDatos'", "'TIMEOUT'", "'30'", "'t'"));
    kx(row("'Otro'", "'THEME'", "' '"));
    QString aux = QStringLiteral("antes");
    EXPECT_EQ(CfgKX(QStringLiteral(" TimeOut "), aux), QStringLiteral("30"));
    EXPECT_EQ(aux, QStringLiteral("t"));
    EXPECT_EQ(CfgKX(QStringLiteral("NoEsta"), aux), QStringLiteral(" "));
    EXPECT_EQ(aux, QString());
    EXPECT_EQ(CfgKX(QStringLiteral("theme")), QStringLiteral("1"));
    EXPECT_EQ(CfgKX(QStringLiteral("x' OR '1'='1")), QStringLiteral(" "));

    // The group is stored, never looked up: the existing row is updated and moves to the group given.
    GrabaCfgKX(QStringLiteral("TimeOut"), Variant(0), QStringLiteral(" x "), false, QStringLiteral("Nuevo"), false);
    auto all = rows(gDBEstadisticas().gCnn(), QStringLiteral("WHERE CLAVE = 'TIMEOUT'"));
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].group, QStringLiteral("Nuevo"));
    EXPECT_EQ(all[0].valor, QStringLiteral("0"));
    EXPECT_EQ(all[0].aux, QStringLiteral("x")); // trimmed whatever the trim flag says
    GrabaCfgKX(QStringLiteral("ORVOCORE_URL"), Variant(QStringLiteral(" https://a/b ")), QString(), false,
               QStringLiteral("DATOS"), true);
    EXPECT_EQ(CfgKX(QStringLiteral("orvocore_url")), QStringLiteral("https://a/b"));
    EXPECT_EQ(rows(gDBEstadisticas().gCnn()).size(), 3u);
    // The ERP's own table is never touched.
    EXPECT_TRUE(rows(gDB().gCnn()).empty());
}

TEST_P(StatisticsConfig, RetryRunsTheFailedStepAgainButNeverWithoutAPerson) {
    kx(QStringLiteral("DROP TABLE TA_CONFIGURACION"));
    const auto kxBoxes = [this] {
        int n = 0;
        for (const PromptRecord& r : prompts().records())
            n += r.title.contains(QStringLiteral("- CfgKX ")) ? 1 : 0;
        return n;
    };
    // The statement's own box, then the reader's: retried twice, then abandoned.
    prompts().answer(mb::Abort).answer(mb::Retry).answer(mb::Retry).answer(mb::Abort);
    EXPECT_EQ(CfgKX(QStringLiteral("TimeOut")), QString());
    EXPECT_EQ(kxBoxes(), 3);

    runmode::set(RunMode::Unattended);
    prompts().answer(mb::Abort).answer(mb::Retry);
    EXPECT_EQ(CfgKX(QStringLiteral("TimeOut")), QString());
    EXPECT_EQ(kxBoxes(), 4);
    EXPECT_EQ(prompts().pending(), 0u);
}

// Opening: a SQLite statistics file beside the ERP file stands for the database on the same server.
class StatisticsOpening : public ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        gDBEstadisticas().gCnn().close();
        gDBEstadisticas().gOpenFlag = false;
        gDB().gServidor = QStringLiteral("sqlite:") + folder();
        ASSERT_TRUE(ProgramSettings::instance().setValue(QString::fromLatin1(StatisticsLogin::PasswordKey),
                                                         QStringLiteral("clave-de-prueba")));
        gTimeOut = 0;
    }
    QString kxFile() const { return path(QStringLiteral("KX_ESTADISTICAS.sqlite")); }
};
INSTANTIATE_TEST_SUITE_P(Sqlite, StatisticsOpening, ::testing::Values(Db::Sqlite), dbParamName);

TEST_P(StatisticsOpening, TheTimeOutComesFromTheStatisticsDatabase) {
    struct Case {
        const char* stored; // nullptr: no row
        int16_t timeOut;
        const char* afterwards; // the row's value afterwards; nullptr: still no row
        const char* group;
    } cases[] = {
        {"30", 30, "30", "Otro"},        {"2.6", 3, "2.6", "Otro"},         {"40000", 45, "40000", "Otro"},
        {"abc", 45, "0", "BaseDeDatos"}, {nullptr, 45, "0", "BaseDeDatos"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        gDBEstadisticas().gCnn().open(SqliteFixture::connectionText(folder(), QStringLiteral("KX_ESTADISTICAS")));
        kx(QStringLiteral("DELETE FROM TA_CONFIGURACION"));
        if (c.stored)
            kx(row("'Otro'", "'TimeOut'", QStringLiteral("'%1'").arg(QLatin1String(c.stored))));
        gDBEstadisticas().gCnn().close();

        VerificaConexionKX();
        EXPECT_EQ(gTimeOut, c.timeOut);
        ASSERT_TRUE(gDBEstadisticas().gOpenFlag);
        auto all = rows(gDBEstadisticas().gCnn());
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0].valor, QLatin1String(c.afterwards));
        EXPECT_EQ(all[0].group, QLatin1String(c.group));
        gDBEstadisticas().gCnn().close();
    }
    DB_Dll& kxDb = gDBEstadisticas();
    EXPECT_EQ(kxDb.gDBName, QStringLiteral("KX_ESTADISTICAS"));
    EXPECT_EQ(kxDb.gUsuario, QStringLiteral("KX_ESTADISTICAS"));
    EXPECT_EQ(kxDb.gUserPassWord, QStringLiteral("clave-de-prueba"));
    EXPECT_EQ(kxDb.gServidor, gDB().gServidor);
    EXPECT_TRUE(prompts().records().empty());
}

TEST_P(StatisticsOpening, ASecondCallReopensAndAMissingDatabaseIsNoError) {
    VerificaConexionKX();
    ASSERT_TRUE(gDBEstadisticas().gOpenFlag);
    EXPECT_EQ(gTimeOut, 45);

    // The file goes away while it is open: only a call that really reopens can notice.
    ASSERT_TRUE(QFile::remove(kxFile()));
    VerificaConexionKX();
    EXPECT_FALSE(gDBEstadisticas().gOpenFlag);
    EXPECT_EQ(gTimeOut, 45);
    EXPECT_FALSE(QFile::exists(kxFile())); // never created in its place
    EXPECT_TRUE(prompts().records().empty());
    EXPECT_EQ(errorLog(), QString());
}

TEST_P(StatisticsOpening, TheLoginComesFromTheSettings) {
    // Without the password setting nothing is opened, and the log says which key is missing.
    writeFile(ProgramSettings::instance().path(), "[EM_Tavelin]\nEstadisticasSqlUsuario=\"otro\"\n");
    VerificaConexionKX();
    EXPECT_FALSE(gDBEstadisticas().gOpenFlag);
    EXPECT_EQ(gTimeOut, 45);
    EXPECT_TRUE(errorLog().contains(QLatin1String(StatisticsLogin::PasswordKey))) << errorLog().toStdString();

    // The tracked defaults file holds the password; the settings file overrides it key by key.
    ProgramSettings::instance().setDefaultsPath(QStringLiteral(EM_TAVELIN_DEFAULTS_FILE));
    QString password;
    ASSERT_TRUE(StatisticsLogin::password(password));
    EXPECT_FALSE(password.isEmpty());
    EXPECT_EQ(StatisticsLogin::user(), QStringLiteral("otro"));
    VerificaConexionKX();
    EXPECT_TRUE(gDBEstadisticas().gOpenFlag);
    EXPECT_EQ(gDBEstadisticas().gUsuario, QStringLiteral("otro"));
    EXPECT_EQ(gDBEstadisticas().gUserPassWord, password);
    ASSERT_TRUE(ProgramSettings::instance().setValue(QString::fromLatin1(StatisticsLogin::PasswordKey),
                                                     QStringLiteral("propia")));
    ASSERT_TRUE(StatisticsLogin::password(password));
    EXPECT_EQ(password, QStringLiteral("propia"));
    EXPECT_FALSE(errorLog().contains(password));
}
