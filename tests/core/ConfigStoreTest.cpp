// The configuration store on a SQLite ERP file and on the test MariaDB.
#include "ConfigFixture.h"

#include "platform/util/ProgramFolder.h"

// Runs on each backend the macro instantiates.
class ConfigStore : public ConfigTest {};
INSTANTIATE_DB_BACKENDS(ConfigStore);

// Statements are built as literal SQL. Keys are trimmed, groups are kept as given and single
// quotes are doubled. The group DATOS, in any case, adds no GRUPO condition. The read and write
// forms differ in spacing around "=", and a bracketed key is upper-cased in the read only.
TEST(ConfigStatements, KeysAndGroupsAreQuotedLiterals) {
    ProcessStateGuard state;
    gDB().gConnString.clear(); // SQL Server's literals
    // The table name appears as given in every statement except the read for the bracketed key.
    gTablaConfiguracion = QStringLiteral("ta_configuracion");
    struct Case {
        const char* key;
        const char* group;
        const char* read;
        const char* write;
    } cases[] = {
        {"TopConsArt", "DATOS", "SELECT VALOR, valoraux FROM ta_configuracion with(nolock)  WHERE CLAVE = 'TopConsArt'",
         "SELECT * FROM ta_configuracion with(nolock)  WHERE CLAVE = 'TopConsArt'"},
        {" TopConsArt ", "Ventas ",
         "SELECT VALOR, valoraux FROM ta_configuracion with(nolock)  WHERE CLAVE = 'TopConsArt' AND GRUPO ='Ventas '",
         "SELECT * FROM ta_configuracion with(nolock)  WHERE CLAVE = 'TopConsArt' AND GRUPO = 'Ventas '"},
        {"[fecha hasta]", "datos",
         "SELECT VALOR, VALORAUX FROM TA_CONFIGURACION WITH(NOLOCK)  WHERE CLAVE = '[FECHA HASTA]'",
         "SELECT * FROM ta_configuracion with(nolock)  WHERE CLAVE = '[fecha hasta]'"},
        {"x' OR '1'='1", "O'Brien",
         "SELECT VALOR, valoraux FROM ta_configuracion with(nolock)  WHERE CLAVE = 'x'' OR ''1''=''1' AND GRUPO "
         "='O''Brien'",
         "SELECT * FROM ta_configuracion with(nolock)  WHERE CLAVE = 'x'' OR ''1''=''1' AND GRUPO = 'O''Brien'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(configReadStatement(QString::fromUtf8(c.key), QString::fromUtf8(c.group)), QString::fromUtf8(c.read));
        EXPECT_EQ(configWriteStatement(QString::fromUtf8(c.key), QString::fromUtf8(c.group)),
                  QString::fromUtf8(c.write));
    }
}

// Cfg matches key and group without regard to blanks or case and puts VALORAUX, or empty, into
// aux. A missing key gives a single blank. The group DATOS finds SOLOVENTAS even though it is
// filed under Ventas, but Compras does not.
TEST_P(ConfigStore, ReadsAKeyAndItsAuxiliaryValue) {
    run(row("'DATOS'", "'TOPCONSART'", "'50'", "'aux1'"));
    run(row("'Ventas'", "'SOLOVENTAS'", "'v'"));
    run(row("'Ventas'", "'DOBLE'", "'ventas'"));
    run(row("'Compras'", "'DOBLE'", "'compras'", "'c'"));
    // THEME is stored as blanks, and the cases expect "1" for it in any group.
    run(row("'DATOS'", "'THEME'", "'  '"));
    run(row("'DATOS'", "'O''BRIEN'", "'irlanda'"));
    run(row("'DATOS'", "'[FECHA HASTA]'", "'31/12/2026'"));
    struct Case {
        const char* key;
        const char* group;
        const char* value;
        const char* aux;
    } cases[] = {
        {" TopConsArt ", "DATOS", "50", "aux1"},
        {"topconsart", "datos", "50", "aux1"},
        {"SOLOVENTAS", "datos", "v", ""},
        {"DOBLE", "Compras", "compras", "c"},
        {"SOLOVENTAS", "Compras", " ", ""},
        {"NOEXISTE", "DATOS", " ", ""},
        {"THEME", "DATOS", "1", ""},
        {"theme", "Otro", "1", ""},
        {"O'Brien", "DATOS", "irlanda", ""},
        {"x' OR '1'='1", "DATOS", " ", ""},
        {"[fecha hasta]", "DATOS", "31/12/2026", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " / " + c.group);
        // aux starts non-empty to show that Cfg overwrites it, with empty when the row has no
        // auxiliary value.
        QString aux = QStringLiteral("antes");
        EXPECT_EQ(Cfg(QString::fromUtf8(c.key), aux, QString::fromUtf8(c.group)), QString::fromUtf8(c.value));
        EXPECT_EQ(aux, QString::fromUtf8(c.aux));
    }

    // Without a connection there is nothing to read, and the auxiliary value is left alone.
    gDB().gOpenFlag = false;
    QString aux = QStringLiteral("antes");
    EXPECT_EQ(Cfg(QStringLiteral("TOPCONSART"), aux), QString());
    EXPECT_EQ(aux, QStringLiteral("antes"));
    // Restored so that the rest of the test sees gDB as open.
    gDB().gOpenFlag = true;
}

// The first write trims the key and upper-cases it, trims the value, files it under DATOS with a
// NULL auxiliary value and policy false, and later writes of the key update that same row.
TEST_P(ConfigStore, WritesTheRowItFindsAndOnlyThatOne) {
    Connection& cnn = gDB().gCnn();
    GrabaCfg(QStringLiteral(" TopConsArt "), Variant(QStringLiteral(" SI ")));
    auto all = rows(cnn);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].group, QStringLiteral("DATOS"));
    EXPECT_EQ(all[0].clave, QStringLiteral("TOPCONSART"));
    EXPECT_EQ(all[0].valor, QStringLiteral("SI"));
    EXPECT_TRUE(all[0].auxNull);
    EXPECT_FALSE(all[0].policy);

    // The same key, written with blanks around it, updates that row; an empty auxiliary value keeps the stored one.
    GrabaCfg(QStringLiteral("TopConsArt"), Variant(QStringLiteral("NO")), QStringLiteral(" a "));
    // An integer is stored as the text "7", and the " a " written before stays as the trimmed "a".
    GrabaCfg(QStringLiteral(" TopConsArt"), Variant(7));
    all = rows(cnn);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].valor, QStringLiteral("7"));
    EXPECT_EQ(all[0].aux, QStringLiteral("a"));

    // A key of two groups: a named group updates its own row, "DATOS" the first one found; never both.
    run(row("'Ventas'", "'DOBLE'", "'ventas'"));
    run(row("'Compras'", "'DOBLE'", "'compras'"));
    GrabaCfg(QStringLiteral("DOBLE"), Variant(QStringLiteral("c2")), QString(), false, QStringLiteral("Compras"));
    all = rows(cnn, QStringLiteral("WHERE CLAVE = 'DOBLE' ORDER BY VALOR"));
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].group + u'=' + all[0].valor, QStringLiteral("Compras=c2"));
    EXPECT_EQ(all[1].group + u'=' + all[1].valor, QStringLiteral("Ventas=ventas"));
    GrabaCfg(QStringLiteral("DOBLE"), Variant(QStringLiteral("d")));
    // The updated row now carries the group DATOS, and the DOBLE count stays at two, so no row was
    // added.
    all = rows(cnn, QStringLiteral("WHERE CLAVE = 'DOBLE' AND VALOR = 'd' AND GRUPO = 'DATOS'"));
    EXPECT_EQ(all.size(), 1u);
    EXPECT_EQ(rows(cnn, QStringLiteral("WHERE CLAVE = 'DOBLE'")).size(), 2u);

    // Quotes are data, in keys and values alike.
    GrabaCfg(QStringLiteral("O'Brien"), Variant(QStringLiteral("x' OR '1'='1")));
    // The key is stored upper-cased with its quote, and Cfg finds it again in lower case.
    all = rows(cnn, QStringLiteral("WHERE CLAVE = 'O''BRIEN'"));
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].valor, QStringLiteral("x' OR '1'='1"));
    EXPECT_EQ(Cfg(QStringLiteral("o'brien")), QStringLiteral("x' OR '1'='1"));
    // The four rows are TOPCONSART, the two DOBLE rows and O'BRIEN.
    EXPECT_EQ(rows(cnn).size(), 4u);

    // A delete removes the row; a delete of a key that is not there writes nothing.
    GrabaCfg(QStringLiteral("TopConsArt"), Variant(), QString(), false, QStringLiteral("DATOS"), true, true);
    // The second delete finds no row, and the empty error log below shows it is not treated as a
    // failure.
    GrabaCfg(QStringLiteral("TopConsArt"), Variant(), QString(), false, QStringLiteral("DATOS"), true, true);
    EXPECT_TRUE(rows(cnn, QStringLiteral("WHERE CLAVE = 'TOPCONSART'")).empty());
    EXPECT_EQ(rows(cnn).size(), 3u);
    EXPECT_EQ(errorLog(), QString());
}

