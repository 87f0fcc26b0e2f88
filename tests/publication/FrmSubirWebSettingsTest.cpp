/*
 * Drives the main window's publication settings through its widgets and checks what reaches the
 * configuration store, the point-of-sale rows and the prompts. Each test builds a form with
 * load(), acts on named children or on fields looked up by their setting key, then reads back
 * stored(), webStoreRows() or the records of prompts(). Message-box answers and input strings are
 * queued on prompts() before the action that opens the box, and one test swaps in the real Qt
 * dialogs instead. Where a save runs after the triggering event, the tests wait on the event loop
 * before reading the store.
 */
#include "MainWindowFixture.h"
#include "UserInput.h"

#include "platform/prompt_ui/QtPrompter.h"
#include "publication/MainWindowSettings.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

// The nine fields that the hosted-server box fills and locks; unticking must empty and unlock
// every one of them.
const char* const ServerKeys[] = {"FTPSERVER", "DIR_WEB_IMG", "SERVER",  "DBNAME", "USUARIO",
                                  "PASSWORD",  "PUERTO",      "FTPUSER", "FTPPASS"};

// With no point of sale added by the test, the web store row takes code 9999, and after the fixed
// '   1|Tienda Catalogo|True' part its values come from SERVER, DBNAME, USUARIO, PASSWORD and
// PUERTO in that order.
TEST_F(MainWindowTest, TickingHostedServersStoresThemAndAddsTheWebStoreRowOnce) {
    RecordingForm& f = load();
    child<QCheckBox>(f, "chkCfgServerOrvo")->setChecked(true);

    const std::pair<const char*, const char*> values[] = {
        {"FTPSERVER", "sitio.example/catalogo"},
        {"DIR_WEB_IMG", "catalogo/assets/images/"},
        {"SERVER", "192.0.2.7"},
        {"DBNAME", "brimond_catalogo"},
        {"USUARIO", "hosted_user"},
        {"PASSWORD", "hosted-pass"},
        {"PUERTO", "3306"},
        {"FTPUSER", "ftp@example.com"},
        {"FTPPASS", "ftp-pass"},
    };
    for (const auto& [key, value] : values) {
        EXPECT_EQ(f.campoTexto(QLatin1String(key)), QLatin1String(value)) << key;
        QLineEdit* e = field(QLatin1String(key));
        // isEnabledTo the direct parent tests the field's own enabled flag, so the result does not
        // depend on whether the window is shown.
        EXPECT_FALSE(e->isEnabledTo(e->parentWidget())) << key;
        // While the hosted values are in place every one of the nine fields is masked, not only
        // the two password fields.
        EXPECT_EQ(e->echoMode(), QLineEdit::Password) << key;
    }
    // Ticking saves at once without pressing Grabar: FTPSERVER lands under SHOPCART_SERVER and
    // FTPPASS under SHOPCART_PASS.
    EXPECT_EQ(stored(QStringLiteral("SHOPCART_SERVER")), QStringLiteral("sitio.example/catalogo"));
    EXPECT_EQ(stored(QStringLiteral("SHOPCART_PASS")), QStringLiteral("ftp-pass"));
    EXPECT_EQ(stored(QStringLiteral("CATALOGO_SERVER_ORVO")), QStringLiteral("SI"));
    EXPECT_EQ(webStoreRows(),
              std::vector<QString>{QStringLiteral(
                  "9999|9999|   1|Tienda Catalogo|True|192.0.2.7|brimond_catalogo|hosted_user|hosted-pass|3306")});
    EXPECT_EQ(child<QLabel>(f, "LblGrabado")->text(), QStringLiteral("Grabado correctamente!."));
    // The window holds what was stored.
    EXPECT_EQ(f.publicationSettings().ftp.server, QStringLiteral("sitio.example/catalogo"));
    EXPECT_EQ(f.publicationSettings().ftp.password, QStringLiteral("ftp-pass"));

    // Unticking unlocks and empties the nine fields, and stores nothing until "Grabar".
    child<QCheckBox>(f, "chkCfgServerOrvo")->setChecked(false);
    // Masking after unticking is decided per field: only PASSWORD and FTPPASS keep Password echo,
    // and the other seven show their text.
    for (const char* key : ServerKeys) {
        QLineEdit* e = field(QLatin1String(key));
        EXPECT_TRUE(e->text().isEmpty()) << key;
        EXPECT_TRUE(e->isEnabledTo(e->parentWidget())) << key;
        // Passwords stay masked while the user types his own.
        const bool password =
            QLatin1String(key) == QLatin1String("PASSWORD") || QLatin1String(key) == QLatin1String("FTPPASS");
        EXPECT_EQ(e->echoMode() == QLineEdit::Password, password) << key;
    }
    EXPECT_EQ(stored(QStringLiteral("SHOPCART_SERVER")), QStringLiteral("sitio.example/catalogo"));
    child<QPushButton>(f, "CmdGuardar")->click();
    // After Grabar the key holds an empty value, which stored() reports as an empty QString rather
    // than std::nullopt for an absent key.
    EXPECT_EQ(stored(QStringLiteral("SHOPCART_SERVER")), QString());
    // CATALOGO_SERVER_ORVO flips from SI to NO on the same save.
    EXPECT_EQ(stored(QStringLiteral("CATALOGO_SERVER_ORVO")), QStringLiteral("NO"));

    // Ticking again adds no second row and leaves the first as it was.
    child<QCheckBox>(f, "chkCfgServerOrvo")->setChecked(true);
    // Only the row count and the 9999 code are checked here.
    EXPECT_EQ(webStoreRows().size(), 1u);
    EXPECT_TRUE(webStoreRows()[0].startsWith(QStringLiteral("9999|9999|")));
}

