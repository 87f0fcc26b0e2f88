// The publication window's link, copy and QR buttons, offscreen, against the scripted stand-in of the
// maker's service and of the QR-image service.
#include "HttpFake.h"
#include "LoopbackPorts.h"
#include "MainWindowFixture.h"
#include "TestDeadline.h"

#include "platform/util/Clock.h"
#include "publication/QrCode.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

// A form whose Form_Unload does nothing, so closing or destroying it in a test does not run
// FrmSubirWeb's own unload, which the load tests show ends the program through TerminateCalled.
class LinkForm : public FrmSubirWeb {
public:
    using FrmSubirWeb::FrmSubirWeb;
    void Form_Unload() override {}
};

// Fixture over MainWindowTest that opens one LinkForm at a time and keeps it alive in m_form for
// the length of a test.
class FrmSubirWebLinkTest : public MainWindowTest {
protected:
    // Builds the start-up the way the program starts, runs Form_Load and hands back the form. Each
    // call replaces m_form, so the form from the call before is destroyed and its reference must
    // not be used after the next open.
    LinkForm& open(const QString& parametro) {
        FrmSubirWeb::Startup startup;
        // Under the executable name EM_Tavelin the load runs its start-up and reads the mode
        // flags; the load tests show that another name skips both.
        startup.executableName = QStringLiteral("EM_Tavelin");
        // The start-up's connection check is where the catalogue parameter enters: the lambda
        // holds its own copy of parametro and sets gParametroAdicional when the load calls it.
        startup.VerificaConexion = [parametro] { gParametroAdicional = parametro; };
        m_form = std::make_unique<LinkForm>(startup);
        m_form->Form_Load();
        return *m_form;
    }
    std::unique_ptr<LinkForm> m_form;
    // Every test of this fixture runs under a 60-second TestDeadline.
    TestDeadline m_deadline{60s};
};

TEST_F(FrmSubirWebLinkTest, TheServiceGivesTheLinkAndASecondRequestWaitsItsTurn) {
    HttpFake fake(HttpFake::Scheme::Https);
    ASSERT_TRUE(fake.running());
    // A 0.5 s delay keeps the only link request open long enough for the 100 ms timer to fire, so
    // the clicks land while GeneraLink is still waiting.
    fake.setAnswers(
        {FakeAnswer("/api/public-links/catalogo/miweb/45/7", 200, R"({"ok":true,"url":"http://10.0.0.1:81/c/abc"})")
             .withDelay(0.5)});
    setting(QStringLiteral("FTP_CODIGOCTA"), QStringLiteral("0123"));
    // The service address comes from CATALOGOS-RutaWeb: with the path /tienda/miweb/45/ and
    // catalogue 7 the form asks for /api/public-links/catalogo/miweb/45/7 on the same host.
    setting(QStringLiteral("CATALOGOS-RutaWeb"), fake.url(QStringLiteral("/tienda/miweb/45/")));
    ProgramSettings::instance().setValue(QStringLiteral("OrvoCorePublicHost"), QStringLiteral("catalogos.example"));
    ProgramSettings::instance().setValue(QStringLiteral("OrvoCoreApiKey"), QStringLiteral("clave"));
    LinkForm& f = open(QStringLiteral("7"));
    // The fake serves https under its own test CA, so the form is pointed at that CA file to
    // verify it.
    f.linkCaFile = fake.caFile();
    child<QCheckBox>(f, "chkCfgCatalogoWeb")->setChecked(true);
    RecordingLauncherGuard launcher;

    // A click on "Ver Catalogo" while the first request waits is refused; the window stays live.
    int ticks = 0;
    QTimer timer;
    // Each tick clicks Ver Catalogo while GeneraLink waits; a tick count above zero shows that
    // GeneraLink lets events run during its request.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        f.CmdVerCatalogo_Click();
    });
    timer.start(100);
    const size_t before = fake.requests().size();
    child<QLineEdit>(f, "txtLink")->clear();
    f.GeneraLink(false);
    timer.stop();
    EXPECT_GT(ticks, 0);
    // The refused clicks add no request: only GeneraLink's one reaches the service, and nothing
    // was launched.
    EXPECT_EQ(fake.requests().size(), before + 1);
    EXPECT_EQ(child<QLineEdit>(f, "txtLink")->text(), QStringLiteral("http://catalogos.example/c/abc"));
    EXPECT_TRUE(launcher.launcher().starts.empty());

    // Copiar puts the link box's text on the clipboard as it stands.
    f.CmdCopiarLink_Click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("http://catalogos.example/c/abc"));
}

