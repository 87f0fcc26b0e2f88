// The frequently used settings, the company data and the server's date, on a SQLite ERP file.
#include "ConfigFixture.h"

#include "core/StartupSettings.h"

#include <QLocale>
#include <clocale>

class StartupSettings : public ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // An apostrophe in the user name checks that looking up the user's own row quotes the
        // name.
        gUsuarioSistema = QStringLiteral("O'Brien");
        // These are the user and business-unit tables the settings read. They stay empty until a
        // test inserts rows.
        run(QStringLiteral("CREATE TABLE ta_usuarios (Nombre %1, UNegocio %2, verproforma BIT NULL, CLASEPUSA %1)")
                .arg(text(50), text(4)));
        run(QStringLiteral("CREATE TABLE v_ta_unidadNegocio (codigo %1, razon_social %2, Cuit %3, PDV %3)")
                .arg(text(4), text(60), text(20)));
    }
    void set(const char* key, const QString& value) {
        // Adds one configuration row in section DATOS. The value goes between apostrophes as
        // given, without doubling.
        run(row("'DATOS'", QStringLiteral("'%1'").arg(QLatin1String(key)), "'" + value + "'"));
    }
    QString stored(const char* key) {
        auto all = rows(gDB().gCnn(), QStringLiteral("WHERE CLAVE = '%1'").arg(QLatin1String(key)));
        // Gives the value when exactly one row has the key, and otherwise a text with the row
        // count. That way a missing or duplicated row shows up in the failed comparison.
        return all.size() == 1 ? all[0].valor : QStringLiteral("(%1 rows)").arg(all.size());
    }
};
INSTANTIATE_TEST_SUITE_P(Sqlite, StartupSettings, ::testing::Values(Db::Sqlite), dbParamName);

TEST_P(StartupSettings, AFreshDatabaseGivesTheDefaultsAndStoresTheColours) {
    // The path is passed with a trailing slash, and the task documents path is that path followed
    // by KXDOCTareas.klb.
    CfgMasUsadas(folder() + u'/');
    EXPECT_EQ(gTablaConfiguracion, QStringLiteral("ta_configuracion"));
    EXPECT_FALSE(gSettings.showStockInLookups);
    EXPECT_FALSE(gSettings.timberTrade);
    EXPECT_FALSE(gSettings.passwordForCreditLimit);
    EXPECT_TRUE(gSettings.workOrders);
    EXPECT_FALSE(gConfidencialidad);
    EXPECT_FALSE(gUtilizarFechaDia);
    EXPECT_EQ(gSettings.customersTitle, QString());
    EXPECT_EQ(gSettings.decimals, QStringLiteral(" "));
    EXPECT_EQ(gSettings.defaultTop, QStringLiteral("1000"));
    EXPECT_EQ(gSettings.period, 0);
    EXPECT_EQ(gUNegocio, QStringLiteral("   1"));
    EXPECT_EQ(gSettings.companyIvaCondition, 1);
    EXPECT_EQ(gSettings.companyIvaConditionText, QStringLiteral(" "));
    EXPECT_EQ(gSettings.taskDocumentsPath, folder() + QStringLiteral("/KXDOCTareas.klb"));
    // With no colours stored, the defaults are used and written back as the CFONDO and CLETRA
    // rows.
    EXPECT_EQ(gSettings.backgroundColour, 16774118);
    EXPECT_EQ(gSettings.textColour, 0);
    EXPECT_EQ(stored("CFONDO"), QStringLiteral("16774118"));
    EXPECT_EQ(stored("CLETRA"), QStringLiteral("0"));
    EXPECT_EQ(errorLog(), QString());
}

TEST_P(StartupSettings, StoredValuesAreConvertedAsTheSuiteReadsThem) {
    set("MostrarStockenConsultas", "si");
    set("UsaConsultaLike", " SI"); // compared untrimmed
    set("VALIDACODIGOBARRA", " si ");
    set("MADERERA", " no"); // not "NO" as read: true
    set("V_ModificaCPrecio", "no");
    set("C_ModificaCPrecio", "x");
    set("ModuloOrdenDeTrabajo", " no ");
    set("SS_CONFIDENCIALIDAD", "SI");
    set("UTILIZARFECHADIA", "si");
    set("TituloClientes", "  Clientes  ");
    set("CantidadDecimales", " 2 ");
    set("MaxDto", "1.234,5");
    set("PERIODO", "99999"); // no 16-bit number: skipped and logged
    set("CFondo", "16776960");
    set("CLetra", "255");
    set("UsaFacturaProforma", "SI");
    set("Top_Default", " 50");
    set("CONDIVAEMPRESA", "1");
    set("CONDICIONIVA_UN_2", " 4 ");
    // The user's row puts them in business unit "   2", with proforma flag 0 and price classes "
    // 1,2,3 ".
    run(QStringLiteral("INSERT INTO ta_usuarios VALUES ('O''Brien', '   2', 0, ' 1,2,3 ')"));
    run(QStringLiteral("INSERT INTO v_ta_unidadNegocio VALUES ('   2', 'Dos', '30-2', '1')"));

    CfgMasUsadas(folder() + u'/');
    EXPECT_TRUE(gSettings.showStockInLookups);
    EXPECT_FALSE(gSettings.useLikeLookups);
    EXPECT_TRUE(gSettings.validateBarcode);
    EXPECT_TRUE(gSettings.timberTrade);
    EXPECT_FALSE(gSettings.salesChangePrice);
    EXPECT_TRUE(gSettings.purchasesChangePrice);
    EXPECT_FALSE(gSettings.workOrders);
    EXPECT_TRUE(gConfidencialidad);
    EXPECT_TRUE(gUtilizarFechaDia);
    EXPECT_EQ(gSettings.customersTitle, QStringLiteral("Clientes"));
    EXPECT_EQ(gSettings.decimals, QStringLiteral(" 2 "));
    // Dots are thousands separators and the comma is the decimal point, so 1.234,5 reads as
    // 1234.5.
    EXPECT_DOUBLE_EQ(gSettings.maxDiscount, 1234.5);
    EXPECT_EQ(gSettings.period, 0);
    EXPECT_EQ(gSettings.backgroundColour, 16774118);
    EXPECT_EQ(gSettings.textColour, 255);
    EXPECT_EQ(stored("CFONDO"), QStringLiteral("16776960")); // replaced in memory only
    EXPECT_EQ(gSettings.defaultTop, QStringLiteral(" 50"));
    // The user's own row: business unit, proforma flag and price classes.
    EXPECT_EQ(gUNegocio, QStringLiteral("   2"));
    EXPECT_FALSE(gSettings.proformaInvoices);
    // The commas and spaces are dropped from " 1,2,3 ", which leaves 123.
    EXPECT_EQ(gSettings.userPriceClasses, QStringLiteral("123"));
    EXPECT_EQ(gSettings.companyIvaConditionText, QStringLiteral("4"));
    // CONDICIONIVA_UN_2, for the user's unit "   2", wins over the company-wide CONDIVAEMPRESA of
    // 1, and " 4 " is trimmed to 4.
    EXPECT_EQ(gSettings.companyIvaCondition, 4);
    const QString log = errorLog();
    EXPECT_TRUE(log.contains(QStringLiteral("CfgMasUsadas")) && log.contains(QStringLiteral("PERIODO")))
        << log.toStdString();
    // A single line ending means the bad PERIODO was the only entry logged.
    EXPECT_EQ(log.count(QStringLiteral("\r\n")), 1);
}