TEST_F(MainWindowTest, ANewWebStoreRowTakesTheNextFreeCode) {
    // Taken codes count down from 9999: with 9999 and ' 9998' present the next free code is 9997,
    // so the padded ' 9998' is read as 9998 and is not skipped.
    pointOfSale(QStringLiteral("9999"), QStringLiteral("'80'"));
    pointOfSale(QStringLiteral(" 9998"), QStringLiteral("NULL"));
    RecordingForm& f = load();
    // The free code is already worked out when the form loads, before any save.
    EXPECT_EQ(f.codigoSucursalTPV(), QStringLiteral("9997"));
    field(QStringLiteral("SERVER"))->setText(QStringLiteral("db.example"));
    field(QStringLiteral("PUERTO"))->setText(QStringLiteral("3306"));
    child<QPushButton>(f, "CmdGuardar")->click();
    ASSERT_EQ(webStoreRows().size(), 1u);
    // Fields left empty on the form still go into the row; only its start up to the SERVER value
    // is checked.
    EXPECT_TRUE(webStoreRows()[0].startsWith(QStringLiteral("9997|9997|   1|Tienda Catalogo|True|db.example|")));
}

TEST_F(MainWindowTest, HostedServersWithoutTheirSettingsAreRefused) {
    // The defaults file supplies only HostedMySqlPassword, so ticking finds HostedCatalogueSite
    // among the settings that are missing.
    writeFile(path(QStringLiteral("test.defaults")), "[EM_Tavelin]\nHostedMySqlPassword=\"x\"\n");
    RecordingForm& f = load();
    field(QStringLiteral("FTPSERVER"))->setText(QStringLiteral("mi.sitio"));
    // The Ok answer is queued before the tick because the refusal box opens during setChecked.
    prompts().answer(mb::Ok);
    child<QCheckBox>(f, "chkCfgServerOrvo")->setChecked(true);
    ASSERT_EQ(prompts().records().size(), 1u);
    // The box names only missing settings: the absent site key appears and the supplied password
    // key does not.
    EXPECT_TRUE(prompts().records()[0].text.contains(QStringLiteral("HostedCatalogueSite")));
    EXPECT_FALSE(prompts().records()[0].text.contains(QStringLiteral("HostedMySqlPassword")));
    // A refused tick is undone, the user's own FTPSERVER text survives and no web store row is
    // written.
    EXPECT_FALSE(child<QCheckBox>(f, "chkCfgServerOrvo")->isChecked());
    EXPECT_EQ(f.campoTexto(QStringLiteral("FTPSERVER")), QStringLiteral("mi.sitio"));
    EXPECT_TRUE(webStoreRows().empty());
}