// The load asks the service nothing: the window shows, then asks once for the link; one that cannot be had is
// one box, in the operator's words, however many boxes the load ticked.
TEST_F(FrmSubirWebLinkTest, TheWindowShowsFirstAndThenAsksForTheLinkOnce) {
    HttpFake fake(HttpFake::Scheme::Https);
    ASSERT_TRUE(fake.running());
    fake.setAnswers({FakeAnswer("/api/public-links/catalogo/miweb/45/7", 200, R"({"ok":true,"url":"https://h/c/7"})")});
    setting(QStringLiteral("CATALOGOS-ConfigurarWeb"), QStringLiteral("SI"));
    setting(QStringLiteral("CATALOGOS-QR-USAR-PRED"), QStringLiteral("SI"));
    setting(QStringLiteral("CATALOGOS-RutaWeb"), fake.url(QStringLiteral("/tienda/miweb/45/")));
    ProgramSettings::instance().setValue(QStringLiteral("OrvoCorePublicHost"), QStringLiteral("catalogos.example"));
    ProgramSettings::instance().setValue(QStringLiteral("OrvoCoreApiKey"), QStringLiteral("clave"));
    // Here the CA file comes from the OrvoCoreCaFile setting rather than from linkCaFile.
    ProgramSettings::instance().setValue(QStringLiteral("OrvoCoreCaFile"), fake.caFile());

    LinkForm& f = open(QStringLiteral("7"));
    EXPECT_TRUE(fake.requests().empty()) << "asked before the window showed";
    f.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !child<QLineEdit>(f, "txtLink")->text().isEmpty(); }));
    // The extra 100 ms gives a second request time to arrive, so the count of one that follows
    // means the show asked exactly once.
    QTest::qWait(100);
    EXPECT_EQ(child<QLineEdit>(f, "txtLink")->text(), QStringLiteral("https://catalogos.example/c/7"));
    EXPECT_EQ(fake.requests().size(), 1u);
    EXPECT_TRUE(prompts().records().empty());

    // ClosedPort yields a loopback port with no listener, so connecting to the service address
    // fails.
    const ClosedPort closed;
    const QString down = QStringLiteral("https://127.0.0.1:%1").arg(closed.port());
    setting(QStringLiteral("CATALOGOS-RutaWeb"), down + QStringLiteral("/tienda/miweb/45/"));
    prompts().answer(mb::Ok);
    // Opening again destroys the first form; f is not touched from here on.
    LinkForm& again = open(QStringLiteral("7"));
    EXPECT_TRUE(prompts().records().empty()) << "a box before the window showed";
    again.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !prompts().records().empty(); }));
    QTest::qWait(100);
    ASSERT_EQ(prompts().records().size(), 1u);
    // The box puts the general line first, then after \r\n the cause with the address that was
    // tried and the path where the detail was logged.
    EXPECT_EQ(
        prompts().records()[0].text,
        QStringLiteral("No se pudo obtener el enlace publico del catalogo.\r\nNo se pudo conectar con el servicio "
                       "OrvoCore (") +
            down + QStringLiteral("). El detalle quedo en el registro de errores: ") +
            path(QStringLiteral("KXERR.LOG")));
    EXPECT_EQ(prompts().records()[0].title, QStringLiteral("Aviso"));
    // The transport's own message goes to the error log, not into the box.
    EXPECT_TRUE(errorLog().contains(QStringLiteral("Couldn't connect to server"))) << errorLog().toStdString();

    // Started without a catalogue: the one box says so.
    prompts().answer(mb::Ok);
    // A null parameter leaves no catalogue, so the form refuses before asking the service: the
    // request count stays at the one from the first form.
    LinkForm& none = open(QString());
    none.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return prompts().records().size() == 2; }));
    QTest::qWait(100);
    ASSERT_EQ(prompts().records().size(), 2u);
    EXPECT_EQ(prompts().records()[1].text,
              QStringLiteral("Debe seleccionar un catalogo valido antes de generar el enlace publico."));
    EXPECT_EQ(fake.requests().size(), 1u);
}

