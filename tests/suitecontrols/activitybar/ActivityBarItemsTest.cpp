/*
 * Tests the activity bar's item handling through a RecordingBar, whose recorded events, repaints,
 * relayouts and built-in icon choices the assertions read back. The fixture builds a fresh bar on
 * a module path before each test and destroys it before the base teardown runs. The tests cover
 * the default and report item sets, key lookup, re-adding a key in place, capacity growth and
 * overflow, the per-item setters, shortcut keys, update locking, click and check ordering,
 * throwing handlers and hover repainting.
 */
#include "RecordingBar.h"
#include "TestSupport.h"

#include "platform/util/ErrorLog.h"
#include "platform/util/RuntimeError.h"

#include <memory>
#include <stdexcept>

namespace {

class BarItemsTest : public PromptTest {
protected:
    // The base setup runs first, so path() is ready before the bar is built from it.
    void SetUp() override {
        PromptTest::SetUp();
        bar = std::make_unique<RecordingBar>(path(QStringLiteral("module/")));
    }
    void TearDown() override {
        // The bar is released before the base teardown, so it is gone before the base fixture
        // cleans up.
        bar.reset();
        PromptTest::TearDown();
    }
    std::unique_ptr<RecordingBar> bar;
};

TEST_F(BarItemsTest, DefaultItemsShowOnlyTheStandardKeys) {
    // Each row's position in the table is the expected index. Seven of the nineteen defaults start
    // visible, and every one starts enabled.
    bar->LoadDefaultItems();
    const struct {
        const char* key;
        const char* caption;
        bool visible;
    } cases[] = {
        {"NUEVO", "Nuevo", true},
        {"BORRAR", "Borrar", true},
        {"REPORTE", "Reporte", true},
        {"CONSULTAR", "Consultar", true},
        {"PLANILLA", "Planilla", false},
        {"CANCELAR", "Cancelar", true},
        {"GRABAR", "Grabar", true},
        {"CERRAR", "Cerrar", true},
        {"CLIENTE", "Cliente", false},
        {"PEDIDO", "Pedido", false},
        {"REMITO", "Remito", false},
        {"CAJERO", "Caja", false},
        {"UNIDADNEGOCIO", "Unidad de Negocio", false},
        {"IMPORTAR", "Importar", false},
        {"PROCESARIA", "Procesar con I.A.", false},
        {"PANTALLA", "Pantalla", false},
        {"IMPRESORA", "Impresora", false},
        {"COMPARTIR", "Compartir", false},
        {"AJUSTES", "Ajustes", false},
    };
    // ASSERT rather than EXPECT, so the loop never indexes past the real item count.
    ASSERT_EQ(bar->itemCount(), 19);
    for (int i = 0; i < 19; ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.key);
        EXPECT_EQ(bar->BuscarIndicePorTag(QString::fromLatin1(c.key)), i);
        EXPECT_EQ(bar->item(i).mCaption, QString::fromUtf8(c.caption));
        EXPECT_EQ(bar->ItemVisible(QString::fromLatin1(c.key)), c.visible);
        EXPECT_TRUE(bar->ItemEnabled(QString::fromLatin1(c.key)));
        // builtinIcon records which built-in icon each slot drew. For the defaults it matches the
        // slot position one to one.
        EXPECT_EQ(bar->builtinIcon[i], i) << "each position shows its own built-in icon";
    }
}