TEST_F(MainWindowTest, TheEditCodeUnlocksTheIdentityFields) {
    RecordingForm& f = load();
    // Returns 1 when all three identity fields are disabled, 0 when all are enabled and -1 for a
    // mix, so a partial unlock fails both checks.
    const auto locked = [&] {
        bool all = true, none = true;
        for (const char* key : {"CATALOGOS-RutaWeb", "CAT_CodigoOrvo", "IDBASE"}) {
            const bool enabled = field(QLatin1String(key))->isEnabledTo(child<QGroupBox>(f, "Frame2"));
            all = all && !enabled;
            none = none && enabled;
        }
        return all ? 1 : none ? 0 : -1;
    };
    EXPECT_EQ(locked(), 1);
    // This scripted answer differs only in letter case from the code typed in the next test, and
    // both unlock.
    prompts().input(QStringLiteral("cODIGO@12"));
    child<QPushButton>(f, "cmdEditar")->click();
    EXPECT_EQ(locked(), 0);
    EXPECT_EQ(child<QPushButton>(f, "cmdEditar")->text(), QStringLiteral("Bloquear edicion"));
    ASSERT_EQ(prompts().records().size(), 1u);
    EXPECT_EQ(prompts().records()[0].text, QStringLiteral("Ingrese la clave para habilitar la edicion:"));
    EXPECT_EQ(prompts().records()[0].title, QStringLiteral("Habilitar edicion"));

    // A second press locks without asking.
    child<QPushButton>(f, "cmdEditar")->click();
    EXPECT_EQ(locked(), 1);
    EXPECT_EQ(child<QPushButton>(f, "cmdEditar")->text(), QStringLiteral("Habilitar edicion"));
    EXPECT_EQ(prompts().records().size(), 1u);

    // A wrong, an empty or a cancelled answer locks and says nothing.
    for (const std::optional<QString>& answer : {std::optional<QString>(QStringLiteral("otra")),
                                                 std::optional<QString>(QString()), std::optional<QString>()}) {
        // An empty optional stands for a cancelled dialog; each of the three answers still opens a
        // prompt, which brings the records to 1 + 3 = 4.
        prompts().input(answer);
        child<QPushButton>(f, "cmdEditar")->click();
        EXPECT_EQ(locked(), 1);
        EXPECT_EQ(child<QPushButton>(f, "cmdEditar")->text(), QStringLiteral("Habilitar edicion"));
    }
    EXPECT_EQ(prompts().records().size(), 4u);
}

// The edit code is typed unseen: the box of the real dialogs shows dots, not the code.
TEST_F(MainWindowTest, TheEditCodeIsTypedUnseen) {
    setting(QStringLiteral("CATALOGOS-ConfigurarWeb"), QStringLiteral("SI"));
    // The real dialogs for this test only; the scripted prompter comes back at its end.
    SeamOverride<Prompter> realBoxes(Prompter::seam(), std::make_unique<QtPrompter>());
    RecordingForm& f = load();
    // ASSERT_NO_FATAL_FAILURE stops the test here if the helper's own assertions failed.
    ASSERT_NO_FATAL_FAILURE(showOnConfigureTab(f));

    std::optional<QLineEdit::EchoMode> echo;
    QTimer typist;
    // The real input dialog runs its own event loop inside the click, so this timer, firing every
    // 10 ms within that loop, is what finds the dialog, reads its echo mode and answers it.
    QObject::connect(&typist, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // Found by its class name: only the prompt layer builds dialogs.
            QWidget* box = w->inherits("QInputDialog") ? w : nullptr;
            // Once echo is set the dialog has already been answered, so later ticks do not type
            // into it again.
            if (!box || !box->isVisible() || echo)
                continue;
            // The echo mode is read before typing, while the box is still open.
            echo = box->findChild<QLineEdit*>()->echoMode();
            userinput::typeKeys(box, QStringLiteral("Codigo@12"));
            userinput::press(box, Qt::Key_Return);
        }
    });
    typist.start(10);
    userinput::click(child<QPushButton>(f, "cmdEditar"));
    typist.stop();

    // An unset optional here would mean the dialog never showed up.
    EXPECT_EQ(echo, QLineEdit::Password);
    EXPECT_EQ(child<QPushButton>(f, "cmdEditar")->text(), QStringLiteral("Bloquear edicion"));
    EXPECT_TRUE(field(QStringLiteral("IDBASE"))->isEnabled());
}

