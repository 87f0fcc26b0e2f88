/*
 * Tests how FrmSubirWeb loads and lays itself out, through MainWindowTest: load() runs the form's
 * start-up with a parameter and a program name and returns a RecordingForm whose start-ups, link
 * requests, publications and unloads the tests read back. The additional parameter becomes the
 * catalogue and the mode flags, and the stored settings and the point-of-sale row fill the keyed
 * text fields and the held PublicationSettings. The layout cases resize the window and check that
 * controls stay whole, that extra room goes to the tabs and the bottom row, and that the task
 * frame comes and goes with the width. The last cases cover style pictures, hovering, a failed
 * load, and the exit codes with which unattended and ordinary runs end.
 */
#include "MainWindowFixture.h"

#include "core/BusyBannerWindow.h"
#include "core/Dll_Display.h"
#include "publication/MainWindowSettings.h"
#include "publication/ui/ShapeBox.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <map>
#include <string>

namespace {

// Grey is 200 in each colour channel, packed one byte per channel, so the value is the same in
// either channel order.
const uint Grey = 200u | 200u << 8 | 200u << 16;
// The fill value that the hovered picture's shape is compared against.
constexpr uint ButtonFace = 0x8000000F;

// Each case loads a fresh form with one parameter and checks what the load read from it.
TEST_F(MainWindowTest, TheAdditionalParameterGivesTheCatalogueAndTheMode) {
    struct Case {
        const char* parametro;
        const char* catalogo;
        const char* title; ///< lblTitulo after the load
        bool automatico;
        bool esDesdeCatalogo;
        bool modoCatalogo;
        bool listButton; ///< cmdEditarCatalogo shown
    };
    // Spaces and letter case around the parts do not matter (" 15 |automatico"), an empty
    // parameter gives catalogue 0 while an empty first part gives none, EsDesdeCatalogo also sets
    // ModoCatalogo, and a non-numeric "abc" gives no catalogue.
    const Case cases[] = {
        {"", "0", "Publicar Catalogo Nro 0", false, false, false, false},
        {"15|AUTOMATICO", "15", "Publicar Catalogo Nro 15", true, false, false, false},
        {" 15 |automatico", "15", "Publicar Catalogo Nro 15", true, false, false, false},
        {"15|EsDesdeCatalogo", "15", "Publicar Catalogo Nro 15", false, true, true, false},
        {"15|ModoCatalogo", "15", "Publicar Catalogo Nro 15", false, false, true, false},
        {"15|ModoLista", "15", "Publicar Catalogo Nro 15", false, false, false, true},
        {"|AUTOMATICO", "", "Publicar Catalogo", true, false, false, false},
        // Started unattended by the catalogue editor: the editor's batch is published as it is.
        {"15|EsDesdeCatalogo|AUTOMATICO", "15", "Publicar Catalogo Nro 15", true, true, true, false},
        {"abc|AUTOMATICO", "", "Publicar Catalogo", true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parametro);
        RecordingForm& f = load(QString::fromUtf8(c.parametro));
        // Each load runs the start-up exactly once, so the count reads 1 after every case.
        EXPECT_EQ(m_startups, 1);
        EXPECT_EQ(f.modeFlags().catalogueText(), QString::fromUtf8(c.catalogo));
        // The title carries "Nro" and the number only when a catalogue was read.
        EXPECT_EQ(child<QLabel>(f, "lblTitulo")->text(), QString::fromUtf8(c.title));
        EXPECT_EQ(f.modeFlags().Automatico, c.automatico);
        EXPECT_EQ(f.modeFlags().EsDesdeCatalogo, c.esDesdeCatalogo);
        EXPECT_EQ(f.modeFlags().ModoCatalogo, c.modoCatalogo);
        // Only ModoLista shows the catalogue editor button.
        EXPECT_EQ(!child<QPushButton>(f, "cmdEditarCatalogo")->isHidden(), c.listButton);
        // The link is built for a catalogue of an interactive start, once the window shows; the unattended
        // run starts at the end of the load and asks for the link itself, once.
        EXPECT_TRUE(f.links.empty());
        f.show();
        QTest::qWait(20);
        // *c.catalogo is true for a non-empty catalogue text, so an interactive case with a
        // catalogue, "0" included, records one link request with false, and the other cases record
        // none.
        EXPECT_EQ(f.links, std::vector<bool>(*c.catalogo && !c.automatico ? 1 : 0, false));
        EXPECT_EQ(f.publications, c.automatico ? 1 : 0);
        f.hide();
    }
}

// tavelin_tests is not EM_Tavelin, so the load skips the start-up and leaves the flags unset even
// though the parameter asks for AUTOMATICO.
TEST_F(MainWindowTest, AnotherProgramNameSkipsTheStartUpAndTheFlags) {
    RecordingForm& f = load(QStringLiteral("15|AUTOMATICO"), QStringLiteral("tavelin_tests"));
    EXPECT_EQ(m_startups, 0);
    EXPECT_FALSE(f.modeFlags().catalogue);
    EXPECT_FALSE(f.modeFlags().Automatico);
    EXPECT_EQ(f.publications, 0);
    EXPECT_EQ(child<QLabel>(f, "lblTitulo")->text(), QStringLiteral("Publicar Catalogo"));
    // The settings are read all the same.
    EXPECT_EQ(f.campoTexto(QStringLiteral("RutaImagenes")), QStringLiteral("Imagenes\\ImagenesWeb"));
}

TEST_F(MainWindowTest, TheLoadPutsTheStoredSettingsAndTheWebStoreRowIntoTheWindow) {
    setting(QStringLiteral("EMAIL_DE"), QStringLiteral("  pedidos@example.com "));
    setting(QStringLiteral("SHOPCART_SERVER"), QStringLiteral("www.tienda.example"));
    setting(QStringLiteral("SHOPCART_USER"), QStringLiteral("ftpuser"));
    // A quote and a backslash in the password come through unchanged.
    setting(QStringLiteral("SHOPCART_PASS"), QStringLiteral("ftp'pa\\ss"));
    setting(QStringLiteral("SHOPCART_CARPETAIMG"), QStringLiteral("Imagenes\\Web"));
    setting(QStringLiteral("FTP_CODIGOCTA"), QStringLiteral("0123"));
    setting(QStringLiteral("CATALOGOS-NOMBRE-PUBLICO"), QStringLiteral("Ferretería"));
    setting(QStringLiteral("GOUR_ClasePr"), QStringLiteral("3"));
    // DIR_WEB_IMG, CATALOGOS-RutaWeb and ORVOCORE_IDBASE are not stored.
    pointOfSale(QStringLiteral("9999"), QStringLiteral("'3306'"), QStringLiteral("'db.example'"),
                QStringLiteral("'web'"), QStringLiteral("NULL"), QStringLiteral("'tienda'"));
    // Two files that the load deletes, and one that it must leave alone.
    writeFile(path(QStringLiteral("TMPCMD.CMD")), "x");
    writeFile(path(QStringLiteral("TmpComandos.TXT")), "x");
    writeFile(path(QStringLiteral("otro.txt")), "x");

    // The load runs with catalogue 7, which the title shows.
    RecordingForm& f = load(QStringLiteral("7"));
    // Leading and trailing spaces are trimmed from the mail address.
    EXPECT_EQ(child<QLineEdit>(f, "txtcorreo")->text(), QStringLiteral("pedidos@example.com"));
    // Field keys with their expected texts: a key with no stored value shows a single space, a
    // NULL column a null text, and the quoted port '3306' shows as 3306.
    const std::pair<const char*, QString> fields[] = {
        {"FTPSERVER", QStringLiteral("www.tienda.example")},
        {"FTPUSER", QStringLiteral("ftpuser")},
        {"FTPPASS", QStringLiteral("ftp'pa\\ss")},
        {"RutaImagenes", QStringLiteral("Imagenes\\Web")},
        {"codigoOrvo", QStringLiteral("0123")},
        {"CAT_CodigoOrvo", QStringLiteral("0123")},
        {"CATALOGOS-NOMBRE-PUBLICO", QStringLiteral("Ferretería")},
        {"GOUR_ClasePr", QStringLiteral("3")},
        {"DIR_WEB_IMG", QStringLiteral(" ")}, // a key that is not stored
        {"CATALOGOS-RutaWeb", QStringLiteral(" ")},
        {"IDBASE", QStringLiteral(" ")},
        {"SERVER", QStringLiteral("db.example")},
        {"USUARIO", QStringLiteral("web")},
        {"PASSWORD", QString()}, // a NULL column
        {"DBNAME", QStringLiteral("tienda")},
        {"PUERTO", QStringLiteral("3306")},
        {"Parametros", QStringLiteral("0")},
    };
    for (const auto& [key, text] : fields)
        EXPECT_EQ(f.campoTexto(QLatin1String(key)), text) << key;

    // What the window shows is what it holds for the publication.
    const PublicationSettings& held = f.publicationSettings();
    EXPECT_EQ(held.ftp.server, QStringLiteral("www.tienda.example"));
    EXPECT_EQ(held.ftp.user, QStringLiteral("ftpuser"));
    EXPECT_EQ(held.ftp.password, QStringLiteral("ftp'pa\\ss"));
    EXPECT_EQ(held.imageFolder, QStringLiteral("Imagenes\\Web"));
    // The point-of-sale row becomes the held webStore.
    ASSERT_TRUE(held.webStore);
    EXPECT_EQ(held.webStore->Server, QStringLiteral("db.example"));

    EXPECT_FALSE(QFile::exists(path(QStringLiteral("TMPCMD.CMD"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("TmpComandos.TXT"))));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("otro.txt"))));

    EXPECT_EQ(f.windowTitle(), QStringLiteral("Publicar Catalogo"));
    EXPECT_EQ(child<QLabel>(f, "lblTitulo")->text(), QStringLiteral("Publicar Catalogo Nro 7"));
    // 683 is the width the window loads at.
    EXPECT_EQ(f.width(), 683);
    // The window opens on the Publicar tab.
    EXPECT_EQ(child<QTabWidget>(f, "SSTab1")->currentIndex(), 0);
    EXPECT_FALSE(f.loading());
    auto* message = child<QStatusBar>(f, "sbStatusBar")->findChild<QLabel*>(QStringLiteral("MENSAJE"));
    ASSERT_NE(message, nullptr);
    // The status message keeps its trailing space.
    EXPECT_EQ(message->text(), QStringLiteral("Publicar catalogo "));
    // Without the web-catalogue setting the publication buttons show.
    EXPECT_FALSE(child<QPushButton>(f, "CmdPublicar")->isHidden());
    EXPECT_TRUE(child<QGroupBox>(f, "Frame4")->isHidden());
    EXPECT_TRUE(child<QGroupBox>(f, "FrmCatalogoWeb")->isHidden());
    EXPECT_TRUE(child<QCheckBox>(f, "chkQrPredeterminado")->isHidden());
}

