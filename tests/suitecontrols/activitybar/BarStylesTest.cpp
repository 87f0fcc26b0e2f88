/*
 * Tests colour arithmetic in barcolors and the ModUtilNetBar lookups that choose a bar's style
 * from the settings file, read command-line parameters and find the current user and database. The
 * last tests check how RecordingBar applies style colours and the caption font. SetUp sets the
 * computer name to pc1, empties three database variables and sets a command line naming database
 * Ventas and user ANA; TearDown undoes these in reverse order before the base class. Together with
 * BarTest's USERNAME of "ana", this gives section names built from ANA, VENTAS and PC1.
 */
#include "RecordingBar.h"
#include "TestSupport.h"

#include "platform/korvex/ClsEquipo.h"
#include "platform/util/TextRules.h"
#include "suitecontrols/activitybar/BarColors.h"
#include "suitecontrols/activitybar/ModUtilNetBar.h"

#include <list>
#include <optional>

using namespace ModUtilNetBar;
using barcolors::rgb;

namespace {

class BarStylesTest : public BarTest {
protected:
    void SetUp() override {
        BarTest::SetUp();
        // Held in an optional so the guard is made in SetUp and dropped in TearDown, before
        // BarTest and PromptTest clean up.
        computer.emplace("COMPUTERNAME", "pc1");
        // Each variable is guarded with an empty value, so the database name comes from the
        // command line and not from the machine running the tests.
        for (const char* name : {"VTQ_DBNAME", "GDBNAME", "DBNAME"})
            dbEnv.emplace_back(name, QByteArray());
        setCommandLine(QStringLiteral("@server=sqlite:/data;@dbname=Ventas;@user=ANA"));
    }
    void TearDown() override {
        setCommandLine(std::nullopt);
        dbEnv.clear();
        computer.reset();
        BarTest::TearDown();
    }
    // The default name is lower case; SectionCandidatesAndNames writes it in upper case and the
    // lookups still find it.
    void writeIni(const QString& text, const QString& name = QStringLiteral("rk512tw.ini")) {
        writeFile(path(name), text.toUtf8());
    }
    std::optional<EnvGuard> computer;
    std::list<EnvGuard> dbEnv;
};

TEST(BarColorsTest, ChannelArithmeticAndLightness) {
    // The light test switches between greys 204 and 205.
    EXPECT_FALSE(barcolors::IsLightColor(rgb(204, 204, 204)));
    EXPECT_TRUE(barcolors::IsLightColor(rgb(205, 205, 205)));
    // AdjustColor adds the same amount to each channel and clamps to 0..255: 250 + 16 stays at
    // 255, and 5 - 16 stops at 0.
    EXPECT_EQ(barcolors::AdjustColor(rgb(250, 10, 128), 16), rgb(255, 26, 144));
    EXPECT_EQ(barcolors::AdjustColor(rgb(5, 20, 255), -16), rgb(0, 4, 239));
    EXPECT_EQ(rgb(255, 0, 0), 255);
    // rgb keeps red in the low byte and blue in the third, so pure blue is 255 << 16.
    EXPECT_EQ(rgb(0, 0, 255), 16711680);
    const struct {
        int code, mapped, normalised;
    } cases[] = {{0, 1, 2}, {1, 2, 1}, {2, 3, 2}, {3, 4, 3}, {4, 5, 4}, {5, 2, 5}, {6, 2, 2}, {-1, 2, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(MapearEstilo(c.code), c.mapped) << c.code;
        EXPECT_EQ(barcolors::NormalizarEstilo(c.code), c.normalised) << c.code;
    }
}

// Empty user and database arguments make ObtenerEstiloBarra use the current ones (ANA, VENTAS).
// The number it finds passes through MapearEstilo, so Styles=3 gives 4, and a missing or
// non-numeric value reads as 0 and gives 1. The expectations show which sections are tried:
// PC1|ANAStyles before ANA_VENTASStyles, VENTAS_VENTASStyles as a further candidate, and sections
// whose value is out of range or has no Styles key are passed over. Only when no candidate answers
// does a scan take any section ending in Styles. The UtilNetBar_<database> Estilo entry is read
// only when a style section exists but left its value empty.
TEST_F(BarStylesTest, StyleComesFromTheFirstSectionThatAnswers) {
    // login is the upper-cased session user name, which need not be ANA, so the case with the
    // empty entry builds its section name from it.
    const QString login = vb::upper(ClsEquipo::instance().NombreUsuarioSesion());
    const struct {
        const char* name;
        QString ini;
        int style;
    } cases[] = {
        {"no settings file", QString(), 1},
        {"the user's section", QStringLiteral("[ANAStyles]\nStyles=3\n"), 4},
        {"code 1 gives style 2", QStringLiteral("[anaStyles]\nStyles=1\n"), 2},
        {"letters read as 0", QStringLiteral("[ANAStyles]\nStyles=azul\n"), 1},
        {"computer and user", QStringLiteral("[PC1|ANAStyles]\nStyles=2\n[ANA_VENTASStyles]\nStyles=4\n"), 3},
        {"150 is skipped", QStringLiteral("[ANAStyles]\nStyles=150\n[ANA_VENTASStyles]\nStyles=4\n"), 5},
        {"too large is skipped", QStringLiteral("[ANAStyles]\nStyles=99999\n[PC1|ANA_VENTASStyles]\nStyles=3\n"), 4},
        {"a key-less section does not answer",
         QStringLiteral("[ANAStyles]\nFont=Arial\n[VENTAS_VENTASStyles]\nStyles=2\n"), 3},
        {"found only by the scan", QStringLiteral("[Colores]\nX=1\n[OtroEquipoStyles]\nStyles=3\n"), 4},
        {"the bar's database entry after an empty one",
         QStringLiteral("[%1Styles]\nStyles=\n[UtilNetBar_VENTAS]\nEstilo=3\n").arg(login), 4},
        {"no style entry at all", QStringLiteral("[UtilNetBar_VENTAS]\nEstilo=3\n"), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a settings file, so the previous case's sections cannot answer.
        QFile::remove(path(QStringLiteral("rk512tw.ini")));
        if (!c.ini.isEmpty())
            writeIni(c.ini);
        EXPECT_EQ(ObtenerEstiloBarra(QString(), QString()), c.style);
    }
}

TEST_F(BarStylesTest, SectionCandidatesAndNames) {
    writeIni(QStringLiteral("[Zstyles]\nStyles=0\n[myhost|BETO_CAJAStyles]\nStyles=4\n"),
             QStringLiteral("RK512TW.INI"));
    // pc1 is the computer here, so the myhost section is no candidate. The scan then returns the
    // first section ending in "styles" in file order, with its name as written.
    EXPECT_EQ(BuscarSeccionEstilo(QStringLiteral("rk512tw.ini"), QStringLiteral(" beto "), QStringLiteral("caja")),
              QStringLiteral("Zstyles"))
        << "another computer's section is no candidate; the scan finds the first '…Styles' as written";
    EnvGuard host("COMPUTERNAME", "MyHost");
    // A candidate section is returned in the upper-case form it is built in, not as written in the
    // file.
    EXPECT_EQ(BuscarSeccionEstilo(QStringLiteral("rk512tw.ini"), QStringLiteral("beto"), QStringLiteral("caja")),
              QStringLiteral("MYHOST|BETO_CAJAStyles"));
    // Styles=4 from the computer's section maps to 5.
    EXPECT_EQ(ObtenerEstiloBarra(QStringLiteral("beto"), QStringLiteral("caja")), 5);

    // A blank section name reads as -1, unlike a missing value, which the style lookup reads as 0.
    EXPECT_EQ(LeerNumeroEstilo(QStringLiteral("rk512tw.ini"), QStringLiteral(" ")), -1);
    EXPECT_EQ(LeerIni(QStringLiteral("rk512tw.ini"), QStringLiteral("zSTYLES"), QStringLiteral("styles"),
                      QStringLiteral("d")),
              QStringLiteral("0"))
        << "the settings file, its sections and keys are found without regard to letter case";
    EXPECT_EQ(LeerIni(QStringLiteral("rk512tw.ini"), QStringLiteral("Nada"), QStringLiteral("X"), QStringLiteral("d")),
              QStringLiteral("d"));
    // RutaIni and NormalizarCarpeta turn backslashes into slashes; NormalizarCarpeta also trims
    // the path and adds a trailing slash.
    EXPECT_EQ(RutaIni(QStringLiteral("C:\\suite\\rk512tw.ini")), QStringLiteral("C:/suite/rk512tw.ini"));
    EXPECT_EQ(NormalizarCarpeta(QStringLiteral(" \\srv\\img ")), QStringLiteral("/srv/img/"));
}

// Parameters are ';'-separated "@key=value" pairs. Keys match trimmed and without regard to case,
// and only whole keys: "@dbnames" does not answer "@dbname". Spaces around the value and a pair of
// surrounding quotes are removed, while a lone quote is kept. An empty line or an empty key gives
// an empty value.
TEST_F(BarStylesTest, CommandLineParameters) {
    const struct {
        const char* line;
        const char* key;
        const char* value;
    } cases[] = {
        {"@server=x;@dbname = \"Mi Base\" ;@user=ANA", "@dbname", "Mi Base"},
        {"@server=x;@DBNAME=Ventas", "@dbname", "Ventas"},
        {"@dbname=Ventas", "  @DBName ", "Ventas"},
        {"@server=x;@user=ANA", "@dbname", ""},
        {"@dbnames=Otra", "@dbname", ""},
        {"@dbname=\"", "@dbname", "\""},
        {"", "@dbname", ""},
        {"@dbname=Ventas", "", ""},
    };
    for (const auto& c : cases) {
        setCommandLine(QString::fromLatin1(c.line));
        EXPECT_EQ(ParametroLineaComando(QString::fromLatin1(c.key)), QString::fromLatin1(c.value)) << c.line;
    }
}

TEST_F(BarStylesTest, CurrentUserAndDatabase) {
    // The user name from USERNAME comes back in lower case.
    EXPECT_EQ(UsuarioActual(), u"ana");
    EXPECT_EQ(BaseDeDatosActual(), u"Ventas");

    // This command line has no @dbname, so the environment decides: GDBNAME, trimmed, before
    // DBNAME.
    setCommandLine(QStringLiteral("|AUTOMATICO"));
    {
        EnvGuard g("GDBNAME", " Sucursal ");
        EnvGuard d("DBNAME", "Otra");
        EXPECT_EQ(BaseDeDatosActual(), u"Sucursal");
    }
    // With the guards gone all three variables are empty again, and the name becomes "DEFAULT".
    EXPECT_EQ(BaseDeDatosActual(), u"DEFAULT");

    // A blank USERNAME falls back to the trimmed session user name.
    EnvGuard none("USERNAME", "  ");
    EXPECT_EQ(UsuarioActual(), vb::trim(ClsEquipo::instance().NombreUsuarioSesion()));
    EXPECT_FALSE(UsuarioActual().isEmpty());
}

TEST_F(BarStylesTest, BarColoursFollowTheStyleAndTheCaptionOnlySetting) {
    RecordingBar bar;
    // Codes outside 1..5 fall back to style 2 and its colours.
    for (int style : {0, 6, -1}) {
        bar.ApplyColorStyle(style);
        EXPECT_EQ(bar.Estilo(), 2);
        EXPECT_EQ(bar.NormalBackColor(), rgb(42, 42, 42));
        EXPECT_EQ(bar.ActiveBarColor(), rgb(204, 204, 204));
    }
    bar.ApplyColorStyle(4);
    bar.setNormalBackColor(rgb(240, 240, 240));
    bar.setActiveBackColor(rgb(10, 10, 10));
    EXPECT_EQ(bar.ColorFondoNormal(), rgb(240, 240, 240));
    // Even after an explicit active colour is set, a light normal colour in style 4 makes the
    // active colour follow the normal one.
    EXPECT_EQ(bar.ColorFondoActivo(), rgb(240, 240, 240)) << "a strip bar shows active items in the normal colour";
    bar.setSoloTitulo(true);
    // Once captions only are on, the light normal colour gives way to the style's own colours, for
    // both normal and active.
    EXPECT_EQ(bar.ColorFondoNormal(), rgb(135, 133, 150)) << "a light colour gives way to the style's";
    EXPECT_EQ(bar.ColorFondoActivo(), rgb(105, 103, 125));
    bar.setNormalBackColor(rgb(20, 20, 20));
    // With a dark normal colour, the active colour set above shows again.
    EXPECT_EQ(bar.ColorFondoActivo(), rgb(10, 10, 10));
    EXPECT_EQ(bar.ColorFondoHover(), rgb(48, 48, 48));

    bar.AplicarEstiloVSCode(true, 64);
    // The pixel size asked for (64) does not carry over; the icon comes out at 42 pixels, 630
    // twips.
    EXPECT_EQ(bar.IconPx(), 42);
    EXPECT_FLOAT_EQ(bar.IconSize(), 630);
    EXPECT_FLOAT_EQ(bar.ItemHeight(), 520);
    EXPECT_EQ(bar.NormalBackColor(), rgb(52, 52, 52));
    EXPECT_EQ(bar.Estilo(), 4) << "the dark style keeps the style number";
    bar.AplicarEstiloVSCode(false, 0);
    // Turning the dark style off restores the 600-twip item height.
    EXPECT_FLOAT_EQ(bar.ItemHeight(), 600);
}

TEST_F(BarStylesTest, CaptionFontComesFromTheUsersFontSection) {
    // The font name is read from the user-and-database Font section and trimmed.
    writeIni(QStringLiteral("[ANA_VENTASFont]\nFont=  DejaVu Serif \n"));
    RecordingBar bar;
    EXPECT_EQ(bar.captionFontName(), u"DejaVu Serif");
    writeIni(QStringLiteral("[ANA_VENTASFont]\nFont=\n"));
    // The font is read again on ActualizarBotones; an empty Font entry falls back to "Segoe UI".
    bar.ActualizarBotones();
    EXPECT_EQ(bar.captionFontName(), u"Segoe UI");
}

} // namespace
