/*
 * Tests saving and loading the bar's settings through a MemoryPropertyBag. They cover a full round
 * trip, which entries are written and under which names, the precedence between alternate and
 * legacy entry names, the image folder taken from the settings file, and loads that fail partway.
 * Each case builds its own bars on the BarTest fixture, and the persistence case table also writes
 * a per-user styles file that decides the style a loaded bar takes.
 */
#include "RecordingBar.h"
#include "TestSupport.h"

#include "platform/util/RuntimeError.h"
#include "suitecontrols/activitybar/PropertyBag.h"

#include <functional>

namespace {

using BarPersistenceTest = BarTest;

TEST_F(BarPersistenceTest, SavedSettingsAndButtonsComeBack) {
    RecordingBar saved;
    saved.UserControl_InitProperties();
    saved.setItemHeight(700);
    saved.setButtonGap(30);
    saved.setTopOffset(25);
    saved.setGroupGap(100);
    // The key is stored trimmed and upper-cased, so it reads back as "GRABAR".
    saved.setGroupBreakTag(QStringLiteral("grabar"));
    saved.setIconPx(24);
    saved.setShowCaptions(false);
    // Setting Horizontal directly turns automatic orientation off, and that choice survives the
    // round trip.
    saved.setHorizontal(true);
    saved.setSoloTitulo(true);
    saved.setDebugMode(true);
    saved.setEnabled(false);
    saved.setContextDbName(QStringLiteral("Sucursal"));
    saved.setImpresoraChecked(true);
    saved.setCompartirCheckable(true);
    saved.setPlanillaVisible(true);
    saved.setBorrarEnabled(false);
    MemoryPropertyBag bag;
    saved.UserControl_WriteProperties(bag);

    RecordingBar loaded;
    loaded.UserControl_ReadProperties(bag);
    EXPECT_FLOAT_EQ(loaded.ItemHeight(), 700);
    EXPECT_FLOAT_EQ(loaded.ItemGap(), 30);
    EXPECT_FLOAT_EQ(loaded.TopOffset(), 25);
    EXPECT_FLOAT_EQ(loaded.GroupGap(), 100);
    EXPECT_EQ(loaded.GroupBreakTag(), u"GRABAR");
    EXPECT_EQ(loaded.IconPx(), 24);
    // IconSize is 15 units per icon pixel, so 24 px reads as 360. The same ratio gives 42 and 630,
    // 32 and 480, and 20 and 300.
    EXPECT_FLOAT_EQ(loaded.IconSize(), 360);
    EXPECT_FALSE(loaded.ShowCaptions());
    EXPECT_TRUE(loaded.Horizontal());
    EXPECT_FALSE(loaded.AutoOrientacion());
    EXPECT_TRUE(loaded.SoloTitulo());
    EXPECT_TRUE(loaded.DebugMode());
    EXPECT_EQ(loaded.Enabled(), Variant(false));
    EXPECT_EQ(loaded.ContextDbName(), u"Sucursal");
    EXPECT_TRUE(loaded.ImpresoraChecked());
    EXPECT_TRUE(loaded.CompartirCheckable());
    // The per-button entries are applied on top of the 19 built-in items, so buttons that were not
    // changed keep their defaults.
    EXPECT_EQ(loaded.itemCount(), 19) << "a loaded bar starts from the built-in items";
    EXPECT_TRUE(loaded.ItemVisible(QStringLiteral("PLANILLA")));
    EXPECT_FALSE(loaded.ItemEnabled(QStringLiteral("BORRAR")));
    EXPECT_TRUE(loaded.ItemEnabled(QStringLiteral("NUEVO")));
    EXPECT_EQ(loaded.updateLock(), 0);
}

TEST_F(BarPersistenceTest, WhatIsStored) {
    RecordingBar bar;
    bar.UserControl_InitProperties();
    MemoryPropertyBag bag;
    bar.UserControl_WriteProperties(bag);
    EXPECT_FALSE(bag.contains(QStringLiteral("ItemGap"))) << "a value equal to its default is not stored";
    EXPECT_FALSE(bag.contains(QStringLiteral("ItemHeight")));
    // InitProperties sets 42 px, while a bag with no entries loads as 32, so IconPx counts as off
    // its default and is written.
    EXPECT_EQ(bag.ReadProperty(QStringLiteral("IconPx"), Variant()), Variant(42));
    EXPECT_EQ(bag.ReadProperty(QStringLiteral("CausEnabled"), Variant()), Variant(false))
        << "a button the bar lacks is stored as False";
    EXPECT_EQ(bag.ReadProperty(QStringLiteral("CausVisible"), Variant()), Variant(false));
    EXPECT_EQ(bag.ReadProperty(QStringLiteral("NuevoVisible"), Variant()), Variant(true));
    bool lowerCaseStem = false;
    for (const auto& [name, value] : bag.entries())
        lowerCaseStem |= name == u"consultarEnabled";
    EXPECT_TRUE(lowerCaseStem);
    EXPECT_EQ(bag.entries().size(), 46u + 8u); // the buttons, and the settings off their defaults

    bar.setButtonGap(30);
    // The same bag is written again, so the test also shows that entries get replaced and removed,
    // not just added.
    bar.UserControl_WriteProperties(bag);
    for (const char* name : {"ItemGap", "ButtonGap", "SeparacionBotones"})
        EXPECT_EQ(bag.ReadProperty(QString::fromLatin1(name), Variant()).toDouble(), 30) << name;
    bar.setButtonGap(0);
    bar.UserControl_WriteProperties(bag);
    EXPECT_FALSE(bag.contains(QStringLiteral("ButtonGap"))) << "back at its default, the entry goes";
}

TEST_F(BarPersistenceTest, StoredFormsLoadTheirOwnWay) {
    using Bar = RecordingBar;
    struct Entry {
        const char* name;
        Variant value;
    };
    const struct {
        const char* name;
        std::vector<Entry> entries;
        std::function<QString(Bar&)> read;
        QString expected;
    } cases[] = {
        {"no entries",
         {},
         [](Bar& b) { return QString("%1 %2 %3").arg(b.ItemGap()).arg(b.ItemHeight()).arg(b.IconPx()); },
         "0 520 32"},
        {"ItemGap 30 alone is no gap", {{"ItemGap", 30.0}}, [](Bar& b) { return QString::number(b.ItemGap()); }, "0"},
        {"ItemGap 45", {{"ItemGap", 45.0}}, [](Bar& b) { return QString::number(b.ItemGap()); }, "45"},
        {"ButtonGap wins",
         {{"ItemGap", 45.0}, {"SeparacionBotones", 20.0}, {"ButtonGap", 10.0}},
         [](Bar& b) { return QString::number(b.ItemGap()); },
         "10"},
        {"then SeparacionBotones",
         {{"ItemGap", 45.0}, {"SeparacionBotones", 20.0}},
         [](Bar& b) { return QString::number(b.ItemGap()); },
         "20"},
        {"a gap below -300", {{"ButtonGap", -500.0}}, [](Bar& b) { return QString::number(b.ItemGap()); }, "-300"},
        {"ItemHeight 300 keeps no floor",
         {{"ItemHeight", 300.0}},
         [](Bar& b) { return QString::number(b.ItemHeight()); },
         "300"},
        {"GroupGap -5 keeps no floor",
         {{"GroupGap", -5.0}},
         [](Bar& b) { return QString::number(b.GroupGap()); },
         "-5"},
        {"IconPx 0",
         {{"IconPx", 0}},
         [](Bar& b) { return QString("%1 %2").arg(b.IconPx()).arg(b.IconSize()); },
         "42 630"},
        {"pixels from IconSize", {{"IconSize", 300.0}}, [](Bar& b) { return QString::number(b.IconPx()); }, "20"},
        {"TamanoIcono over IconPx",
         {{"IconPx", 24}, {"TamanoIcono", 16}},
         [](Bar& b) { return QString::number(b.IconPx()); },
         "16"},
        {"Horizontal keeps automatic orientation",
         {{"Horizontal", true}},
         [](Bar& b) { return QString("%1 %2").arg(b.Horizontal()).arg(b.AutoOrientacion()); },
         "1 1"},
        {"ModoHorizontal over Horizontal",
         {{"Horizontal", true}, {"ModoHorizontal", false}},
         [](Bar& b) { return QString::number(b.Horizontal()); },
         "0"},
        {"ConTitulo over the others",
         {{"ShowCaptions", true}, {"MostrarTitulo", true}, {"ConTitulo", false}},
         [](Bar& b) { return QString::number(b.ShowCaptions()); },
         "0"},
        {"TopOffset over TopBotones",
         {{"TopBotones", 9.0}, {"TopOffset", 5.0}},
         [](Bar& b) { return QString::number(b.TopOffset()); },
         "5"},
        {"TopBotones alone", {{"TopBotones", 9.0}}, [](Bar& b) { return QString::number(b.TopOffset()); }, "9"},
        {"GroupBreakAfterTag over GroupBreakTag",
         {{"GroupBreakTag", "b"}, {"GroupBreakAfterTag", " a "}},
         [](Bar& b) { return b.GroupBreakTag(); },
         "A"},
        {"the dark style overrides what was stored",
         {{"EstiloVSCode", true}, {"ItemHeight", 900.0}, {"ItemGap", 45.0}, {"Horizontal", true}, {"IconPx", 24}},
         [](Bar& b) {
             return QString("%1 %2 %3 %4 %5")
                 .arg(b.ItemHeight())
                 .arg(b.ItemGap())
                 .arg(b.IconPx())
                 .arg(b.Horizontal())
                 .arg(b.NormalBackColor());
         },
         QString("520 0 42 0 %1").arg(barcolors::rgb(52, 52, 52))},
        {"stored style and colours are not read",
         {{"Estilo", 5}, {"NormalBackColor", 255}},
         [](Bar& b) { return QString("%1 %2").arg(b.Estilo()).arg(b.NormalBackColor()); },
         QString("1 %1").arg(barcolors::rgb(96, 138, 204))},
        {"a stored context stays untrimmed and changes no style",
         {{"ContextUserName", "  beto "}},
         [](Bar& b) { return QString("[%1] %2").arg(b.ContextUserName()).arg(b.Estilo()); },
         "[  beto ] 1"},
        {"a lower-case button entry",
         {{"consultarEnabled", false}, {"planillavisible", true}},
         [](Bar& b) {
             return QString("%1 %2")
                 .arg(b.ItemEnabled(QStringLiteral("CONSULTAR")))
                 .arg(b.PlanillaVisible().toString());
         },
         "0 True"},
    };
    // ANA, the current user, has style 1; BETO would have style 4.
    writeFile(path(QStringLiteral("rk512tw.ini")), "[ANAStyles]\nStyles=0\n[BETOStyles]\nStyles=3\n");
    // Each case gets a fresh bag and a fresh bar, so entries never leak from one case to the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryPropertyBag bag;
        for (const Entry& e : c.entries)
            bag.set(QString::fromLatin1(e.name), e.value);
        RecordingBar bar;
        bar.UserControl_ReadProperties(bag);
        EXPECT_EQ(c.read(bar), c.expected);
    }
}