TEST_F(MainWindowTest, WithoutAWebStoreRowOrAnImageFolderTheDefaultsApply) {
    // An image folder made of spaces alone counts as empty: the default is stored back and shown.
    setting(QStringLiteral("SHOPCART_CARPETAIMG"), QStringLiteral("   "));
    RecordingForm& f = load();
    // With no point-of-sale row every web-store field is empty and no webStore is held.
    for (const char* key : {"SERVER", "USUARIO", "PASSWORD", "DBNAME", "PUERTO"})
        EXPECT_EQ(f.campoTexto(QLatin1String(key)), QString()) << key;
    EXPECT_EQ(stored(QStringLiteral("SHOPCART_CARPETAIMG")), QStringLiteral("Imagenes\\ImagenesWeb"));
    EXPECT_EQ(f.campoTexto(QStringLiteral("RutaImagenes")), QStringLiteral("Imagenes\\ImagenesWeb"));
    // imageFolderPath resolves the Windows-style relative folder under the test folder, turning
    // backslashes into slashes and ending with one.
    EXPECT_EQ(imageFolderPath(f.publicationSettings().imageFolder),
              folder() + QStringLiteral("/Imagenes/ImagenesWeb/"));
    EXPECT_FALSE(f.publicationSettings().webStore);

    // An absolute folder stays where it is.
    setting(QStringLiteral("SHOPCART_CARPETAIMG"), QStringLiteral("/srv/imagenes"));
    // An absolute folder only gains the closing slash.
    EXPECT_EQ(imageFolderPath(load().publicationSettings().imageFolder), QStringLiteral("/srv/imagenes/"));
}