// An ERP converted by hand: every text column plain TEXT, and no key at all.
TEST_P(ConfigStore, WritesOneRowOfAKeylessTableOfTextColumns) {
    Connection& cnn = gDB().gCnn();
    run(QStringLiteral("DROP TABLE TA_CONFIGURACION"));
    run(QStringLiteral(
            "CREATE TABLE TA_CONFIGURACION (GRUPO TEXT NULL, CLAVE TEXT NULL, VALOR TEXT NULL, VALORAUX TEXT "
            "NULL, PoliticaNegocio %1 NULL)")
            .arg(sqlite() ? QStringLiteral("BIT") : QStringLiteral("TINYINT")));
    run(row("'DATOS'", "'EMPRESA'", "'Ferreteria Sur'"));
    run(row("'DATOS'", "'GOUR_CLASEPR'", "'2'"));
    run(row("'DATOS'", "'FTP_CODIGOCTA'", "'C-77'", "'cuenta'"));
    run(row("'DATOS'", "'SHOPCART_CARPETAIMG'", "NULL"));
    run(row("'Ventas'", "'DOBLE'", "'ventas'"));
    run(row("'Compras'", "'DOBLE'", "'compras'"));
    run(row("'DATOS'", "'REPETIDA'", "'igual'"));
    run(row("'DATOS'", "'REPETIDA'", "'igual'"));
    // Each row is rendered as group/key=value, with "+aux" only when the auxiliary value is not
    // NULL. Sorting makes the comparison independent of the order the server returns.
    const auto table = [&] {
        QStringList out;
        for (const Row& r : rows(cnn))
            out << r.group + u'/' + r.clave + u'=' + r.valor + (r.auxNull ? QString() : u'+' + r.aux);
        out.sort();
        return out;
    };
    QStringList expected = table();
    // Edits the expected list in place. If "from" is absent nothing changes, and the next
    // comparison then fails against the table.
    const auto changes = [&](const QString& from, const QString& to) {
        const qsizetype at = expected.indexOf(from);
        if (at >= 0)
            expected[at] = to;
        expected.sort();
    };

    // The mixed-case key still finds the upper-case row, and the write reports success.
    EXPECT_TRUE(GrabaCfg(QStringLiteral("GOUR_ClasePr"), Variant(QStringLiteral("5"))));
    changes(QStringLiteral("DATOS/GOUR_CLASEPR=2"), QStringLiteral("DATOS/GOUR_CLASEPR=5"));
    EXPECT_EQ(table(), expected);
    EXPECT_TRUE(GrabaCfg(QStringLiteral("SHOPCART_CARPETAIMG"), Variant(QStringLiteral("Imagenes"))));
    // A NULL value renders as nothing after "=".
    changes(QStringLiteral("DATOS/SHOPCART_CARPETAIMG="), QStringLiteral("DATOS/SHOPCART_CARPETAIMG=Imagenes"));
    EXPECT_EQ(table(), expected);
    EXPECT_TRUE(GrabaCfg(QStringLiteral("FTP_CODIGOCTA"), Variant(QStringLiteral("C-78")), QStringLiteral("otra")));
    changes(QStringLiteral("DATOS/FTP_CODIGOCTA=C-77+cuenta"), QStringLiteral("DATOS/FTP_CODIGOCTA=C-78+otra"));
    EXPECT_EQ(table(), expected);
    EXPECT_TRUE(
        GrabaCfg(QStringLiteral("DOBLE"), Variant(QStringLiteral("c2")), QString(), false, QStringLiteral("Compras")));
    changes(QStringLiteral("Compras/DOBLE=compras"), QStringLiteral("Compras/DOBLE=c2"));
    EXPECT_EQ(table(), expected);
    EXPECT_TRUE(GrabaCfg(QStringLiteral("EMPRESA"), Variant(), QString(), false, QStringLiteral("DATOS"), true, true));
    expected.removeOne(QStringLiteral("DATOS/EMPRESA=Ferreteria Sur"));
    EXPECT_EQ(table(), expected);
    EXPECT_EQ(Cfg(QStringLiteral("GOUR_CLASEPR")), QStringLiteral("5"));
    EXPECT_EQ(Cfg(QStringLiteral("FTP_CODIGOCTA")), QStringLiteral("C-78"));
    EXPECT_EQ(errorLog(), QString());

    // Two rows alike in every value: SQLite changes the one it read; a server, which cannot tell them apart,
    // changes neither and the failure is logged.
    const bool written = GrabaCfg(QStringLiteral("REPETIDA"), Variant(QStringLiteral("otro")));
    if (sqlite()) {
        EXPECT_TRUE(written);
        changes(QStringLiteral("DATOS/REPETIDA=igual"), QStringLiteral("DATOS/REPETIDA=otro"));
        EXPECT_EQ(errorLog(), QString());
    } else {
        EXPECT_FALSE(written);
        const QString log = errorLog();
        EXPECT_TRUE(log.contains(QStringLiteral("REPETIDA"))) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("Insufficient key column information"))) << log.toStdString();
    }
    EXPECT_EQ(table(), expected);
}

