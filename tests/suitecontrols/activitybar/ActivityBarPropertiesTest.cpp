/*
 * Tests the bar's property setters one at a time. Each case sets a value on a fresh bar holding
 * the default items, then checks the stored value as read through a getter or an alias, the
 * property names announced in order, and whether a relayout ran. Other cases check that text which
 * is not a boolean is rejected without changing anything, that per-button properties load the
 * built-in items on first use, and how the context user's style and InitProperties shape a bar.
 */
#include "RecordingBar.h"
#include "TestSupport.h"

#include "platform/util/RuntimeError.h"

#include <functional>
#include <memory>

namespace {

using BarPropertiesTest = BarTest;

QString num(double v) {
    // Formats numbers the same way as the expected strings in the table.
    return QString::number(v);
}

TEST_F(BarPropertiesTest, SettersClampStoreAnnounceAndLayOut) {
    using Bar = RecordingBar;
    const QStringList none;
    const struct {
        const char* name;
        std::function<void(Bar&)> set;
        std::function<QString(Bar&)> stored;
        QString expected;
        QStringList announced;
        bool relayout;
    } cases[] = {
        {"ItemHeight below 480",
         [](Bar& b) { b.setItemHeight(300); },
         [](Bar& b) { return num(b.ItemHeight()); },
         "480",
         {"ItemHeight"},
         true},
        {"ItemHeight",
         [](Bar& b) { b.setItemHeight(700); },
         [](Bar& b) { return num(b.ItemHeight()); },
         "700",
         {"ItemHeight"},
         true},
        {"ItemGap below -300",
         [](Bar& b) { b.setItemGap(-500); },
         [](Bar& b) { return num(b.ButtonGap()); },
         "-300",
         {"ItemGap"},
         true},
        {"SeparacionBotones runs ButtonGap",
         [](Bar& b) { b.setSeparacionBotones(40); },
         [](Bar& b) { return num(b.ItemGap()); },
         "40",
         {"ButtonGap", "SeparacionBotones"},
         true},
        {"TopBotones runs TopOffset",
         [](Bar& b) { b.setTopBotones(25); },
         [](Bar& b) { return num(b.TopOffset()); },
         "25",
         {"TopOffset", "TopBotones"},
         true},
        {"GroupGap below 0",
         [](Bar& b) { b.setGroupGap(-5); },
         [](Bar& b) { return num(b.GroupGap()); },
         "0",
         {"GroupGap"},
         true},
        {"GroupBreakTag",
         [](Bar& b) { b.setGroupBreakTag(QStringLiteral(" nuevo ")); },
         [](Bar& b) { return b.GroupBreakAfterTag(); },
         "NUEVO",
         {"GroupBreakTag"},
         true},
        {"IconSize 0 is ignored", [](Bar& b) { b.setIconSize(0); }, [](Bar& b) { return num(b.IconSize()); }, "630",
         none, false},
        {"IconSize -1 is ignored", [](Bar& b) { b.setIconSize(-1); }, [](Bar& b) { return num(b.IconPx()); }, "42",
         none, false},
        {"IconSize sets the pixels",
         [](Bar& b) { b.setIconSize(480); },
         [](Bar& b) { return num(b.IconPx()); },
         "32",
         {"IconSize"},
         true},
        {"IconPx 0 becomes 42",
         [](Bar& b) { b.setIconPx(0); },
         [](Bar& b) { return num(b.IconSize()); },
         "630",
         {"IconPx"},
         true},
        {"TamanoIcono runs IconPx",
         [](Bar& b) { b.setTamanoIcono(24); },
         [](Bar& b) { return num(b.IconSize()); },
         "360",
         {"IconPx", "TamanoIcono"},
         true},
        {"Horizontal turns automatic orientation off",
         [](Bar& b) { b.setHorizontal(true); },
         [](Bar& b) { return QString("%1 %2").arg(b.ModoHorizontal()).arg(b.AutoOrientacion()); },
         "1 0",
         {"Horizontal"},
         true},
        {"ConTitulo converts its value",
         [](Bar& b) { b.setConTitulo(Variant(QStringLiteral("False"))); },
         [](Bar& b) { return QString::number(b.ShowCaptions()); },
         "0",
         {"ConTitulo"},
         true},
        {"ShowCaptions announces an unchanged value",
         [](Bar& b) { b.setShowCaptions(true); },
         [](Bar& b) { return b.ConTitulo().toString(); },
         "True",
         {"ShowCaptions"},
         true},
        {"Enabled off clears the pointed item",
         [](Bar& b) {
             // An item is hovered first, so the test can show that disabling the bar clears the
             // hover.
             b.MarcarItemHover(0);
             b.setEnabled(Variant(0));
         },
         [](Bar& b) { return QString("%1 %2").arg(b.Enabled().toString()).arg(b.hoverIndex()); },
         "False -1",
         {"Enabled"},
         true},
        {"ImpresoraChecked while not checkable",
         [](Bar& b) {
             b.setImpresoraCheckable(false);
             // The records are cleared after the checkability change, so only the rejected check
             // is measured.
             b.announced.clear();
             b.relayouts = 0;
             b.setImpresoraChecked(true);
         },
         [](Bar& b) { return QString::number(b.ImpresoraChecked()); }, "0", none, false},
        {"ImpresoraCheckable off clears the check",
         [](Bar& b) {
             b.setImpresoraChecked(true);
             // Removing checkability also clears the check, and both property names are announced.
             b.setImpresoraCheckable(false);
         },
         [](Bar& b) { return QString::number(b.ImpresoraChecked()); },
         "0",
         {"ImpresoraChecked", "ImpresoraCheckable"},
         true},
        {"ImageFolder gets its slash",
         [](Bar& b) { b.setImageFolder(QStringLiteral("  /srv/img ")); },
         [](Bar& b) { return b.ImageFolder(); },
         "/srv/img/",
         {"ImageFolder"},
         true},
        {"ImageFolder empty",
         [](Bar& b) { b.setImageFolder(QString()); },
         [](Bar& b) { return b.ImageFolder(); },
         "",
         {"ImageFolder"},
         true},
        {"DebugMode lays nothing out",
         [](Bar& b) { b.setDebugMode(true); },
         [](Bar& b) { return QString::number(b.DebugMode()); },
         "1",
         {"DebugMode"},
         false},
        {"Estilo outside 1 to 5",
         [](Bar& b) { b.setEstilo(9); },
         [](Bar& b) { return num(b.Theme()); },
         "2",
         {"Estilo"},
         true},
        {"Theme uses the context, not its value",
         [](Bar& b) { b.setTheme(3); },
         [](Bar& b) { return num(b.Estilo()); },
         "1",
         {"Theme"},
         true},
        {"NormalBackColor",
         [](Bar& b) { b.setNormalBackColor(barcolors::rgb(1, 2, 3)); },
         [](Bar& b) { return num(b.ColorFondoNormal()); },
         num(barcolors::rgb(1, 2, 3)),
         {"NormalBackColor"},
         true},
        {"EstiloVSCode applies the dark style",
         [](Bar& b) {
             // Captions are turned off first. The dark style then sets a height of 600 and
             // announces only EstiloVSCode.
             b.setShowCaptions(false);
             b.announced.clear();
             b.setEstiloVSCode(true);
         },
         [](Bar& b) { return QString("%1 %2").arg(b.ItemHeight()).arg(b.NormalBackColor()); },
         QString("600 %1").arg(barcolors::rgb(52, 52, 52)),
         {"EstiloVSCode"},
         true},
        {"a button the bar lacks still announces",
         [](Bar& b) { b.setCausEnabled(Variant(false)); },
         [](Bar& b) { return b.CausEnabled().toString(); },
         "False",
         {"CausEnabled"},
         false},
        {"a per-button setter",
         [](Bar& b) { b.setConsultaVisible(Variant(false)); },
         [](Bar& b) { return b.consultarVisible().toString(); },
         "False",
         {"ConsultaVisible"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingBar bar;
        bar.LoadDefaultItems();
        bar.relayouts = 0;
        bar.announced.clear();
        // Records are cleared just before the set, so only that call's announcements and relayouts
        // are counted.
        c.set(bar);
        EXPECT_EQ(c.stored(bar), c.expected);
        EXPECT_EQ(bar.announced, c.announced);
        EXPECT_EQ(bar.relayouts > 0, c.relayout);
    }
}

TEST_F(BarPropertiesTest, AValueThatIsNoBooleanRaisesAndChangesNothing) {
    RecordingBar bar;
    bar.LoadDefaultItems();
    for (auto set : {std::function<void()>([&] { bar.setConTitulo(Variant(QStringLiteral("tal vez"))); }),
                     std::function<void()>([&] { bar.setEnabled(Variant(QStringLiteral("x"))); }),
                     std::function<void()>([&] { bar.setNuevoVisible(Variant(QStringLiteral("no se"))); })}) {
        try {
            set();
            // ADD_FAILURE rather than FAIL, so the remaining setters in the list are still tried.
            ADD_FAILURE() << "no error";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), errnum::TypeMismatch);
        }
    }
    // The rejected values leave captions, the enabled state and NUEVO's visibility as they were,
    // and nothing is announced.
    EXPECT_TRUE(bar.ShowCaptions());
    EXPECT_EQ(bar.Enabled(), Variant(true));
    EXPECT_TRUE(bar.ItemVisible(QStringLiteral("NUEVO")));
    EXPECT_TRUE(bar.announced.isEmpty());
}

TEST_F(BarPropertiesTest, PerButtonPropertiesFillAnEmptyBar) {
    RecordingBar bar;
    EXPECT_EQ(bar.itemCount(), 0);
    // Reading a per-button property on an empty bar loads the 19 built-in items first.
    EXPECT_EQ(bar.NuevoEnabled(), Variant(true));
    EXPECT_EQ(bar.itemCount(), 19) << "reading a button loads the built-in items";
    EXPECT_EQ(bar.PlanillaVisible(), Variant(false));
    // The number 1 is accepted as a true value.
    bar.setPlanillaVisible(Variant(1));
    EXPECT_TRUE(bar.ItemVisible(QStringLiteral("PLANILLA")));
    bar.setconsultarEnabled(Variant(false));
    EXPECT_EQ(bar.ConsultaEnabled(), Variant(false)) << "Consulta and consultar are one item";
    // The defaults have no CAJA key, since the cash item's key is CAJERO, so the property reads
    // False.
    EXPECT_EQ(bar.CajaVisible(), Variant(false)) << "CAJA acts only once the host adds it";

    bar.ClearItems();
    // After ClearItems, reading a button property loads the built-in items again.
    EXPECT_EQ(bar.BorrarVisible(), Variant(true));
    EXPECT_EQ(bar.itemCount(), 19);
}

TEST_F(BarPropertiesTest, ContextAndNewBar) {
    // The styles file gives each user a Styles value. The bar's Estilo is that value plus one.
    writeFile(path(QStringLiteral("rk512tw.ini")), "[BETOStyles]\nStyles=3\n[ANAStyles]\nStyles=2\n");
    RecordingBar bar;
    // The name is stored trimmed, and that user's style applies at once without announcing Estilo.
    bar.setContextUserName(QStringLiteral(" beto "));
    EXPECT_EQ(bar.ContextUserName(), u"beto");
    EXPECT_EQ(bar.Estilo(), 4) << "that user's style, at once";
    EXPECT_EQ(bar.announced, QStringList{QStringLiteral("ContextUserName")});

    bar.setItemHeight(900);
    bar.setHorizontal(true);
    bar.setImpresoraCheckable(false);
    // InitProperties resets the height to 520, orientation to automatic and the print item to
    // checkable, keeps the context's style and loads the 19 items.
    bar.UserControl_InitProperties();
    EXPECT_FLOAT_EQ(bar.ItemHeight(), 520);
    EXPECT_FALSE(bar.Horizontal());
    EXPECT_TRUE(bar.AutoOrientacion());
    EXPECT_TRUE(bar.ImpresoraCheckable());
    EXPECT_EQ(bar.Estilo(), 4) << "a new bar takes its context's style";
    EXPECT_EQ(bar.itemCount(), 19);
    // An empty name goes back to the current user's section, where Styles=2 gives Estilo 3.
    bar.setContextUserName(QString());
    EXPECT_EQ(bar.Estilo(), 3) << "back to the current user, ANA";
}

} // namespace