TEST_F(MainWindowTest, TickingTheWebCatalogueDerivesOnlyEmptyIdentityFields) {
    // The text that names the missing service address; both expected messages below are built from
    // it.
    const QString noService = QStringLiteral("la direccion del servicio OrvoCore (ORVOCORE_URL de la base de "
                                             "estadisticas, u OrvoCoreUrl en EM_Tavelin.conf)");
    // Nothing configured: nothing can be derived. The fields stay empty (they once read "0" and "//0/") and
    // the box names what is missing.
    {
        RecordingForm& bare = load();
        prompts().answer(mb::Ok);
        child<QCheckBox>(bare, "chkCfgCatalogoWeb")->setChecked(true);
        // trimmed() lets a field holding only blanks pass as empty.
        EXPECT_EQ(bare.campoTexto(QStringLiteral("IDBASE")).trimmed(), QString());
        EXPECT_EQ(bare.campoTexto(QStringLiteral("CATALOGOS-RutaWeb")).trimmed(), QString());
        ASSERT_EQ(prompts().records().size(), 1u);
        EXPECT_EQ(prompts().records()[0].text, QStringLiteral("No se pudo completar la ruta de la web: falta ") +
                                                   noService + QStringLiteral(" y el Id Base (ORVOCORE_IDBASE)."));
    }

    setting(QStringLiteral("ORVOCORE_IDBASE"), QStringLiteral("12"));
    RecordingForm& f = load();
    // links is cleared so the count at the end covers only the toggles from here on.
    f.links.clear();
    // The Id comes from ORVOCORE_IDBASE; the path needs the service's address, which is not configured.
    field(QStringLiteral("IDBASE"))->clear();
    prompts().answer(mb::Ok);
    child<QCheckBox>(f, "chkCfgCatalogoWeb")->setChecked(true);
    // Ticking shows FrmCatalogoWeb and Frame4 and hides CmdPublicar; the untick below hides
    // FrmCatalogoWeb and shows CmdPublicar again.
    EXPECT_FALSE(child<QGroupBox>(f, "FrmCatalogoWeb")->isHidden());
    // IDBASE was emptied above, so it takes 12 from ORVOCORE_IDBASE.
    EXPECT_EQ(f.campoTexto(QStringLiteral("IDBASE")), QStringLiteral("12"));
    EXPECT_EQ(f.campoTexto(QStringLiteral("CATALOGOS-RutaWeb")).trimmed(), QString());
    EXPECT_EQ(prompts().records().back().text,
              QStringLiteral("No se pudo completar la ruta de la web: falta ") + noService + u'.');
    EXPECT_FALSE(child<QGroupBox>(f, "Frame4")->isHidden());
    EXPECT_TRUE(child<QPushButton>(f, "CmdPublicar")->isHidden());

    // Filled fields keep their values; the service address comes from the settings.
    writeFile(path(QStringLiteral("EM_Tavelin.conf")), "[EM_Tavelin]\nOrvoCoreUrl=\"https://orvo.example/\"\n");
    // The conf file is written before this untick and retick, so the next tick can find
    // OrvoCoreUrl.
    child<QCheckBox>(f, "chkCfgCatalogoWeb")->setChecked(false);
    EXPECT_TRUE(child<QGroupBox>(f, "FrmCatalogoWeb")->isHidden());
    EXPECT_FALSE(child<QPushButton>(f, "CmdPublicar")->isHidden());
    field(QStringLiteral("CATALOGOS-RutaWeb"))->setText(QStringLiteral("https://tienda.example/miweb/45"));
    child<QCheckBox>(f, "chkCfgCatalogoWeb")->setChecked(true);
    EXPECT_EQ(f.campoTexto(QStringLiteral("IDBASE")), QStringLiteral("12"));
    // Both fields already hold text, so neither is derived even though the service address is now
    // known.
    EXPECT_EQ(f.campoTexto(QStringLiteral("CATALOGOS-RutaWeb")), QStringLiteral("https://tienda.example/miweb/45"));

    // A single space counts as empty, so the path is derived again, while IDBASE set to 7 is kept
    // and used.
    field(QStringLiteral("CATALOGOS-RutaWeb"))->setText(QStringLiteral(" "));
    field(QStringLiteral("IDBASE"))->setText(QStringLiteral("7"));
    child<QCheckBox>(f, "chkCfgCatalogoWeb")->setChecked(false);
    child<QCheckBox>(f, "chkCfgCatalogoWeb")->setChecked(true);
    // The address is used as written, trailing slash included, and '/7/' is appended to it, which
    // gives the double slash.
    EXPECT_EQ(f.campoTexto(QStringLiteral("CATALOGOS-RutaWeb")), QStringLiteral("https://orvo.example//7/"));
    // Nothing is stored until "Grabar"; every tick rebuilt the link from an emptied box, but the one whose box
    // already said what the link lacks.
    EXPECT_EQ(stored(QStringLiteral("CATALOGOS-ConfigurarWeb")), std::nullopt);
    // Five toggles since links was cleared, less the first tick whose box named the missing
    // address, make four.
    EXPECT_EQ(f.links.size(), 4u);
    // The link box stays empty although four rebuilds ran.
    EXPECT_TRUE(child<QLineEdit>(f, "txtLink")->text().isEmpty());
}