TEST_F(MainWindowTest, HostedServersComeUpLockedAndMasked) {
    pointOfSale(QStringLiteral("9999"), QStringLiteral("'3306'"), QStringLiteral("'db.example'"));
    for (const bool hosted : {true, false}) {
        SCOPED_TRACE(hosted);
        // Lower-case "si" counts as hosted; "NO" does not.
        setting(QStringLiteral("CATALOGO_SERVER_ORVO"), hosted ? QStringLiteral("si") : QStringLiteral("NO"));
        RecordingForm& f = load();
        EXPECT_EQ(child<QCheckBox>(f, "chkCfgServerOrvo")->isChecked(), hosted);
        for (const char* key :
             {"FTPSERVER", "DIR_WEB_IMG", "SERVER", "DBNAME", "USUARIO", "PASSWORD", "PUERTO", "FTPUSER", "FTPPASS"}) {
            QLineEdit* e = field(QLatin1String(key));
            // isEnabledTo checks the field's own state against its parent, which works while the
            // window is not shown.
            EXPECT_EQ(e->isEnabledTo(e->parentWidget()), !hosted) << key;
            const bool maskedAtDesign =
                QLatin1String(key) == QLatin1String("PASSWORD") || QLatin1String(key) == QLatin1String("FTPPASS");
            // Hosted fields are masked; PASSWORD and FTPPASS are masked in either case.
            EXPECT_EQ(e->echoMode() == QLineEdit::Password, hosted || maskedAtDesign) << key;
        }
        // The values stay: the load only locks them, it saves nothing.
        EXPECT_EQ(f.campoTexto(QStringLiteral("SERVER")), QStringLiteral("db.example"));
        EXPECT_EQ(webStoreRows().size(), 1u);
    }
}