TEST_F(BarPersistenceTest, TheImageFolderComesFromTheSettingsFile) {
    MemoryPropertyBag bag;
    // A stored ImageFolder is never used. The folder is derived from the settings file, or from
    // folder() when that file has no path.
    bag.set(QStringLiteral("ImageFolder"), Variant(QStringLiteral("/elsewhere/")));
    RecordingBar bar;
    bar.UserControl_ReadProperties(bag);
    EXPECT_EQ(bar.ImageFolder(), folder() + QStringLiteral("/img_menu/"));

    writeFile(path(QStringLiteral("RK512TW.ini")), "[Brimond]\nPathSistema=C:\\Suite\\Brimond\n");
    // Reading the same bag again after the settings file is written picks up the new path. Its
    // backslashes become forward slashes, and "/img_menu/" is appended.
    bar.UserControl_ReadProperties(bag);
    EXPECT_EQ(bar.ImageFolder(), QStringLiteral("C:/Suite/Brimond/img_menu/"));
}

TEST_F(BarPersistenceTest, AStoredValueOfTheWrongTypeStopsTheLoadButNeverLocksTheBar) {
    MemoryPropertyBag bag;
    bag.set(QStringLiteral("ShowCaptions"), Variant(false));
    // The bag holds ShowCaptions before the badly typed height, and the load stops at the height
    // with TypeMismatch.
    bag.set(QStringLiteral("ItemHeight"), Variant(QStringLiteral("alto")));
    RecordingBar bar;
    bar.relayouts = 0;
    try {
        bar.UserControl_ReadProperties(bag);
        FAIL() << "no error reached the host";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), errnum::TypeMismatch);
    }
    // The update lock taken for the load is released even though the load failed, and the entries
    // read so far are laid out.
    EXPECT_EQ(bar.updateLock(), 0);
    EXPECT_GT(bar.relayouts, 0) << "what was read is laid out";
    EXPECT_FALSE(bar.ShowCaptions()) << "entries before the bad one stay read";
    // A later setter still lays out, which shows that no lock was left behind.
    bar.setItemHeight(600);
    EXPECT_GT(bar.relayouts, 1);

    // A value this large raises Overflow, and the height keeps the 600 set before the load.
    bag.set(QStringLiteral("ItemHeight"), Variant(1e300));
    try {
        bar.UserControl_ReadProperties(bag);
        FAIL() << "a height no bar can hold was taken";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), errnum::Overflow);
    }
    EXPECT_FLOAT_EQ(bar.ItemHeight(), 600);
    EXPECT_EQ(bar.updateLock(), 0);
}

} // namespace