TEST_F(MainWindowTest, TheQrBoxShowsOnlyOnceTheSettingIsSaved) {
    RecordingForm& f = load();
    prompts().answer(mb::Ok); // no service address to complete the web path with
    child<QCheckBox>(f, "chkCfgCatalogoWeb")->setChecked(true);
    child<QCheckBox>(f, "chkCfgQrPredeterminado")->setChecked(true);
    // Ticking the configuration box alone neither shows nor ticks the tab's QR box; both wait for
    // cmdGrabar.
    EXPECT_TRUE(child<QCheckBox>(f, "chkQrPredeterminado")->isHidden());
    EXPECT_FALSE(child<QCheckBox>(f, "chkQrPredeterminado")->isChecked());

    field(QStringLiteral("CATALOGOS-NOMBRE-PUBLICO"))->setText(QStringLiteral("  Mi tienda "));
    // Cleared just before the save, so only the rebuilds that the save causes are counted.
    f.links.clear();
    child<QPushButton>(f, "cmdGrabar")->click();
    EXPECT_EQ(child<QLabel>(f, "LblGrabado")->text(), QStringLiteral("Grabado correctamente!."));
    EXPECT_EQ(stored(QStringLiteral("CATALOGOS-QR-USAR-PRED")), QStringLiteral("SI"));
    EXPECT_EQ(stored(QStringLiteral("CATALOGOS-ConfigurarWeb")), QStringLiteral("SI"));
    // The public name is stored trimmed: '  Mi tienda ' becomes 'Mi tienda'.
    EXPECT_EQ(stored(QStringLiteral("CATALOGOS-NOMBRE-PUBLICO")), QStringLiteral("Mi tienda"));
    EXPECT_FALSE(child<QCheckBox>(f, "chkQrPredeterminado")->isHidden());
    EXPECT_TRUE(child<QCheckBox>(f, "chkQrPredeterminado")->isChecked());
    // The save rebuilt the link, and ticking the tab's box rebuilt it once more.
    EXPECT_EQ(f.links, (std::vector<bool>{false, false}));
}