TEST_F(MainWindowTest, WebCatalogueModeAtLoadShowsItsControlsAndAsksForTheLink) {
    setting(QStringLiteral("CATALOGOS-ConfigurarWeb"), QStringLiteral("SI"));
    setting(QStringLiteral("CATALOGOS-QR-USAR-PRED"), QStringLiteral("SI"));
    setting(QStringLiteral("CATALOGOS-RutaWeb"), QStringLiteral("https://tienda.example/tienda/miweb/45/"));
    setting(QStringLiteral("ORVOCORE_IDBASE"), QStringLiteral("12"));
    RecordingForm& f = load(QStringLiteral("3"));
    EXPECT_TRUE(child<QCheckBox>(f, "chkCfgCatalogoWeb")->isChecked());
    EXPECT_FALSE(child<QGroupBox>(f, "FrmCatalogoWeb")->isHidden());
    EXPECT_FALSE(child<QGroupBox>(f, "Frame4")->isHidden());
    // In web-catalogue mode the legacy publication controls are hidden.
    for (QWidget* w : std::initializer_list<QWidget*>{
             child<QLabel>(f, "Label6"), child<QLabel>(f, "Label7"), child<QPushButton>(f, "CmdPublicar"),
             child<QPushButton>(f, "cmdPublicarTodo"), child<QCheckBox>(f, "chkIgnorarPrecio")})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    EXPECT_TRUE(child<QCheckBox>(f, "chkQrPredeterminado")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(f, "chkQrPredeterminado")->isHidden());
    // Stored values are not derived again.
    EXPECT_EQ(f.campoTexto(QStringLiteral("IDBASE")), QStringLiteral("12"));
    EXPECT_EQ(f.ObtenerIdWeb(), QStringLiteral("miweb"));
    EXPECT_EQ(f.ObtenerIdBase(), 45);
    EXPECT_EQ(f.ObtenerUrlApi(), QStringLiteral("https://tienda.example"));
    // An address longer than its box is shown from its scheme on.
    EXPECT_EQ(f.campo(QStringLiteral("CATALOGOS-RutaWeb"))->cursorPosition(), 0);
    // Ticking the three boxes asks nothing while the load puts the settings in: the link is asked for
    // once, when the window shows.
    EXPECT_TRUE(f.links.empty());
    f.show();
    QTest::qWait(20);
    EXPECT_EQ(f.links, std::vector<bool>{false});
    f.hide();

    // Unattended, the load asks nothing: the publication asks once, where it ends.
    RecordingForm& unattended = load(QStringLiteral("3|AUTOMATICO"));
    EXPECT_TRUE(child<QCheckBox>(unattended, "chkCfgCatalogoWeb")->isChecked());
    EXPECT_TRUE(unattended.links.empty());
    EXPECT_EQ(unattended.publications, 1);
}

/// Whether every visible control of the window lies inside it, and the status bar's panels inside the bar
/// side by side, each as wide as its text (the server's shortens its own).
void expectEveryControlShown(FrmSubirWeb& f) {
    // Only direct children are checked; hidden ones and separate windows are skipped.
    for (QWidget* w : f.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!w->isVisible() || w->isWindow())
            continue;
        EXPECT_TRUE(f.rect().contains(w->geometry()))
            << w->objectName().toStdString() << " cut at " << f.width() << "x" << f.height();
    }
    // right starts at -1 so the first panel passes at x 0; each later panel must start past the
    // previous one's right edge.
    int right = -1;
    for (QLabel* p :
         child<QStatusBar>(f, "sbStatusBar")->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        EXPECT_GT(p->x(), right) << p->objectName().toStdString();
        right = p->geometry().right();
        if (p->objectName() != QLatin1String("SERVER")) {
            // The text must fit inside the contents less the margin on both sides.
            EXPECT_GE(p->contentsRect().width() - 2 * p->margin(), p->fontMetrics().horizontalAdvance(p->text()))
                << p->text().toStdString();
        }
    }
    // The last panel ends inside the window.
    EXPECT_LT(right, f.width());
}

// The window shows every control and every status panel whole at its size as designed, cannot be made so
// small that one is cut, and its status bar follows its width. Shrunk, it once lost "Salir" and overlapped
// the panels.
TEST_F(MainWindowTest, EveryControlShowsAtAnySize) {
    gUsuarioSistema = QStringLiteral("SUPERVISO");
    RecordingForm& f = load();
    f.show();
    // Geometry is only settled once the window is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    EXPECT_EQ(f.width(), FrmSubirWeb::NormalWidth);
    expectEveryControlShown(f);

    // 200x150 is below the minimum, so the window stops at minimumSize.
    f.resize(200, 150);
    // processEvents lets the resize and the layout run before the checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(f.size(), f.minimumSize());
    expectEveryControlShown(f);

    f.resize(1200, 800);
    QCoreApplication::processEvents();
    expectEveryControlShown(f);
    // The status bar spans the full width with its 24 pixels at the bottom: y 776 in an 800-tall
    // window.
    EXPECT_EQ(child<QStatusBar>(f, "sbStatusBar")->geometry(), QRect(0, 800 - 24, 1200, 24));

    // With the task frame open the window keeps it too, and gives the room back once it closes.
    child<QPushButton>(f, "cmdCrearTarea")->click();
    f.resize(200, 150);
    QCoreApplication::processEvents();
    expectEveryControlShown(f);
    // With the task frame open the minimum width is near TaskFrameWidth, with 10 pixels of slack.
    EXPECT_GE(f.width(), FrmSubirWeb::TaskFrameWidth - 10);
    // Image1_Click(0) closes the task frame, and the width goes back to NormalWidth.
    f.Image1_Click(0);
    EXPECT_EQ(f.width(), FrmSubirWeb::NormalWidth);
    f.hide();
}