// Ticking "Configurar catalogo en web" where the service's address is not configured says so in one box: the
// link that cannot be had for the same cause is not a second one.
TEST_F(FrmSubirWebLinkTest, TickingTheWebCatalogueWithoutTheServiceGivesOneBox) {
    // ORVOCORE_IDBASE is set but CATALOGOS-RutaWeb is not, so the web path cannot be completed
    // when the box is ticked.
    setting(QStringLiteral("ORVOCORE_IDBASE"), QStringLiteral("12"));
    setting(QStringLiteral("SHOPCART_SERVER"), QStringLiteral("shop.example")); // the start's own link needs a site
    LinkForm& f = open(QStringLiteral("7"));
    showOnConfigureTab(f);
    QTest::qWait(50); // the link the window asks for once it shows
    // Counting starts after the load's own link, so only the boxes that the tick raises are
    // counted.
    const size_t before = prompts().records().size();
    prompts().answer(mb::Ok);
    auto* box = child<QCheckBox>(f, "chkCfgCatalogoWeb");
    // A real mouse click near the box's left edge, rather than setChecked, so the tick reaches the
    // form the way a person's click would.
    userinput::click(box, QPoint(8, box->height() / 2));
    ASSERT_TRUE(box->isChecked());
    QTest::qWait(50);
    ASSERT_EQ(prompts().records().size(), before + 1);
    EXPECT_TRUE(prompts().records().back().text.startsWith(QStringLiteral("No se pudo completar la ruta de la web")))
        << prompts().records().back().text.toStdString();
    EXPECT_TRUE(child<QLineEdit>(f, "txtLink")->text().isEmpty());
}