TEST_F(BarItemsTest, KeysAreFoundTrimmedAndWithoutRegardToCase) {
    bar->LoadDefaultItems();
    const struct {
        const char* key;
        int index;
    } cases[] = {{" nuevo ", 0}, {"Consultar", 3}, {"", -1}, {"   ", -1}, {"NUEVOS", -1}, {"CAJA", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(bar->BuscarIndicePorTag(QString::fromLatin1(c.key)), c.index);
        // Unknown keys read as not visible. Index 4 is PLANILLA, which is hidden by default.
        EXPECT_EQ(bar->ItemVisible(QString::fromLatin1(c.key)), c.index >= 0 && c.index != 4);
    }
    // DefaultIconIndex matches captions, trimmed and without regard to case. " procesar con i.a. "
    // finds "Procesar con I.A." at 14, and "caja" finds CAJERO's caption at 11.
    EXPECT_EQ(ActivityBar::DefaultIconIndex(QStringLiteral(" procesar con i.a. ")), 14);
    EXPECT_EQ(ActivityBar::DefaultIconIndex(QStringLiteral("caja")), 11);
    EXPECT_EQ(ActivityBar::DefaultIconIndex(QStringLiteral("FILES")), -1);
}

TEST_F(BarItemsTest, AddingAnExistingKeyUpdatesItInPlace) {
    bar->LoadDefaultItems();
    bar->SetItemEnabled(QStringLiteral("GRABAR"), false);
    bar->SetItemVisible(QStringLiteral("GRABAR"), false);
    bar->SetItemBadge(QStringLiteral("GRABAR"), 4);

    // " grabar " matches GRABAR at index 6, so nothing is appended. The blank " " tooltip is
    // treated as empty.
    EXPECT_TRUE(bar->AddItem(QStringLiteral(" grabar "), QStringLiteral("Guardar"), QStringLiteral(" ")));
    EXPECT_EQ(bar->itemCount(), 19);
    EXPECT_EQ(bar->BuscarIndicePorTag(QStringLiteral("GRABAR")), 6);
    const BarItem& it = bar->item(6);
    // The stored key becomes the trimmed text as given, still in lower case, yet later lookups by
    // "GRABAR" still find it.
    EXPECT_EQ(it.mTag, u"grabar");
    EXPECT_EQ(it.mCaption, u"Guardar");
    EXPECT_EQ(it.mToolTip, u"Guardar") << "a blank tooltip takes the caption";
    EXPECT_TRUE(it.mVisible) << "added again, the item shows again";
    EXPECT_FALSE(it.mEnabled) << "but keeps its disabled state";
    EXPECT_EQ(it.mBadge, 4);

    // A key that is blank after trimming is rejected with false, and nothing is added.
    EXPECT_FALSE(bar->AddItem(QStringLiteral("  "), QStringLiteral("x")));
    EXPECT_EQ(bar->itemCount(), 19);
}

TEST_F(BarItemsTest, CapacityGrowsByDoublingAndKeepsTheItems) {
    // The capacity reads one below the slot count: 18 means 19 slots, so 19 items fit without
    // growing.
    EXPECT_EQ(bar->capacity(), 18);
    const struct {
        int items;
        int capacity;
    } steps[] = {{19, 18}, {20, 37}, {38, 37}, {39, 75}, {77, 151}};
    int added = 0;
    for (const auto& s : steps) {
        for (; added < s.items; ++added)
            bar->AddItem(QStringLiteral("K%1").arg(added), QStringLiteral("Item %1").arg(added));
        EXPECT_EQ(bar->capacity(), s.capacity) << "after " << s.items << " items";
    }
    EXPECT_EQ(bar->item(0).mTag, u"K0");
    EXPECT_EQ(bar->item(76).mCaption, u"Item 76");
    // Slot 77 lies inside the grown capacity but past the last item added.
    EXPECT_FALSE(bar->item(77).mVisible) << "the new slots start reset";
}

TEST_F(BarItemsTest, CountsAndLocksPast32767RaiseOverflowAndChangeNothing) {
    try {
        bar->EnsureCapacity(20000); // 18, 37, ... 19455, then 38911: past 32767
        FAIL() << "no overflow";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), errnum::Overflow);
    }
    // The failed request leaves no partial growth behind, even though the intermediate steps
    // fitted.
    EXPECT_EQ(bar->capacity(), 18);
    // 19455 is itself a doubling step, so it is reached exactly without overflow.
    bar->EnsureCapacity(19455);
    EXPECT_EQ(bar->capacity(), 19455);

    for (int i = 0; i < 32767; ++i)
        bar->BeginUpdate();
    // The 32768th lock raises, and the counter stays at its 32767 ceiling.
    EXPECT_THROW(bar->BeginUpdate(), RuntimeError);
    EXPECT_EQ(bar->updateLock(), 32767);
}

TEST_F(BarItemsTest, ReportItemsKeepThePrintAndShareChecksInTheBar) {
    bar->LoadDefaultItemsReportes();
    ASSERT_EQ(bar->itemCount(), 5);
    // The report set draws the built-in icons of other positions: slot 0 uses 15 and slot 4 uses
    // 7.
    EXPECT_EQ(bar->builtinIcon[0], 15);
    EXPECT_EQ(bar->builtinIcon[4], 7);

    EXPECT_TRUE(bar->ItemCheckable(QStringLiteral("impresora")));
    // The check state of IMPRESORA, in slot 1, lives in bar-level properties, so the slot's
    // mCheckable and mChecked stay false.
    EXPECT_FALSE(bar->item(1).mCheckable) << "the slot's own flag is not used";
    bar->SetItemChecked(QStringLiteral("IMPRESORA"), true);
    EXPECT_TRUE(bar->ImpresoraChecked());
    EXPECT_FALSE(bar->item(1).mChecked);

    EXPECT_FALSE(bar->ItemCheckable(QStringLiteral("COMPARTIR")));
    bar->SetItemChecked(QStringLiteral("COMPARTIR"), true);
    EXPECT_FALSE(bar->CompartirChecked()) << "not checkable: nothing changes";

    // Turning checkability off also clears the check that was set above.
    bar->SetItemCheckable(QStringLiteral("IMPRESORA"), false);
    EXPECT_FALSE(bar->ImpresoraCheckable());
    EXPECT_FALSE(bar->ItemChecked(QStringLiteral("IMPRESORA")));
}