// A window made larger gives the room to its tabs and to the progress bar and its caption, which keep to the
// bottom edge with "Salir" at the right; nothing overlaps, and the designed size gives the designed places back.
TEST_F(MainWindowTest, ALargerWindowGivesItsRoomToTheTabsAndTheBottomRow) {
    RecordingForm& f = load();
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    // The controls that follow the window's edges; their geometry is recorded at the designed
    // size.
    const char* own[] = {"SSTab1", "PicMsg", "LblGrabado", "cmdSalir", "sbStatusBar"};
    std::map<std::string, QRect> designed;
    for (const char* name : own)
        designed[name] = child(f, QLatin1String(name))->geometry();
    const auto at = [&](const char* name) { return child(f, QLatin1String(name))->geometry(); };
    const auto noOverlap = [&] {
        for (const char* a : own)
            for (const char* b : own) {
                // qstrcmp < 0 visits each unordered pair once and never tests a control against
                // itself.
                if (qstrcmp(a, b) < 0) {
                    EXPECT_FALSE(at(a).intersects(at(b))) << a << " over " << b;
                }
            }
    };

    f.resize(1280, 960);
    QCoreApplication::processEvents();
    const QRect bar = at("sbStatusBar");
    // The tabs take all the extra room: 570 is the designed height, so at 1280x960 they grow by
    // 1280 - NormalWidth in width and by 390 in height.
    EXPECT_EQ(at("SSTab1").size(), designed["SSTab1"].size() + QSize(1280 - f.NormalWidth, 960 - 570));
    for (const char* name : {"PicMsg", "LblGrabado", "cmdSalir"})
        EXPECT_EQ(bar.top() - at(name).bottom(), designed["sbStatusBar"].top() - designed[name].bottom()) << name;
    // Salir keeps its gap from the right edge.
    EXPECT_EQ(f.width() - at("cmdSalir").right(), f.NormalWidth - designed["cmdSalir"].right());
    // The caption and the message area widen with the window.
    EXPECT_GT(at("LblGrabado").width(), designed["LblGrabado"].width());
    EXPECT_GT(at("PicMsg").width(), designed["PicMsg"].width());
    noOverlap();

    // The task frame keeps to the right edge, beside the tabs.
    child<QPushButton>(f, "cmdCrearTarea")->click();
    f.resize(1400, 960);
    QCoreApplication::processEvents();
    const QRect frame = child(f, QStringLiteral("frmTareaProgramada"))->geometry();
    EXPECT_FALSE(frame.intersects(at("SSTab1")));
    EXPECT_LE(frame.right(), f.width());
    // The frame starts in the right half of the window.
    EXPECT_GT(frame.x(), f.width() / 2);
    f.Image1_Click(0);

    // Back at the designed size every control returns to exactly its designed rectangle.
    f.resize(f.NormalWidth, 570);
    QCoreApplication::processEvents();
    for (const char* name : own)
        EXPECT_EQ(at(name), designed[name]) << name;
    f.hide();
}

