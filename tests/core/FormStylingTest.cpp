// The common look windows take at load: palettes by style number, button roles, labels, text boxes,
// fonts, containers on tab controls, activity bars reached by name, and the splash text.
#include "core/FormStyling.h"
#include "TestSupport.h"
#include "core/ui/AplicarEstilo.h"
#include "core/ui/PictureBox.h"
#include "db/DB_Dll.h"
#include "db/WindowStyle.h"
#include "db/ui/frmReconectar.h"
#include "platform/korvex/ClsEquipo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <memory>

/// Stands in for the activity bar: a control of that class name with a Theme property and an
/// ApplyColorStyle method that takes its number by reference.
class UtilNet : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Theme READ theme WRITE setTheme)
public:
    using QWidget::QWidget;
    // Read and written through the Theme property, which the styling sets by name.
    int theme() const { return m_theme; }
    void setTheme(int t) { m_theme = t; }
    // Takes its number by reference, so the styling must call it with an int& argument; each
    // call's value is recorded in applied.
    Q_INVOKABLE void ApplyColorStyle(int& style) { applied.push_back(style); }
    std::vector<int> applied;

private:
    // Starts at 0, below any theme the styling sets (the lowest expected is 1), so a missed update
    // shows.
    int m_theme = 0;
};

/// The bar's other class, whose ApplyColorStyle takes its number by value.
class UtilNetBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Theme MEMBER theme)
public:
    using QWidget::QWidget;
    // Records each value the styling passes when it invokes this method by value.
    Q_INVOKABLE void ApplyColorStyle(int style) { applied.push_back(style); }
    // Exposed directly as the Theme property through MEMBER, without accessors.
    int theme = 0;
    std::vector<int> applied;
};

/// A user control of a host: the styling sees it as one control and leaves its parts alone.
class DateField : public QWidget {
    Q_OBJECT
public:
    // Builds a text box and a button as direct children, plus a label two levels down inside a
    // plain widget, so the test can check that no depth of the control's parts is styled
    // separately.
    explicit DateField(QWidget* parent = nullptr) : QWidget(parent) {
        box = new QLineEdit(this);
        day = new QPushButton(QStringLiteral("7"), this);
        plain = new QWidget(this);
        inner = new QLabel(QStringLiteral("L"), plain);
    }
    QLineEdit* box;
    QPushButton* day;
    QWidget* plain;
    QLabel* inner; ///< inside a plain widget of the control: still the control's own
};

namespace {

// Reads the Active group of the role and converts it to OleColor so it can be compared with
// palette and blend values.
OleColor colorOf(const QWidget* w, QPalette::ColorRole role) {
    return fromQColor(w->palette().color(QPalette::Active, role));
}

// QPalette::setColor with only a role sets every colour group, so the Active colour read by
// colorOf matches.
void setColor(QWidget* w, QPalette::ColorRole role, OleColor c) {
    QPalette p = w->palette();
    p.setColor(role, toQColor(c));
    w->setPalette(p);
}

// Creates the widget under parent with the object name the styling matches on, and adds it to
// parent's layout when one exists so it is laid out and painted.
template <class W> W* add(QWidget* parent, const char* name) {
    auto* w = new W(parent);
    w->setObjectName(QLatin1String(name));
    if (parent && parent->layout())
        parent->layout()->addWidget(w);
    return w;
}

} // namespace

class FormStylingTest : public PromptTest {
protected:
    void SetUp() override {
        PromptTest::SetUp();
        // The database name supplies the "_VENTAS" part of each section name written by configure.
        gDB().gDBName = QStringLiteral("Ventas");
    }
    /// Writes the session's look; the file's name is spelled in capitals, which must not matter.
    void configure(const QString& styles, const QString& font = QStringLiteral("DejaVu Serif"),
                   const QString& size = QStringLiteral("11")) {
        // Section names are the session user name in capitals plus "_VENTAS"; the font name is
        // written with a space on each side, which the reader must trim, since
        // LabelsTextBoxesAndFonts expects the bare family.
        const QString prefix = ClsEquipo::instance().NombreUsuarioSesion().toUpper() + QStringLiteral("_VENTAS");
        writeFile(path(QStringLiteral("RK512TW.INI")),
                  QStringLiteral("[%1Font]\nFont= %2 \n[%1FontSize]\nFontSize=%3\n[%1Styles]\nStyles=%4\n")
                      .arg(prefix, font, size, styles)
                      .toUtf8());
    }
};