TEST_F(MainWindowTest, LeavingAnySettingsFieldStoresThePriceClass) {
    RecordingForm& f = load();
    f.show();
    QLineEdit* priceClass = field(QStringLiteral("GOUR_ClasePr"));
    priceClass->setText(QStringLiteral(" 4 "));
    QLineEdit* taskName = field(QStringLiteral("Nombre"));
    // The save runs once the event that moved the focus has been handled.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    // The focus-out goes to another field, Nombre, yet the price class is saved, trimmed from ' 4
    // ' to '4'.
    QCoreApplication::sendEvent(taskName, &out);
    EXPECT_TRUE(QTest::qWaitFor([&] { return stored(QStringLiteral("GOUR_ClasePr")) == QStringLiteral("4"); }));
    priceClass->clear();
    QCoreApplication::sendEvent(priceClass, &out);
    // An emptied field stores an empty value rather than removing the key.
    EXPECT_TRUE(QTest::qWaitFor([&] { return stored(QStringLiteral("GOUR_ClasePr")) == QString(); }));
    // Switching to another window is not leaving the field.
    priceClass->setText(QStringLiteral("5"));
    // ActiveWindowFocusReason marks a switch of window, which the form does not treat as leaving
    // the field.
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(priceClass, &away);
    // The fixed 50 ms wait gives a deferred save time to run, so the unchanged empty value shows
    // that none ran.
    QTest::qWait(50);
    EXPECT_EQ(stored(QStringLiteral("GOUR_ClasePr")), QString());
    f.hide();
}

// The field's lost-focus save lets events run. Run in the middle of the press that left the field, it let a
// quick click's release reach "Grabar" before its press did, and the click did nothing.
TEST_F(MainWindowTest, TheClickThatLeavesAFieldCountsTheFirstTime) {
    RecordingForm& f = load();
    ASSERT_NO_FATAL_FAILURE(showOnConfigureTab(f));

    // Ctrl+A and typing replace the field's text; clicking codigoOrvo then leaves GOUR_ClasePr and
    // starts its focus-out save.
    userinput::click(field(QStringLiteral("GOUR_ClasePr")));
    userinput::press(&f, Qt::Key_A, Qt::ControlModifier);
    userinput::typeKeys(&f, QStringLiteral("3"));
    userinput::click(field(QStringLiteral("codigoOrvo")));
    userinput::press(&f, Qt::Key_A, Qt::ControlModifier);
    userinput::typeKeys(&f, QStringLiteral("ZX9"));
    // The quick click on Grabar takes the focus from codigoOrvo, so that field's focus-out save
    // runs during the click; the 50 ms wait lets both finish before the store is read.
    ASSERT_TRUE(userinput::quickClick(child<QPushButton>(f, "CmdGuardar")));
    QTest::qWait(50);

    // FTP_CODIGOCTA receives codigoOrvo's text, so ZX9 being stored shows that the single click
    // ran the save.
    EXPECT_EQ(stored(QStringLiteral("FTP_CODIGOCTA")), QStringLiteral("ZX9")) << "the first click saved";
    EXPECT_EQ(child<QLabel>(f, "LblGrabado")->text(), QStringLiteral("Grabado correctamente!."));
    EXPECT_EQ(stored(QStringLiteral("GOUR_ClasePr")), QStringLiteral("3")) << "leaving the fields still saves";
    // The button is not left held down after the release.
    EXPECT_FALSE(child<QPushButton>(f, "CmdGuardar")->isDown());

    // Typed and left by closing the window: stored before the program ends.
    userinput::click(field(QStringLiteral("GOUR_ClasePr")));
    userinput::press(&f, Qt::Key_A, Qt::ControlModifier);
    userinput::typeKeys(&f, QStringLiteral("5"));
    // cmdSalir closes the window; unloads at one shows it unloaded once, and the 5 typed just
    // before is stored.
    ASSERT_TRUE(userinput::quickClick(child<QPushButton>(f, "cmdSalir")));
    QTest::qWait(50);
    EXPECT_EQ(f.unloads, 1);
    EXPECT_EQ(stored(QStringLiteral("GOUR_ClasePr")), QStringLiteral("5"));
}