TEST_F(FrmSubirWebLinkTest, VerCatalogoOpensOnlyWebAddressesAndOnlyThroughTheUrlHandler) {
    HttpFake fake(HttpFake::Scheme::Https);
    ASSERT_TRUE(fake.running());
    const QByteArray linkPath = "/api/public-links/catalogo/miweb/45/7";
    setting(QStringLiteral("FTP_CODIGOCTA"), QStringLiteral("0123"));
    setting(QStringLiteral("CATALOGOS-RutaWeb"), fake.url(QStringLiteral("/tienda/miweb/45/")));
    ProgramSettings::instance().setValue(QStringLiteral("OrvoCoreApiKey"), QStringLiteral("clave"));
    // A script the reply could name, made runnable as an attacker would make it.
    const QString script = path(QStringLiteral("ver-catalogo.sh"));
    // When run, the script leaves a .ran file beside itself; its absence at the end shows that
    // nothing executed it.
    writeFile(script, "#!/bin/sh\ntouch \"$0.ran\"\n");
    // Owner read, write and execute only, so the file is runnable by the test user.
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    fake.setAnswers({FakeAnswer(linkPath, 200, R"({"ok":true,"url":"https://catalogos.example/c/abc"})")});
    LinkForm& f = open(QStringLiteral("7"));
    f.linkCaFile = fake.caFile();
    child<QCheckBox>(f, "chkCfgCatalogoWeb")->setChecked(true);
    f.show();
    RecordingLauncherGuard launcher;

    // A real click on Ver Catalogo fetches the link and opens it through xdg-open, with the
    // address as its only argument.
    QTest::mouseClick(child<QPushButton>(f, "CmdVerCatalogo"), Qt::LeftButton);
    ASSERT_EQ(launcher.launcher().starts.size(), 1u);
    EXPECT_EQ(launcher.launcher().starts[0].program, QStringLiteral("xdg-open"));
    EXPECT_EQ(launcher.launcher().starts[0].arguments, QStringList{QStringLiteral("https://catalogos.example/c/abc")});

    // Replies that name no web address are shown as the service's failure and never opened.
    const QByteArray hostile[] = {R"("file://)" + script.toUtf8() + R"(")",
                                  R"(")" + script.toUtf8() + R"(")",
                                  R"("ver-catalogo.sh")",
                                  "\"javascript:alert(1)\"",
                                  R"("https://catalogos.example/c/abc\nrm -rf ~")",
                                  R"("https://catalogos.example/c/abc\u0000.sh")"};
    for (const QByteArray& url : hostile) {
        SCOPED_TRACE(url.toStdString());
        fake.setAnswers({FakeAnswer(linkPath, 200, R"({"ok":true,"url":)" + url + "}")});
        // Each refusal raises one box, so one Ok is queued per reply.
        prompts().answer(mb::Ok);
        QTest::mouseClick(child<QPushButton>(f, "CmdVerCatalogo"), Qt::LeftButton);
        ASSERT_FALSE(prompts().records().empty());
        EXPECT_TRUE(prompts().records().back().text.startsWith(QStringLiteral("OrvoCore no devolvio una URL publica "
                                                                              "valida")))
            << prompts().records().back().text.toStdString();
        EXPECT_TRUE(child<QLineEdit>(f, "txtLink")->text().isEmpty());
    }
    // Still the single start from the good reply.
    EXPECT_EQ(launcher.launcher().starts.size(), 1u);

    // A link box holding a path in the other mode is not run either.
    f.campo(QStringLiteral("FTPSERVER"))->setText(QStringLiteral("shop.example"));
    child<QCheckBox>(f, "chkCfgCatalogoWeb")->setChecked(false);
    child<QLineEdit>(f, "txtLink")->setText(script);
    prompts().answer(mb::Ok);
    QTest::mouseClick(child<QPushButton>(f, "CmdVerCatalogo"), Qt::LeftButton);
    EXPECT_EQ(prompts().records().back().text,
              QStringLiteral("El enlace no es una direccion web (http o https) y no se abrio."));
    EXPECT_EQ(launcher.launcher().starts.size(), 1u);
    EXPECT_FALSE(QFile::exists(script + QStringLiteral(".ran")));

    // A service address on plain http is refused before the key is sent, naming its setting.
    HttpFake plain;
    ASSERT_TRUE(plain.running());
    f.campo(QStringLiteral("CATALOGOS-RutaWeb"))->setText(plain.url(QStringLiteral("/tienda/miweb/45/")));
    // Ok answers are queued for the boxes this step raises.
    prompts().answer(mb::Ok).answer(mb::Ok);
    child<QCheckBox>(f, "chkCfgCatalogoWeb")->setChecked(true);
    QTest::mouseClick(child<QPushButton>(f, "CmdVerCatalogo"), Qt::LeftButton);
    EXPECT_TRUE(prompts().records().back().text.startsWith(
        QStringLiteral("La direccion de OrvoCore no usa https (CATALOGOS-RutaWeb: ") + plain.url(QString())))
        << prompts().records().back().text.toStdString();
    // No request reached the plain server, so the API key was never sent to it.
    EXPECT_TRUE(plain.requests().empty());
    EXPECT_EQ(launcher.launcher().starts.size(), 1u);
}

TEST_F(FrmSubirWebLinkTest, TheQrAddressIsCheckedThenOpenedAndAFailureSaysSo) {
    HttpFake qr(HttpFake::Scheme::Https);
    ASSERT_TRUE(qr.running());
    setting(QStringLiteral("FTP_CODIGOCTA"), QStringLiteral("0123"));
    // The QR service is the https fake on loopback, addressed by host and port.
    ProgramSettings::instance().setValue(QStringLiteral("QrServiceHost"),
                                         QStringLiteral("127.0.0.1:%1").arg(qr.port()));
    LinkForm& f = open(QStringLiteral("7"));
    // The form's linkCaFile also verifies the QR service, so it is set to the fake's CA.
    f.linkCaFile = qr.caFile();
    f.campo(QStringLiteral("FTPSERVER"))->setText(QStringLiteral("shop.example"));
    child<QLineEdit>(f, "txtLink")->clear();
    RecordingLauncherGuard launcher;

    // Legacy mode: "Generar QR" with an empty link does nothing; "Copiar" builds the link first.
    f.cmdGenerarQR_Click();
    EXPECT_TRUE(child<QLineEdit>(f, "txtURLQR")->text().isEmpty());
    f.CmdCopiarLink_Click();
    // In legacy mode the link is built on the FTPSERVER site; account code 0123 and catalogue 7
    // give catalogo=1237 here.
    const QString link = QStringLiteral("https://shop.example?catalogo=1237&op=articulos&idrubro=ALL");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), link);

    // qrImageAddress gives the address the form should produce for this host, the 200x200 size and
    // the link.
    const QString expected =
        qrImageAddress(QStringLiteral("127.0.0.1:%1").arg(qr.port()), QStringLiteral("200x200"), link);
    qr.setAnswers({FakeAnswer(expected.mid(expected.indexOf(u'/', 8)).toLatin1(), 200, "PNG").withTimes(1),
                   FakeAnswer({}, 400, "bad")});
    // optSizeQR_1 is the option that gives the 200x200 size used in expected.
    child<QRadioButton>(f, "optSizeQR_1")->setChecked(true);
    // The form checks the address with one request, then opens it through xdg-open and shows it in
    // txtURLQR.
    f.cmdGenerarQR_Click();
    EXPECT_EQ(child<QLineEdit>(f, "txtURLQR")->text(), expected);
    ASSERT_EQ(launcher.launcher().starts.size(), 1u);
    EXPECT_EQ(launcher.launcher().starts[0].program, QStringLiteral("xdg-open"));
    EXPECT_EQ(launcher.launcher().starts[0].arguments, QStringList{expected});
    // The image fetched for the check is not left in the folder.
    EXPECT_TRUE(QDir(folder()).entryList({QStringLiteral("*.png")}).isEmpty()) << "the check file stays behind";

    // A service that refuses, or one whose certificate cannot be verified: the box says where the cause was written,
    // and the log says what it was.
    prompts().answer(mb::Ok);
    // This check gets the 400, so the box points at the log, and the log holds the address and the
    // status.
    f.cmdGenerarQR_Click();
    ASSERT_FALSE(prompts().records().empty());
    EXPECT_EQ(prompts().records().back().text,
              QStringLiteral("Error al generar el QR.\r\nEl detalle quedo en el registro de errores: ") +
                  path(QStringLiteral("KXERR.LOG")));
    EXPECT_TRUE(
        errorLog().contains(QStringLiteral("Error al generar el QR. ") + expected + QStringLiteral(": HTTP 400")))
        << errorLog().toStdString();
    // The CA is swapped for this one click only and put back after it, so later calls verify
    // again.
    const QString trusted = f.linkCaFile;
    const HttpFake stranger(HttpFake::Scheme::Https); // its test CA never signed the QR service's certificate
    f.linkCaFile = stranger.caFile();
    prompts().answer(mb::Ok);
    f.cmdGenerarQR_Click();
    f.linkCaFile = trusted;
    EXPECT_TRUE(prompts().records().back().text.startsWith(QStringLiteral("Error al generar el QR.")));
    EXPECT_TRUE(errorLog().contains(QStringLiteral("The server's certificate could not be verified")))
        << errorLog().toStdString();
    // Neither failure opened anything.
    EXPECT_EQ(launcher.launcher().starts.size(), 1u);
    // Copiar URL copies the last address that passed its check.
    f.cmdCopiarURL_Click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
}

// Without a web site the legacy link has no host: the box offers none, and what the person is told names the
// setting to fill in; once the site is typed, "Ver Catalogo" opens the link made of it.
TEST_F(FrmSubirWebLinkTest, WithNoSiteTheLinkBoxStaysEmptyAndSaysWhichSettingIsMissing) {
    const QString missing = QStringLiteral("No esta configurado el Sitio Web (SHOPCART_SERVER, en Configurar): no se "
                                           "puede armar el enlace publico del catalogo.");
    setting(QStringLiteral("FTP_CODIGOCTA"), QStringLiteral("0123"));
    // FTP_CODIGOCTA is set but SHOPCART_SERVER is not, so the legacy link has no host.
    LinkForm& f = open(QStringLiteral("7"));
    auto* link = child<QLineEdit>(f, "txtLink");
    RecordingLauncherGuard launcher;
    prompts().answer(mb::Ok);
    f.show();
    // The window is made active and waited on before the test waits for the box that the show's
    // link request raises.
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !prompts().records().empty(); })) << "the load's link said nothing";
    EXPECT_EQ(prompts().records().back().text, missing);
    EXPECT_TRUE(link->text().isEmpty()) << link->text().toStdString();

    prompts().answer(mb::Ok);
    // Ver Catalogo with an empty link box tries to build the link again, gives the same box and
    // opens nothing.
    userinput::click(child<QPushButton>(f, "CmdVerCatalogo"));
    ASSERT_EQ(prompts().records().size(), 2u);
    EXPECT_EQ(prompts().records().back().text, missing);
    EXPECT_EQ(prompts().records().back().title, QStringLiteral("Aviso"));
    EXPECT_TRUE(link->text().isEmpty()) << link->text().toStdString();
    EXPECT_TRUE(launcher.launcher().starts.empty());

    // Tab 1 is Configurar, where FTPSERVER is; tab 0 is Publicar, where Ver Catalogo is.
    QTabBar* tabs = child<QTabWidget>(f, "SSTab1")->tabBar();
    userinput::click(tabs, tabs->tabRect(1).center());
    // The field is clicked first so the typed keys go to it.
    userinput::click(f.campo(QStringLiteral("FTPSERVER")));
    userinput::typeKeys(f.campo(QStringLiteral("FTPSERVER")), QStringLiteral("shop.example"));
    userinput::click(tabs, tabs->tabRect(0).center());
    userinput::click(child<QPushButton>(f, "CmdVerCatalogo"));
    // The typed site is used at once: no Guardar is clicked, yet the link is built from the field.
    const QString made = QStringLiteral("https://shop.example?catalogo=1237&op=articulos&idrubro=ALL");
    EXPECT_EQ(link->text(), made);
    ASSERT_EQ(launcher.launcher().starts.size(), 1u);
    EXPECT_EQ(launcher.launcher().starts[0].arguments, QStringList{made});
    // No new box: the count stays at the two from before.
    EXPECT_EQ(prompts().records().size(), 2u);
}

} // namespace