// Each row gives the Styles text, an override (-1 to use the file), the window name, and the
// style, main-window flag and bar theme expected. The theme is the style plus one for 0 to 4 and 2
// for any other number; "3.7" reads as 3, "abc" as 0, an override beats the file, and the
// lowercase "frmmdi" still counts as the main window.
TEST_F(FormStylingTest, StyleNumberChoosesPaletteAndTheme) {
    const struct {
        const char* styles;
        int styleOverride;
        const char* window;
        int style;
        bool mdi;
        int theme;
    } cases[] = {
        {"4", -1, "frmPrueba", 4, false, 5},   {"0", -1, "frmPrueba", 0, false, 1},
        {"2", -1, "frmPrueba", 2, false, 3},   {"3.7", -1, "frmPrueba", 3, false, 4},
        {"1", -1, "frmmdi", 1, true, 2},       {"1", -1, "frmPrueba", 1, false, 2},
        {"9", -1, "frmPrueba", 9, false, 2},   {"-3", -1, "frmPrueba", -3, false, 2},
        {"abc", -1, "frmPrueba", 0, false, 1}, {"4", 2, "frmPrueba", 2, false, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.styles) + " on " + c.window);
        configure(QLatin1String(c.styles));
        QWidget window;
        window.setObjectName(QLatin1String(c.window));
        auto* label = add<QLabel>(&window, "Label1");
        setColor(label, QPalette::WindowText, rgbColor(10, 20, 30));
        auto* box = add<QGroupBox>(&window, "Frame1");
        // The bar sits inside a group box, so it must be found through containers, not only among
        // the window's direct children.
        auto* bar = add<UtilNet>(box, "UtilNet1");
        auto* otherBar = add<UtilNetBar>(&window, "UtilNetBar1");

        // The second argument turns on the flat look; the third is the style override.
        AplicarEstilo(&window, true, c.styleOverride);

        const PaletaEstilo expected = paletteForStyle(c.style, c.mdi);
        EXPECT_EQ(EstiloActual, c.style);
        EXPECT_EQ(colorOf(&window, QPalette::Window), expected.FondoForm);
        // On the main window a label keeps its own text colour; elsewhere it takes the palette's
        // text colour.
        EXPECT_EQ(colorOf(label, QPalette::WindowText), c.mdi ? rgbColor(10, 20, 30) : expected.Texto);
        EXPECT_EQ(bar->theme(), c.theme);
        // ApplyColorStyle must be invoked exactly once, with the same number written to Theme.
        EXPECT_EQ(bar->applied, std::vector<int>{c.theme});
        EXPECT_EQ(otherBar->theme, c.theme);
        EXPECT_EQ(otherBar->applied, std::vector<int>{c.theme});
    }
    // The last row of the palettes serves every number outside 0 to 4; style 1 is dark only on the main window.
    EXPECT_EQ(paletteForStyle(9, false), paletteForStyle(-3, false));
    // The light background shared by every number outside 0 to 4.
    EXPECT_EQ(paletteForStyle(9, false).FondoForm, rgbColor(244, 245, 247));
    // Style 1 gives a dark background on the main window and a light one elsewhere, as the next
    // line shows.
    EXPECT_EQ(paletteForStyle(1, true).FondoForm, rgbColor(38, 40, 42));
    EXPECT_EQ(paletteForStyle(1, false).FondoForm, rgbColor(205, 208, 211));
}

// Blends and the dark test feed the button colours checked below.
TEST_F(FormStylingTest, ColourArithmetic) {
    // Each channel moves the fraction of the way, a half going to the even number.
    EXPECT_EQ(MezclarColor(rgbColor(0, 0, 0), rgbColor(1, 3, 5), 0.5f), rgbColor(0, 2, 2));
    EXPECT_EQ(MezclarColor(rgbColor(218, 221, 224), ConfirmButtonColor, 0.55f), rgbColor(123, 187, 138));
    // A fraction of 0 keeps the first colour and 1 gives the second.
    EXPECT_EQ(MezclarColor(rgbColor(1, 2, 3), rgbColor(200, 100, 50), 0.0f), rgbColor(1, 2, 3));
    EXPECT_EQ(MezclarColor(rgbColor(1, 2, 3), rgbColor(200, 100, 50), 1.0f), rgbColor(200, 100, 50));
    const struct {
        OleColor color;
        bool dark;
    } brightness[] = {
        {rgbColor(139, 139, 139), true}, {rgbColor(141, 141, 141), false}, {rgbColor(255, 0, 0), true},
        {rgbColor(0, 255, 0), false},    {ButtonFaceColor, true}, // a system colour's bytes count as they are
    };
    // Grey 139 is dark and 141 is not, and pure red is dark while pure green is not, so the
    // channels are not weighed equally.
    for (const auto& b : brightness)
        EXPECT_EQ(EsColorOscuro(b.color), b.dark) << std::hex << b.color;
}