TEST_F(MainWindowTest, SavedTextsComeBackUnchanged) {
    // Mixes an apostrophe, a backslash, an accented letter and double quotes, any of which quoting
    // or escaping on the way to storage would alter.
    const QString hard = QStringLiteral("O'Brien \\ Peña \"x\"");
    RecordingForm& f = load();
    for (const char* key : {"FTPSERVER", "FTPUSER", "FTPPASS", "RutaImagenes", "DIR_WEB_IMG", "codigoOrvo"})
        field(QLatin1String(key))->setText(hard);
    child<QLineEdit>(f, "txtcorreo")->setText(hard);
    // Server-tab fields are saved by CmdGuardar and catalogue fields by cmdGrabar, so both save
    // paths are covered.
    child<QPushButton>(f, "CmdGuardar")->click();
    for (const char* key : {"CATALOGOS-NOMBRE-PUBLICO", "CATALOGOS-RutaWeb", "CAT_CodigoOrvo", "IDBASE"})
        field(QLatin1String(key))->setText(hard);
    child<QPushButton>(f, "cmdGrabar")->click();
    EXPECT_EQ(child<QLabel>(f, "LblGrabado")->text(), QStringLiteral("Grabado correctamente!."));

    // A second load() builds a fresh form that reads every value back from storage.
    RecordingForm& again = load();
    for (const char* key : {"FTPSERVER", "FTPUSER", "FTPPASS", "RutaImagenes", "DIR_WEB_IMG", "codigoOrvo",
                            "CATALOGOS-NOMBRE-PUBLICO", "CATALOGOS-RutaWeb", "CAT_CodigoOrvo", "IDBASE"})
        EXPECT_EQ(again.campoTexto(QLatin1String(key)), hard) << key;
    EXPECT_EQ(child<QLineEdit>(again, "txtcorreo")->text(), hard);
}

TEST_F(MainWindowTest, SavingWithoutTheWebShopsPortAddsNoPointOfSale) {
    // Every save used to add a row that the next one could not find as the web shop's.
    RecordingForm& f = load();
    field(QStringLiteral("SERVER"))->setText(QStringLiteral("db.example"));
    // Both saves run without PUERTO; after the second, V_TA_TPV still holds exactly one row.
    child<QPushButton>(f, "CmdGuardar")->click();
    child<QPushButton>(f, "CmdGuardar")->click();
    EXPECT_EQ(child<QLabel>(f, "LblGrabado")->text(), QStringLiteral("Grabado correctamente!."));
    Recordset rs = gDB().gCnn().execute(QStringLiteral("SELECT COUNT(*) AS n FROM V_TA_TPV"));
    EXPECT_EQ(rs.value(QStringLiteral("n")).toInt32(), 1);
}

TEST_F(MainWindowTest, ASaveThatDidNotCompleteSaysSo) {
    // The ERP refuses one key and any new point of sale.
    erp(QStringLiteral("CREATE TRIGGER no_pass BEFORE INSERT ON TA_CONFIGURACION WHEN NEW.CLAVE = 'SHOPCART_PASS' "
                       "BEGIN SELECT RAISE(ABORT, 'read only'); END"));
    erp(QStringLiteral("CREATE TRIGGER no_tpv BEFORE INSERT ON V_TA_TPV BEGIN SELECT RAISE(ABORT, 'read only'); END"));
    RecordingForm& f = load();
    field(QStringLiteral("FTPPASS"))->setText(QStringLiteral("secreta"));
    field(QStringLiteral("FTPUSER"))->setText(QStringLiteral("usuario"));
    // PUERTO is filled so the save tries to add a point of sale, which the second trigger refuses.
    field(QStringLiteral("PUERTO"))->setText(QStringLiteral("3306"));
    prompts().answer(mb::Ok);
    child<QPushButton>(f, "CmdGuardar")->click();
    // Both failures are named, comma-separated, and the same text opens the single message box.
    EXPECT_EQ(child<QLabel>(f, "LblGrabado")->text(), QStringLiteral("No se pudo grabar: SHOPCART_PASS, V_TA_TPV."));
    ASSERT_EQ(prompts().records().size(), 1u);
    EXPECT_TRUE(prompts().records()[0].text.startsWith(QStringLiteral("No se pudo grabar: SHOPCART_PASS, V_TA_TPV.")));
    // The other keys were stored; the log names what failed and never the password.
    EXPECT_EQ(stored(QStringLiteral("SHOPCART_USER")), QStringLiteral("usuario"));
    EXPECT_EQ(stored(QStringLiteral("SHOPCART_PASS")), std::nullopt);
    const QString log = errorLog();
    EXPECT_TRUE(log.contains(QStringLiteral("SHOPCART_PASS")));
    EXPECT_TRUE(log.contains(QStringLiteral("V_TA_TPV")));
    // The typed password must not reach the error log.
    EXPECT_FALSE(log.contains(QStringLiteral("secreta")));
}

} // namespace