TEST_F(MainWindowTest, StylePicturesFollowTheUsersStyle) {
    // The style key lives in a section named after the session user in upper case, with _ERPStyles
    // appended.
    const QString section = ClsEquipo::instance().NombreUsuarioSesion().toUpper() + QStringLiteral("_ERPStyles");
    QImage red(20, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    struct Case {
        const char* style; ///< nullptr: no key
        const char* file;  ///< the picture the style reads
    };
    // No key, or style 1, reads CerrarN.GIF; 2 reads CerrarM, 3 CerrarV and 4 CerrarI; 7 reads the
    // plain Cerrar.GIF.
    const Case cases[] = {{nullptr, "CerrarN.GIF"}, {"1", "CerrarN.GIF"}, {"2", "CerrarM.GIF"},
                          {"3", "CerrarV.GIF"},     {"4", "CerrarI.GIF"}, {"7", "Cerrar.GIF"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The ini file is removed before each case so a style from the case before does not carry
        // over.
        QFile::remove(path(QStringLiteral("rk512tw.ini")));
        if (c.style)
            writeFile(path(QStringLiteral("rk512tw.ini")), (u'[' + section + QStringLiteral("]\r\nStyles=") +
                                                            QLatin1String(c.style) + QStringLiteral("\r\n"))
                                                               .toUtf8());
        // The file is found whatever the letter case of its name.
        const QString picture = path(QString::fromLatin1(c.file).toLower());
        // A solid red picture is written under the name the style reads; a red centre pixel shows
        // the form loaded it.
        ASSERT_TRUE(red.save(picture, "PNG"));
        RecordingForm& f = load();
        EXPECT_EQ(child<QLabel>(f, "Image1_0")->pixmap().toImage().pixelColor(10, 10), QColor(Qt::red));
        // Removed so the next case cannot read it.
        QFile::remove(picture);
    }
    // A missing picture keeps the design picture.
    RecordingForm& f = load();
    EXPECT_NE(child<QLabel>(f, "Image1_0")->pixmap().toImage().pixelColor(10, 10), QColor(Qt::red));
    EXPECT_FALSE(child<QLabel>(f, "Image1_0")->pixmap().isNull());
    // The close picture's shape is a grey rounded rectangle with a 3-pixel border.
    ShapeBox* box = child<ShapeBox>(f, "Shape2_0");
    EXPECT_EQ(box->shape(), ShapeBox::RoundedRectangle);
    EXPECT_EQ(box->fillColor(), Grey);
    EXPECT_EQ(box->borderColor(), Grey);
    EXPECT_EQ(box->borderWidth(), 3);
}

TEST_F(MainWindowTest, TheShippedClosePicturesAreReadable) {
    for (const char* letter : {"N", "M", "V", "I"}) {
        // EM_TAVELIN_PICTURES is a string literal naming the folder the pictures ship from.
        const QString file =
            QStringLiteral(EM_TAVELIN_PICTURES "/Cerrar") + QLatin1String(letter) + QStringLiteral(".GIF");
        const QImage picture(file);
        ASSERT_FALSE(picture.isNull()) << letter;
        EXPECT_EQ(picture.size(), QSize(20, 20));
        EXPECT_EQ(picture.pixelColor(10, 10).alpha(), 255) << letter; // the cross
        EXPECT_EQ(picture.pixelColor(0, 0).alpha(), 0) << letter;     // transparent around it
    }
}

TEST_F(MainWindowTest, PictureButtonsHoverAndClose) {
    RecordingForm& f = load();
    // Sends a mouse move at (2, 2) straight to the widget, without a real cursor.
    const auto move = [](QWidget* w) {
        QMouseEvent e(QEvent::MouseMove, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    };
    move(child<QLabel>(f, "Image1_0"));
    // Over the picture its shape takes the ButtonFace fill, and the form records picture 0 as
    // hovered.
    EXPECT_EQ(child<ShapeBox>(f, "Shape2_0")->fillColor(), ButtonFace);
    EXPECT_EQ(f.hoveredPicture(), 0);
    move(child<QGroupBox>(f, "frmTareaProgramada"));
    // Moving over another control brings the grey back.
    EXPECT_EQ(child<ShapeBox>(f, "Shape2_0")->fillColor(), Grey);
    // ImagenMouse(0) marks picture 0 as hovered again before the move over the tabs, which must
    // also clear it.
    f.ImagenMouse(0);
    move(child<QTabWidget>(f, "SSTab1"));
    EXPECT_EQ(child<ShapeBox>(f, "Shape2_0")->fillColor(), Grey);

    // The close picture hides the task frame and brings the window back to its width.
    child<QGroupBox>(f, "frmTareaProgramada")->show();
    // The window is widened to 983; the release on the picture must bring it back to 683.
    f.resize(983, f.height());
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2),
                        child<QLabel>(f, "Image1_0")->mapToGlobal(QPointF(2, 2)), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(child<QLabel>(f, "Image1_0"), &release);
    EXPECT_TRUE(child<QGroupBox>(f, "frmTareaProgramada")->isHidden());
    EXPECT_EQ(f.width(), 683);
}

TEST_F(MainWindowTest, ControlsCarryTheirNamesAndTheFieldsTheirKeys) {
    // A shipped close picture is copied into the test folder before the load.
    QFile::copy(QStringLiteral(EM_TAVELIN_PICTURES "/CerrarN.GIF"), path(QStringLiteral("CerrarN.GIF")));
    RecordingForm& f = load();
    // TxtFields indexes with their Tag keys; index 14 is not among them.
    const std::pair<int, const char*> keys[] = {
        {0, "USUARIO"},
        {1, "DBNAME"},
        {2, "FTPSERVER"},
        {3, "FTPUSER"},
        {4, "FTPPASS"},
        {5, "RutaImagenes"},
        {6, "PASSWORD"},
        {7, "DIR_WEB_IMG"},
        {8, "SERVER"},
        {9, "codigoOrvo"},
        {10, "GOUR_ClasePr"},
        {11, "Parametros"},
        {12, "Nombre"},
        {13, "PUERTO"},
        {15, "CATALOGOS-NOMBRE-PUBLICO"},
        {16, "CATALOGOS-RutaWeb"},
        {17, "CAT_CodigoOrvo"},
        {18, "IDBASE"},
    };
    // TxtFields holds exactly the fields listed.
    EXPECT_EQ(f.TxtFields().size(), std::size(keys));
    for (const auto& [index, key] : keys) {
        auto* e = f.findChild<QLineEdit*>(QStringLiteral("TxtFields_%1").arg(index));
        ASSERT_NE(e, nullptr) << index;
        EXPECT_EQ(e->property("Tag").toString(), QLatin1String(key));
        // Keys are found without regard to letter case.
        EXPECT_EQ(f.campo(QLatin1String(key).toString().toLower()), e) << key;
    }
    for (const char* name : {"SSTab1",
                             "sbStatusBar",
                             "LblGrabado",
                             "cmdSalir",
                             "PicMsg",
                             "cmdEditarCatalogo",
                             "frmTareaProgramada",
                             "CmdAceptar",
                             "Label1_0",
                             "Label2_2",
                             "Image1_0",
                             "Shape2_0",
                             "lblTitulo",
                             "CmdPublicar",
                             "cmdPublicarTodo",
                             "chkIgnorarPrecio",
                             "Label7",
                             "Label6",
                             "txtLink",
                             "Label9",
                             "CmdCopiarLink",
                             "CmdVerCatalogo",
                             "Label13",
                             "Frame1",
                             "chkQrPredeterminado",
                             "optSizeQR_0",
                             "optSizeQR_3",
                             "cmdGenerarQR",
                             "txtURLQR",
                             "cmdCopiarURL",
                             "Frame4",
                             "cmdPublicarImagenes",
                             "lblCatalogoWebInfo",
                             "chkCfgServerOrvo",
                             "Frame3",
                             "Label2_0",
                             "lblLabels_7",
                             "Label10_1",
                             "Frame5",
                             "Label1_1",
                             "Label11",
                             "CmdGuardar",
                             "chkCfgCatalogoWeb",
                             "FrmCatalogoWeb",
                             "Frame2",
                             "lblLabels_6",
                             "chkCfgQrPredeterminado",
                             "cmdEditar",
                             "cmdGrabar",
                             "cmdGenerarScriptImagenes",
                             "Label15",
                             "txtcorreo",
                             "Label14",
                             "cmdCrearTarea"})
        EXPECT_NE(f.findChild<QWidget*>(QLatin1String(name)), nullptr) << name;
    // Tab 0 is Publicar and tab 1 is Configurar.
    EXPECT_EQ(child<QTabWidget>(f, "SSTab1")->tabText(0), QStringLiteral("Publicar"));
    EXPECT_EQ(child<QTabWidget>(f, "SSTab1")->tabText(1), QStringLiteral("Configurar"));
    // The status bar's panels are labels found by these names.
    for (const char* key : {"VERSION", "SERVER", "BASEDEDATOS", "USUARIO", "CAJA", "MENSAJE"})
        EXPECT_NE(child<QStatusBar>(f, "sbStatusBar")->findChild<QLabel*>(QLatin1String(key)), nullptr) << key;
    // The task frame sits at x 672 or more, at the right of the designed width.
    EXPECT_TRUE(child<QGroupBox>(f, "frmTareaProgramada")->x() >= 672);

    f.show();
    // saveScreenshot records each tab and state as an image.
    saveScreenshot(&f, QStringLiteral("FrmSubirWeb-Publicar"));
    child<QTabWidget>(f, "SSTab1")->setCurrentIndex(1);
    saveScreenshot(&f, QStringLiteral("FrmSubirWeb-Configurar"));
    prompts().answer(mb::Ok); // no service address to complete the web path with
    child<QCheckBox>(f, "chkCfgCatalogoWeb")->setChecked(true);
    saveScreenshot(&f, QStringLiteral("FrmSubirWeb-Configurar-catalogo-web"));
    child<QGroupBox>(f, "frmTareaProgramada")->show();
    // The task frame is shown and the window widened to 983 so the frame is in the picture.
    f.resize(983, f.height());
    f.ImagenMouse(0);
    saveScreenshot(&f, QStringLiteral("FrmSubirWeb-tarea-programada"));
    f.hide();
}

} // namespace

namespace {

/// A banner window that records whether it is up.
class RecordingBannerWindow : public BusyBannerWindow {
public:
    // The bool belongs to the caller and must outlive the banner; showWindow sets it and
    // unloadWindow clears it.
    explicit RecordingBannerWindow(bool* up) : m_up(up) {}
    void setTitle(const QString&) override {}
    void setLine(int, const QString&) override {}
    void setCancelVisible(bool) override {}
    void showStopRequested() override {}
    void startAnimation() override {}
    void stopAnimation() override {}
    void showWindow() override { *m_up = true; }
    void refreshWindow() override {}
    void setAlwaysOnTop(bool) override {}
    void unloadWindow() override { *m_up = false; }

private:
    bool* m_up;
};

TEST_F(MainWindowTest, AFailureInTheLoadLeavesAUsableWindow) {
    // A point-of-sale table without the server column makes the web-store row unreadable.
    erp(QStringLiteral("ALTER TABLE V_TA_TPV DROP COLUMN Server"));
    erp(QStringLiteral("INSERT INTO V_TA_TPV (CODIGO, Puerto) VALUES ('9999', '3306')"));
    bool bannerUp = false;
    // The factory is replaced so the banner that CartelInicio raises is a RecordingBannerWindow
    // reporting into bannerUp.
    BusyBannerWindow::seam().setFactory([&bannerUp] { return std::make_unique<RecordingBannerWindow>(&bannerUp); });
    // The banner is raised before the load so the test can see the failed load take it down.
    gDisplay().CartelInicio(QStringLiteral("Iniciando"), false);
    ASSERT_TRUE(bannerUp);
    prompts().answer(mb::Ok);
    RecordingForm& f = load(QStringLiteral("15"));
    // Reset so later tests do not get the recording banner.
    BusyBannerWindow::seam().setFactory(nullptr);
    ASSERT_EQ(prompts().records().size(), 1u);
    // One box with the generic error text, and the log names Form_Load as where the failure
    // happened.
    EXPECT_TRUE(prompts().records()[0].text.startsWith(QStringLiteral("Ha ocurrido el Siguiente Error (")));
    EXPECT_TRUE(errorLog().contains(QStringLiteral("Form_Load")));
    EXPECT_FALSE(f.loading());
    EXPECT_FALSE(bannerUp);
    // The window goes on: its handlers work.
    field(QStringLiteral("RutaImagenes"))->setText(QStringLiteral("img"));
    child<QPushButton>(f, "CmdGuardar")->click();
    // Guardar stores RutaImagenes under SHOPCART_CARPETAIMG.
    EXPECT_EQ(stored(QStringLiteral("SHOPCART_CARPETAIMG")), QStringLiteral("img"));
}

TEST_F(MainWindowTest, AnUnattendedRunEndsWithItsReason) {
    // In unattended mode a failed load ends the program with status 2 instead of leaving a window.
    runmode::set(RunMode::Unattended);
    // A failure in the load: start-up failed.
    erp(QStringLiteral("ALTER TABLE V_TA_TPV DROP COLUMN Server"));
    erp(QStringLiteral("INSERT INTO V_TA_TPV (CODIGO, Puerto) VALUES ('9999', '3306')"));
    prompts().answer(mb::Ok);
    // TerminateCalled carries the exit code; reaching the next line would mean the run went on.
    try {
        load(QStringLiteral("15|AUTOMATICO"));
        ADD_FAILURE() << "the run did not end";
    } catch (const TerminateCalled& end) {
        EXPECT_EQ(end.exitCode, 2);
    }
    EXPECT_TRUE(errorLog().contains(QStringLiteral("(estado de salida 2)")));
    // Interactive mode is restored for the tests after this one.
    runmode::set(RunMode::Interactive);
}

TEST_F(MainWindowTest, AnUnattendedRunThatCannotPublishEndsWithItsReason) {
    runmode::set(RunMode::Unattended);
    // Program name EM_Tavelin and a connection check that sets the parameter 15|AUTOMATICO.
    FrmSubirWeb::Startup startup{QStringLiteral("EM_Tavelin"),
                                 [] { gParametroAdicional = QStringLiteral("15|AUTOMATICO"); }};
    // The window's end is recorded here (the program's end would throw through Qt's close handling).
    struct EndRecordingForm : FrmSubirWeb {
        using FrmSubirWeb::FrmSubirWeb;
        // Counts unloads instead of ending, so the test can check the end and then run the base
        // unload itself.
        void Form_Unload() override { ++unloads; }
        int unloads = 0;
    } f(startup);
    f.Form_Load();
    // AUTOMATICO was read.
    EXPECT_TRUE(f.modeFlags().Automatico);
    EXPECT_EQ(f.unloads, 1) << "no account code: the publication cannot start, and the load closes the window";
    // The form keeps why it is ending; the base unload turns EndedForReason into exit code 3.
    EXPECT_EQ(f.runStatus(), ExitStatus::EndedForReason);
    int exitCode = -1;
    try {
        // Called by qualified name, so the base unload runs instead of the counting override.
        f.FrmSubirWeb::Form_Unload();
    } catch (const TerminateCalled& end) {
        exitCode = end.exitCode;
    }
    EXPECT_EQ(exitCode, 3);
    // The reason is written to the error log.
    EXPECT_TRUE(errorLog().contains(QStringLiteral("Debe configurar el codigo orvo para poder continuar.")))
        << errorLog().toStdString();
    runmode::set(RunMode::Interactive);
}

TEST_F(MainWindowTest, ClosingTheWindowEndsTheProgram) {
    RecordingForm& f = load();
    // Salir leads to one Form_Unload.
    child<QPushButton>(f, "cmdSalir")->click();
    EXPECT_EQ(f.unloads, 1);

    // A default-constructed FrmSubirWeb runs the real unload, which ends the program with exit
    // code 0.
    FrmSubirWeb window;
    try {
        window.Form_Unload();
        ADD_FAILURE() << "the program did not end";
    } catch (const TerminateCalled& end) {
        EXPECT_EQ(end.exitCode, 0);
    }
    // An ordinary end writes no exit status to the log.
    EXPECT_FALSE(errorLog().contains(QStringLiteral("estado de salida")));
}

} // namespace