// Role 1 is confirm, 2 cancel and 0 plain. The default and Cancel flags decide over the caption
// ("Salir" as default is confirm, "Aceptar" with Cancel is cancel); otherwise the caption,
// ampersand and all, chooses.
TEST_F(FormStylingTest, ButtonsTakeTheColourOfTheirRole) {
    configure(QStringLiteral("4"));
    const PaletaEstilo pal = paletteForStyle(4, false);
    // Confirm and cancel faces mix 55 % of their colour into the palette's button face.
    const OleColor confirm = MezclarColor(pal.FondoBoton, ConfirmButtonColor, 0.55f);
    const OleColor cancel = MezclarColor(pal.FondoBoton, CancelButtonColor, 0.55f);
    const struct {
        const char* caption;
        bool cancelFlag;
        bool defaultFlag;
        int role;
        OleColor back;
    } cases[] = {
        {"&Grabar y Salir", false, false, 1, confirm},
        {"&Cancelar y Salir", false, false, 2, cancel},
        {"Salir", false, true, 1, confirm},
        {"Aceptar", true, false, 2, cancel},
        {"&Cancelar", false, false, 2, cancel},
        {"Conectar", false, false, 1, confirm},
        {"Buscar", false, false, 0, pal.FondoBoton},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        QWidget window;
        auto* b = add<QPushButton>(&window, "Command1");
        b->setText(QLatin1String(c.caption));
        b->setProperty("Cancel", c.cancelFlag);
        b->setDefault(c.defaultFlag);
        EXPECT_EQ(TipoBoton(b), c.role);

        AplicarEstilo(&window, true, -1);
        EXPECT_EQ(colorOf(b, QPalette::Button), c.back);
        // Text is white on a dark face and black (0) otherwise.
        EXPECT_EQ(colorOf(b, QPalette::ButtonText), EsColorOscuro(c.back) ? WhiteColor : 0u);
        // Appearance 0 is the flat look the styling sets on buttons.
        EXPECT_EQ(b->property("Appearance").toInt(), 0);

        // Without the flat look a button only takes the button text colour.
        QWidget plain;
        // A second window styled with the flat look off, to compare the face before and after.
        auto* p = add<QPushButton>(&plain, "Command1");
        p->setText(QLatin1String(c.caption));
        const OleColor before = colorOf(p, QPalette::Button);
        AplicarEstilo(&plain, false, -1);
        EXPECT_EQ(colorOf(p, QPalette::Button), before);
        EXPECT_EQ(colorOf(p, QPalette::ButtonText), pal.TextoBoton);
    }
}

// Run with style 1. The face is sampled 4 pixels from the left edge at half height of a shown
// window; disabled it must be nearly grey (saturation under 40) and differ from the enabled face
// by more than 30 in value and saturation together.
TEST_F(FormStylingTest, ADisabledButtonLooksDisabledWhateverItsRole) {
    // Salir and Grabar keep their red and green while a run makes them do nothing; a person must see that they do.
    configure(QStringLiteral("1"));
    for (const char* caption : {"&Salir", "Grabar"}) {
        SCOPED_TRACE(caption);
        QWidget window;
        window.resize(200, 60);
        auto* b = add<QPushButton>(&window, "Command1");
        b->setText(QLatin1String(caption));
        b->setGeometry(10, 10, 120, 30);
        AplicarEstilo(&window, true, -1);
        window.show();
        const auto face = [&] { return b->grab().toImage().pixelColor(4, b->height() / 2); };
        const QColor on = face();
        b->setEnabled(false);
        const QColor off = face();
        EXPECT_LT(off.hsvSaturation(), 40) << off.name().toStdString();
        EXPECT_GT(std::abs(on.value() - off.value()) + std::abs(on.hsvSaturation() - off.hsvSaturation()), 30)
            << on.name().toStdString() << " " << off.name().toStdString();
    }
}