TEST_F(BarItemsTest, DefaultItemsAfterTheReportSetTakeTheirOwnCaptionsAndIcons) {
    bar->LoadDefaultItemsReportes();
    // The icon record is emptied, so every entry compared below comes from the second load alone.
    bar->builtinIcon.clear();
    bar->LoadDefaultItems();
    // Slots 0 and 1 held report items before, and the default load overwrites their captions.
    EXPECT_EQ(bar->item(0).mCaption, u"Nuevo");
    EXPECT_EQ(bar->item(1).mCaption, u"Borrar");
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ(bar->builtinIcon[i], i) << "position " << i;
}

TEST_F(BarItemsTest, ItemSettersKeepTheirRules) {
    bar->LoadDefaultItems();
    bar->SetItemBadge(QStringLiteral("NUEVO"), -5);
    // A negative badge is stored as 0.
    EXPECT_EQ(bar->item(0).mBadge, 0);

    // A colour of -1 selects the default attention colour rgb(220, 64, 64). SetItemAviso stores an
    // explicit colour instead.
    bar->SetItemAttention(QStringLiteral("NUEVO"), true, -1);
    EXPECT_TRUE(bar->ItemAviso(QStringLiteral("nuevo")));
    EXPECT_EQ(bar->item(0).mAttentionColor, barcolors::rgb(220, 64, 64));
    bar->SetItemAviso(QStringLiteral("NUEVO"), true, barcolors::rgb(1, 2, 3));
    EXPECT_EQ(bar->item(0).mAttentionColor, barcolors::rgb(1, 2, 3));

    bar->SetItemChecked(QStringLiteral("BORRAR"), true);
    // Checking needs the item to be checkable first, and removing checkability clears the check.
    EXPECT_FALSE(bar->ItemChecked(QStringLiteral("BORRAR"))) << "not checkable";
    bar->SetItemCheckable(QStringLiteral("BORRAR"), true);
    bar->SetItemChecked(QStringLiteral("BORRAR"), true);
    EXPECT_TRUE(bar->ItemChecked(QStringLiteral("BORRAR")));
    bar->SetItemCheckable(QStringLiteral("BORRAR"), false);
    EXPECT_FALSE(bar->ItemChecked(QStringLiteral("BORRAR")));

    bar->SetActive(QStringLiteral("NUEVO"));
    bar->SetActive(QStringLiteral("PLANILLA")); // hidden
    // PLANILLA is hidden, so activating it is ignored and NUEVO stays active.
    EXPECT_EQ(bar->activeIndex(), 0);
    bar->SetItemVisible(QStringLiteral("NUEVO"), false);
    EXPECT_EQ(bar->activeIndex(), -1) << "hiding the active item leaves none active";

    // The test never writes x.png, so the call returns false and the item keeps no icon file.
    EXPECT_FALSE(bar->SetItemIcon(QStringLiteral("BORRAR"), path(QStringLiteral("x.png"))));
    EXPECT_TRUE(bar->item(1).mIconFile.isEmpty());
}

TEST_F(BarItemsTest, ShortcutsRaiseClickForUsableItemsOnly) {
    const struct {
        const char* name;
        std::function<void(RecordingBar&)> setup;
        int key;
        QStringList events;
    } cases[] = {
        {"F2", [](RecordingBar&) {}, 113, {QStringLiteral("click:GRABAR")}},
        {"F10", [](RecordingBar&) {}, 121, {QStringLiteral("click:BORRAR")}},
        {"Esc falls back to CERRAR",
         [](RecordingBar& b) { b.SetItemVisible(QStringLiteral("CANCELAR"), false); },
         27,
         {QStringLiteral("click:CERRAR")}},
        {"Esc with neither usable",
         [](RecordingBar& b) {
             b.SetItemVisible(QStringLiteral("CANCELAR"), false);
             b.SetItemEnabled(QStringLiteral("CERRAR"), false);
         },
         27,
         {}},
        {"F6 on the hidden PLANILLA", [](RecordingBar&) {}, 117, {}},
        {"a key without shortcut", [](RecordingBar&) {}, 65, {}},
        {"disabled bar", [](RecordingBar& b) { b.setEnabled(false); }, 113, {}},
    };
    // Each case builds its own bar, so one case's setup never carries into the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingBar b;
        b.LoadDefaultItems();
        c.setup(b);
        // A usable target raises a click recorded as "click:" plus its key. Esc prefers CANCELAR
        // and falls back to CERRAR only when CANCELAR is not usable.
        b.KeyAnalisis(c.key);
        EXPECT_EQ(b.events, c.events);
        EXPECT_EQ(b.activeIndex(), -1) << "a shortcut does not make its item active";
    }
}