namespace {

TEST_F(FrmSubirWebLinkTest, TheCatalogueEditorStartsOnlyWhenItIsConfigured) {
    LinkForm& f = open(QStringLiteral("7"));
    RecordingLauncherGuard launcher;
    // The signed-in user and a password holding "; " go into the editor's argument.
    gDB().gUsuario = QStringLiteral("ana");
    gDB().gUserPassWord = QStringLiteral("p; w");

    prompts().answer(mb::Ok);
    // Without CatalogueEditorProgram the click only tells which setting is missing and launches
    // nothing.
    f.cmdEditarCatalogo_Click();
    ASSERT_FALSE(prompts().records().empty());
    EXPECT_TRUE(prompts().records().back().text.contains(QStringLiteral("CatalogueEditorProgram")));
    EXPECT_TRUE(launcher.launcher().starts.empty());

    const QString editor = path(QStringLiteral("EditorCatalogos"));
    writeFile(editor, "#!/bin/sh\n");
    // Read and execute for the owner make the stub runnable.
    QFile::setPermissions(editor, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // The setting names the program by its bare file name, and the launch resolves it to the file
    // in the test folder.
    ProgramSettings::instance().setValue(QStringLiteral("CatalogueEditorProgram"), QStringLiteral("EditorCatalogos"));
    f.cmdEditarCatalogo_Click();
    ASSERT_EQ(launcher.launcher().starts.size(), 1u);
    // Canonical paths are compared, so how the launched path is spelled does not matter.
    EXPECT_EQ(QFileInfo(launcher.launcher().starts[0].program).canonicalFilePath(),
              QFileInfo(editor).canonicalFilePath());
    // All the values travel as a single argument, each after an @name= tag; the password's "; " is
    // passed as it is.
    EXPECT_EQ(launcher.launcher().starts[0].arguments,
              QStringList{QStringLiteral("@server=sqlite:") + folder() +
                          QStringLiteral("; @dbname=ERP;@usuario=ana; @Password=p; w; @ParametroAdicional=7|; orvo@")});
}

} // namespace