TEST_P(StartupSettings, CompanyDataFallsBackToTheCompanyWideKeys) {
    set("NOMBRE", " Empresa SA");
    set("cuit", "30-1");
    set("INICIOACTIVIDADES", " 01/01/2000 ");
    set("NROINGRESOSBRUTOS", " 901 ");
    set("CONDIVAEMPRESA", "1");
    set("INICIO_ACTIVIDADES_UN_8", " 01/02/2020 ");
    set("DOMICILIO_UN_8", "Calle 8 ");
    set("DOMICILIO_UN_7", "no se lee: la unidad no tiene CUIT");
    run(QStringLiteral("INSERT INTO v_ta_unidadNegocio VALUES ('   7', 'Siete', '', ' 0003 ')"));
    run(QStringLiteral("INSERT INTO v_ta_unidadNegocio VALUES ('   8', 'Ocho', '30-8', NULL)"));
    // Eight spaces is the address given when no address is read for the unit or the company.
    const QString blanks8(8, u' ');
    struct Case {
        const char* unit;
        QStringList expected; // name, tax, start, gross income, IVA, point of sale, address
    } cases[] = {
        {"7", {" Empresa SA", "30-1", "01/01/2000", "901", "1", "0003", blanks8}},
        {"   8", {"Ocho", "30-8", "01/02/2020", "901", "1", "", "Calle 8"}},
        {"", {" Empresa SA", "30-1", "01/01/2000", "901", "1", "", blanks8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        QStringList out(7);
        // Unit "7" matches the row "   7", which has no CUIT. So everything except its point of
        // sale 0003 comes from the company-wide keys. Unit 8 takes its own name, CUIT, trimmed
        // start date and address, with gross income and IVA falling back. An empty unit gets
        // company-wide values only. NOMBRE keeps its leading space, while the dates and numbers
        // are trimmed.
        CargaDatosEmpresa(QLatin1String(c.unit), out[0], out[1], out[2], out[3], out[4], out[5], out[6]);
        EXPECT_EQ(out, c.expected);
        // Reading company data leaves the company IVA condition at the CONDIVAEMPRESA value.
        EXPECT_EQ(gSettings.companyIvaCondition, 1);
    }
}

TEST_P(StartupSettings, TheServerDateIsTakenAsADateWhateverTheLocale) {
    // The SQLite file's server clock is the program's clock; a month-first locale must not turn
    // the 4th of March into the 3rd of April.
    TestClockGuard clock(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 890)));
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    std::setlocale(LC_ALL, "en_US.UTF-8");
    // With both the Qt and C locales set to month-first, the result must still be the 4th of
    // March, with the 890 milliseconds dropped.
    const QDateTime server = FechaServidor();
    std::setlocale(LC_ALL, "C");
    // Both locales are put back before the checks, so a failed check cannot leave them changed for
    // later tests.
    QLocale::setDefault(saved);
    EXPECT_EQ(server, QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    EXPECT_EQ(errorLog(), QString());
}

// A server without getDate(): the statement fails.
class ServerDateFailure : public StartupSettings {};
INSTANTIATE_TEST_SUITE_P(MariaDb, ServerDateFailure, ::testing::Values(Db::MariaDb), dbParamName);

TEST_P(ServerDateFailure, GivesTheLocalClockAndLogsIt) {
    TestClockGuard clock(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 890)));
    // Abort answers the failed statement's message box, so the call goes on to the local clock.
    prompts().answer(mb::Abort); // the statement's own box
    // The fallback is the test clock with its milliseconds dropped.
    EXPECT_EQ(FechaServidor(), QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    EXPECT_TRUE(errorLog().contains(QStringLiteral("FechaServidor"))) << errorLog().toStdString();
}