// The configured font is DejaVu Serif at 11 points, which some labels below must take and others
// keep away from.
TEST_F(FormStylingTest, LabelsTextBoxesAndFonts) {
    configure(QStringLiteral("4"), QStringLiteral("DejaVu Serif"), QStringLiteral("11"));
    const PaletaEstilo pal = paletteForStyle(4, false);
    const OleColor darkBlue = rgbColor(0, 0, 128), paleYellow = rgbColor(255, 255, 200), red = rgbColor(255, 0, 0);
    const struct {
        const char* name;
        OleColor fore;
        bool opaque;
        OleColor back;
        OleColor wantFore;
        bool wantOpaque;
        OleColor wantBack;
    } labels[] = {
        {"Label1", WhiteColor, false, paleYellow, WhiteColor, true, 0}, // white on transparent: white on black
        {"LblTotal", WhiteColor, false, paleYellow, WhiteColor, false, paleYellow}, // left alone
        {"Label2", red, true, paleYellow, pal.Texto, false, paleYellow},
        {"Label3", WhiteColor, true, darkBlue, WhiteColor, true, darkBlue},
        {"Label4", WhiteColor, true, paleYellow, 0, true, paleYellow},
    };
    QWidget window;
    for (const auto& l : labels) {
        auto* w = add<QLabel>(&window, l.name);
        setColor(w, QPalette::WindowText, l.fore);
        setColor(w, QPalette::Window, l.back);
        w->setAutoFillBackground(l.opaque);
    }
    auto* white = add<QLineEdit>(&window, "Text1");
    setColor(white, QPalette::Base, WhiteColor);
    setColor(white, QPalette::Text, red);
    auto* grey = add<QLineEdit>(&window, "Text2");
    setColor(grey, QPalette::Base, rgbColor(200, 200, 200));
    // Builds a bold label with its own font, to see which fonts the configured one replaces.
    auto sized = [&](const char* name, const char* family, int points) {
        auto* w = add<QLabel>(&window, name);
        QFont f{QString::fromLatin1(family)};
        f.setPointSize(points);
        f.setBold(true);
        w->setFont(f);
        return w;
    };
    QLabel* big = sized("Label14", "DejaVu Sans", 14);
    QLabel* twelve = sized("Label12", "DejaVu Sans", 12);
    // A symbol font, which must keep its family.
    QLabel* symbols = sized("LabelSymbols", "Marlett", 9);

    AplicarEstilo(&window, true, -1);

    for (const auto& l : labels) {
        SCOPED_TRACE(l.name);
        auto* w = window.findChild<QLabel*>(QLatin1String(l.name));
        EXPECT_EQ(colorOf(w, QPalette::WindowText), l.wantFore);
        EXPECT_EQ(w->autoFillBackground(), l.wantOpaque);
        EXPECT_EQ(colorOf(w, QPalette::Window), l.wantBack);
    }
    // A white text box keeps its colours but still turns flat; another takes the input colours.
    EXPECT_EQ(colorOf(white, QPalette::Base), WhiteColor);
    EXPECT_EQ(colorOf(white, QPalette::Text), red);
    // A white box keeps its colours but still gets Appearance 0 and BorderStyle 1.
    EXPECT_EQ(white->property("Appearance").toInt(), 0);
    EXPECT_EQ(white->property("BorderStyle").toInt(), 1);
    EXPECT_EQ(colorOf(grey, QPalette::Base), pal.FondoEntrada);
    EXPECT_EQ(colorOf(grey, QPalette::Text), pal.Texto);

    // The 14-point label keeps its own font, while the 12-point one takes the configured family
    // and size and keeps its boldness.
    EXPECT_EQ(big->font().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(big->font().pointSize(), 14);
    EXPECT_EQ(twelve->font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(twelve->font().pointSize(), 11);
    EXPECT_TRUE(twelve->font().bold());
    EXPECT_EQ(symbols->font().family(), QStringLiteral("Marlett"));
}

// Controls on a tab page, directly or inside a frame on it, take the button face; a control
// outside the tabs takes the form background.
TEST_F(FormStylingTest, ControlsOnTabsTakeTheButtonFace) {
    configure(QStringLiteral("3"));
    const PaletaEstilo pal = paletteForStyle(3, false);
    // Passing the system colour through QColor and back yields the colour actually stored in the
    // palette.
    const OleColor face = fromQColor(toQColor(ButtonFaceColor));
    QWidget window;
    auto* tabs = add<QTabWidget>(&window, "SSTab1");
    auto* page = new QWidget;
    tabs->addTab(page, QStringLiteral("Datos"));
    auto* onTab = add<QCheckBox>(page, "chkEnTab");
    auto* frameOnTab = add<QGroupBox>(page, "FraEnTab");
    auto* nested = add<QCheckBox>(frameOnTab, "chkEnMarco");
    auto* outside = add<QCheckBox>(&window, "chkFuera");
    auto* combo = add<QComboBox>(&window, "cboLista");
    // An editable combo box owns a line edit, which must not be styled as a text box of its own.
    combo->setEditable(true); // its editor is part of it, not a text box of its own

    AplicarEstilo(&window, true, -1);

    EXPECT_TRUE(EsContenedorSSTab(nested));
    EXPECT_FALSE(EsContenedorSSTab(outside));
    EXPECT_EQ(colorOf(onTab, QPalette::Window), face);
    EXPECT_EQ(colorOf(frameOnTab, QPalette::Window), face);
    EXPECT_EQ(colorOf(frameOnTab, QPalette::WindowText), pal.TextoMarco);
    EXPECT_EQ(colorOf(nested, QPalette::Window), face);
    EXPECT_EQ(colorOf(outside, QPalette::Window), pal.FondoForm);
    EXPECT_EQ(colorOf(combo, QPalette::Base), pal.FondoEntrada);
    // controlsOf is the list of controls the styling visits; the combo's editor is not among them.
    EXPECT_FALSE(controlsOf(&window).contains(combo->lineEdit()));
}

// A plain widget and a picture box are containers whose children are visited one by one, while a
// custom widget class is one control, and none of its parts are touched.
TEST_F(FormStylingTest, AUserControlIsStyledAsOneUnit) {
    configure(QStringLiteral("3"));
    QWidget window;
    auto* panel = add<QWidget>(&window, "picPanel"); // a plain widget is a container
    auto* field = add<DateField>(panel, "BusquedaFecha");
    auto* picture = add<PictureBox>(&window, "Picture1"); // a picture box holds controls
    auto* caption = add<QLabel>(picture, "lblEnImagen");
    // The day button's palette and font before styling, to prove they come through unchanged.
    const QPalette dayBefore = field->day->palette();
    const QFont dayFont = field->day->font();

    AplicarEstilo(&window, true, -1);

    const QList<QWidget*> controls = controlsOf(&window);
    EXPECT_TRUE(controls.contains(field));
    EXPECT_TRUE(controls.contains(caption));
    // Every part of the user control, including the label inside its plain widget, is left out of
    // the visited list.
    for (QWidget* part : {static_cast<QWidget*>(field->box), static_cast<QWidget*>(field->day), field->plain,
                          static_cast<QWidget*>(field->inner)})
        EXPECT_FALSE(controls.contains(part)) << part->metaObject()->className();
    EXPECT_TRUE(isUserControl(field));
    EXPECT_FALSE(isUserControl(panel));
    EXPECT_FALSE(isUserControl(picture));
    EXPECT_TRUE(field->day->styleSheet().isEmpty());
    EXPECT_TRUE(field->box->styleSheet().isEmpty());
    for (QPalette::ColorRole role : {QPalette::Button, QPalette::ButtonText})
        EXPECT_EQ(field->day->palette().color(role), dayBefore.color(role)) << role;
    EXPECT_EQ(field->day->font(), dayFont);
    // The label inside the picture box is styled like any other label.
    EXPECT_EQ(colorOf(caption, QPalette::WindowText), paletteForStyle(3, false).Texto);
}

// Styling any window also updates the window named FrmSplash (its title and its lblVersion label,
// which is shown) and the LblDescBotonera label of frmMDI; other windows keep their titles.
TEST_F(FormStylingTest, SplashTextFollowsTheStyling) {
    configure(QStringLiteral("4"));
    QWidget splash;
    splash.setObjectName(QStringLiteral("FrmSplash"));
    auto* version = add<QLabel>(&splash, "lblVersion");
    version->hide();
    QWidget mdi;
    mdi.setObjectName(QStringLiteral("frmMDI"));
    auto* bar = add<QLabel>(&mdi, "LblDescBotonera");
    QWidget other;
    other.setObjectName(QStringLiteral("frmOtra"));
    other.setWindowTitle(QStringLiteral("sin cambios"));

    // An unrelated, empty window is styled; the splash and main window are changed only as a side
    // effect.
    QWidget window;
    AplicarEstilo(&window, true, -1);

    EXPECT_EQ(splash.windowTitle(), QStringLiteral("BRIMOND - Aplicando estilo liviano..."));
    EXPECT_EQ(version->text(), QStringLiteral("Aplicando estilo liviano..."));
    EXPECT_FALSE(version->isHidden());
    EXPECT_EQ(bar->text(), QStringLiteral("Aplicando estilo liviano..."));
    EXPECT_EQ(other.windowTitle(), QStringLiteral("sin cambios"));
    // Blank text leaves only the trailing "..." on the version label.
    ActualizaSplash(QStringLiteral("   "), false);
    EXPECT_EQ(version->text(), QStringLiteral("..."));
}

// Builds a small form with a label, text box, frame with a check box, list, grid and three
// buttons, styles it, saves screenshots, and checks the grid colours. Then it checks that a window
// of the database layer takes the same look.
TEST_F(FormStylingTest, SampleFormAndReconnectWindowStyledEndToEnd) {
    configure(QStringLiteral("4"), QStringLiteral("DejaVu Sans"), QStringLiteral("9"));
    const PaletaEstilo pal = paletteForStyle(4, false);

    QWidget form;
    form.setObjectName(QStringLiteral("frmMuestra"));
    form.setWindowTitle(QStringLiteral("Muestra"));
    // Created before the widgets so add() places each one in this layout.
    auto* layout = new QVBoxLayout(&form);
    add<QLabel>(&form, "lblTitulo")->setText(QStringLiteral("Datos del cliente"));
    add<QLineEdit>(&form, "TxtNombre")->setText(QStringLiteral("Ana"));
    auto* frame = add<QGroupBox>(&form, "FraOpciones");
    frame->setTitle(QStringLiteral("Opciones"));
    frame->setLayout(new QVBoxLayout);
    add<QCheckBox>(frame, "chkActivo")->setText(QStringLiteral("Activo"));
    add<QListWidget>(&form, "lstItems")->addItems({QStringLiteral("uno"), QStringLiteral("dos")});
    auto* grid = add<QTableWidget>(&form, "MSFlexGrid1");
    grid->setRowCount(2);
    grid->setColumnCount(2);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    for (const char* caption : {"&Grabar", "&Cancelar", "Buscar"}) {
        auto* b = new QPushButton(QLatin1String(caption), &form);
        b->setObjectName(QStringLiteral("cmd") + QString::fromLatin1(caption).remove(u'&'));
        buttons->addWidget(b);
    }
    AplicarEstilo(&form, true, -1);
    form.resize(360, 380);
    saveScreenshot(&form, QStringLiteral("sample-form-styled"));
    EXPECT_EQ(colorOf(grid, QPalette::Base), pal.FondoEntrada);
    // The grid's line colour is set as a GridColor property holding the palette's Grilla value.
    EXPECT_EQ(grid->property("GridColor").toUInt(), pal.Grilla);
    // The grid's header takes the palette's fixed-cell colour.
    EXPECT_EQ(colorOf(grid->horizontalHeader(), QPalette::Button), pal.FondoFijo);

    // The reconnect window of the database layer takes the look when the core's routine is installed.
    installFormStyling();
    frmReconectar reconnectWindow;
    saveScreenshot(&reconnectWindow, QStringLiteral("frmReconectar-styled"));
    EXPECT_EQ(colorOf(&reconnectWindow, QPalette::Window), pal.FondoForm);
    // "Cancelar" makes the button a cancel button, while "Reintentar" has no role and keeps the
    // plain face.
    EXPECT_EQ(colorOf(reconnectWindow.cmdCancelar, QPalette::Button),
              MezclarColor(pal.FondoBoton, CancelButtonColor, 0.55f));
    EXPECT_EQ(colorOf(reconnectWindow.CmdReintentar, QPalette::Button), pal.FondoBoton);
}

#include "FormStylingTest.moc"