TEST_F(BarItemsTest, EndUpdateRunsOnePendingLayoutWhenTheLastLockIsReleased) {
    bar->LoadDefaultItems();
    // The relayout count is taken after loading, so only the changes made inside the locks are
    // measured.
    const int before = bar->relayouts;
    bar->BeginUpdate();
    bar->BeginUpdate();
    bar->SetItemVisible(QStringLiteral("PLANILLA"), true);
    bar->SetItemVisible(QStringLiteral("CLIENTE"), true);
    EXPECT_EQ(bar->relayouts, before);
    bar->EndUpdate();
    EXPECT_EQ(bar->relayouts, before) << "still locked once";
    bar->EndUpdate();
    // The two pending visibility changes produce one relayout when the outer lock is released.
    EXPECT_EQ(bar->relayouts, before + 1);
    bar->EndUpdate();
    EXPECT_EQ(bar->relayouts, before + 1) << "an unmatched EndUpdate runs nothing";
    // An unmatched EndUpdate leaves the counter at 0 and never takes it below.
    EXPECT_EQ(bar->updateLock(), 0);
}

TEST_F(BarItemsTest, ClickTogglesTheCheckAndRaisesCheckClickBeforeClick) {
    // The item goes into an empty bar, so it lands at index 0. The fourth argument makes it
    // checkable.
    bar->AddItem(QStringLiteral("files"), QStringLiteral("Archivos"), QString(), true);
    bar->EjecutarClickItem(0);
    bar->EjecutarClickItem(0);
    // The check event carries the caption and the new state, and it comes before the click. The
    // click carries the key upper-cased, although it was added as "files".
    EXPECT_EQ(bar->events, (QStringList{QStringLiteral("check:Archivos:1"), QStringLiteral("click:FILES"),
                                        QStringLiteral("check:Archivos:0"), QStringLiteral("click:FILES")}));
    EXPECT_EQ(bar->activeIndex(), 0);

    bar->events.clear();
    bar->setEnabled(false);
    bar->EjecutarClickItem(0);
    EXPECT_TRUE(bar->events.isEmpty()) << "a disabled bar takes no click";
}

TEST_F(BarItemsTest, AHandlerThatThrowsIsLoggedAndTheClickCompletes) {
    bar->LoadDefaultItems();
    bar->AddItem(QStringLiteral("ALARMA"), QStringLiteral("Alarma"), QString(), true);
    const int alarma = bar->BuscarIndicePorTag(QStringLiteral("ALARMA"));
    // The handlers are installed after the items are added, so only the click below reaches them.
    bar->onCheck = [](const QString&, bool) { throw RuntimeError(5, QStringLiteral("fallo del manejador")); };
    bar->onClick = [](const QString&) { throw std::runtime_error("click roto"); };

    // Both a RuntimeError and a std::exception are caught inside the click. The events are still
    // recorded, the item becomes active and the check toggles.
    EXPECT_NO_THROW(bar->EjecutarClickItem(alarma));
    EXPECT_EQ(bar->events, (QStringList{QStringLiteral("check:Alarma:1"), QStringLiteral("click:ALARMA")}));
    EXPECT_EQ(bar->activeIndex(), alarma);
    EXPECT_TRUE(bar->ItemChecked(QStringLiteral("ALARMA")));
    // Each handler's message is written to the temporary error log.
    const QString log = readAll(errorlog::tempLogPath());
    EXPECT_TRUE(log.contains(QStringLiteral("fallo del manejador"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("click roto"))) << log.toStdString();
}

TEST_F(BarItemsTest, HoverRepaintsOnlyTheItemsThatChange) {
    bar->LoadDefaultItems();
    bar->repaints.clear();
    bar->MarcarItemHover(0);
    bar->MarcarItemHover(0);
    // Hovering the same index again repaints nothing.
    EXPECT_EQ(bar->repaints, (std::vector<int>{0}));
    bar->MarcarItemHover(1);
    // Moving from 0 to 1 repaints the old item first and then the new one.
    EXPECT_EQ(bar->repaints, (std::vector<int>{0, 0, 1}));
    bar->MarcarItemHover(-1);
    EXPECT_EQ(bar->hoverIndex(), -1);

    bar->setEnabled(false);
    bar->MarcarItemHover(2);
    EXPECT_EQ(bar->hoverIndex(), -1) << "a disabled bar points at nothing";

    bar->setEnabled(true);
    bar->SetActive(QStringLiteral("NUEVO"));
    bar->MarcarItemHover(1);
    // Losing focus clears both the active item and the hovered item.
    bar->UserControl_LostFocus();
    EXPECT_EQ(bar->activeIndex(), -1);
    EXPECT_EQ(bar->hoverIndex(), -1);
}

} // namespace