// With the table dropped, each read raises the statement's own box and then the reader's "- Cfg "
// box, and the answers decide the result.
TEST_P(ConfigStore, AFailedReadAsksAndAFailedWriteIsLogged) {
    run(QStringLiteral("DROP TABLE TA_CONFIGURACION"));
    const auto cfgBoxes = [this] {
        int n = 0;
        for (const PromptRecord& r : prompts().records())
            n += r.title.contains(QStringLiteral("- Cfg ")) ? 1 : 0;
        return n;
    };
    // The statement's own box first, then the reader's: Ignore goes on to the empty result.
    prompts().answer(mb::Abort).answer(mb::Ignore);
    QString aux = QStringLiteral("antes");
    EXPECT_EQ(Cfg(QStringLiteral("TopConsArt"), aux), QStringLiteral(" "));
    EXPECT_EQ(cfgBoxes(), 1);
    // Abort and Retry leave with the empty text.
    prompts().answer(mb::Abort).answer(mb::Retry);
    EXPECT_EQ(Cfg(QStringLiteral("TopConsArt")), QString());
    EXPECT_EQ(cfgBoxes(), 2);

    // The write's failure is logged with the function name and the upper-cased key, but not the
    // value.
    prompts().answer(mb::Abort);
    GrabaCfg(QStringLiteral("ClaveApi"), Variant(QStringLiteral("valor-secreto")));
    const QString log = errorLog();
    EXPECT_TRUE(log.contains(QStringLiteral("GrabaCfg"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("CLAVEAPI"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("valor-secreto")));
    // Every queued answer was used, so each failure raised exactly the boxes expected.
    EXPECT_EQ(prompts().pending(), 0u);
}

// The cache is a matter of the suite's other programs; SQLite is enough to show it.
class ConfigCacheUse : public ConfigTest {};
// SQLite only.
INSTANTIATE_TEST_SUITE_P(Sqlite, ConfigCacheUse, ::testing::Values(Db::Sqlite), dbParamName);

// This program is not in cachedConfigPrograms, so the preload builds no cache and Cfg sees the
// table's update.
TEST_P(ConfigCacheUse, ThisProgramAlwaysReadsTheDatabase) {
    run(row("'DATOS'", "'A'", "'1'"));
    EXPECT_FALSE(CacheCfgHabilitado());
    EXPECT_EQ(Cfg(QStringLiteral("A")), QStringLiteral("1"));
    run(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = '2'"));
    CfgCachePrecargarConfiguracion(true);
    EXPECT_EQ(Cfg(QStringLiteral("A")), QStringLiteral("2"));
    EXPECT_FALSE(gCacheCfg.has_value());
}

TEST_P(ConfigCacheUse, AProgramThatKeepsTheCacheReadsItAfterThePreload) {
    // Adding this program's lower-cased name turns the cache on.
    cachedConfigPrograms() << paths::executableName().toLower();
    ASSERT_TRUE(CacheCfgHabilitado());
    run(row("'DATOS'", "'A'", "'1'"));
    run(row("'Ventas'", "'B'", "'2'", "'b'"));
    run(row("NULL", "'SINGRUPO'", "'3'"));
    run(row("'DATOS'", "'GRANDE'", "'" + QString(8001, u'x') + "'"));
    CfgCachePrecargarConfiguracion(true);
    EXPECT_TRUE(gCacheCfgCargada);
    QString v, a;
    // The cached lookup trims the key and ignores the case of the group.
    EXPECT_TRUE(CfgCacheObtener(QStringLiteral(" b "), v, a, QStringLiteral("ventas")));
    EXPECT_EQ(v + u'/' + a, QStringLiteral("2/b"));
    // A row with a NULL group is found under DATOS.
    EXPECT_TRUE(CfgCacheObtener(QStringLiteral("SINGRUPO"), v, a, QStringLiteral("DATOS")));
    // The 8001-character value is left out by the preload. After Cfg reads it from the table, it
    // is in the cache.
    EXPECT_FALSE(CfgCacheObtener(QStringLiteral("GRANDE"), v, a, QStringLiteral("DATOS")));

    // Later changes in the table are not seen until the key is written or the cache emptied.
    run(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = '9' WHERE CLAVE = 'A'"));
    // The cache still holds the preloaded "1", not the table's "9".
    EXPECT_EQ(Cfg(QStringLiteral("A")), QStringLiteral("1"));
    EXPECT_EQ(Cfg(QStringLiteral("GRANDE")), QString(8001, u'x'));
    EXPECT_TRUE(CfgCacheObtener(QStringLiteral("GRANDE"), v, a, QStringLiteral("DATOS")));
    // Writing the key through GrabaCfg refreshes its cached value.
    GrabaCfg(QStringLiteral("A"), Variant(QStringLiteral("5")));
    EXPECT_EQ(Cfg(QStringLiteral("A")), QStringLiteral("5"));

    // A blank key with DATOS empties the whole cache and marks it as not loaded.
    CfgCacheQuitar(QStringLiteral(" "), QStringLiteral("DATOS"));
    EXPECT_TRUE(gCacheCfg->isEmpty());
    EXPECT_FALSE(gCacheCfgCargada);
}
