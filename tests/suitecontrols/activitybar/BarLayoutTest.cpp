/*
 * Tests the pure layout functions of barlayout without widgets. RelayoutItems turns settings and
 * items into tile places, a step between tiles, an orientation and an outside fill strip.
 * FitCaption cleans and shortens a caption to a width. PlaceItemControls sets the caption, side
 * bar and badge around one tile. A fixed measurer makes every text size countable by hand, so each
 * expected rectangle below is plain twip arithmetic.
 */
#include "suitecontrols/activitybar/BarLayout.h"

#include <gtest/gtest.h>

namespace {

// Every character is 100 twips wide; a line is 200 high.
class FixedMeasurer : public TextMeasurer {
public:
    // "AB" measures 200 twips and "Nuevo..." 800, whatever the font; every text is one line of 200
    // twips high.
    float textWidth(const CaptionFont&, const QString& text) const override { return 100.0f * text.size(); }
    float textHeight(const CaptionFont&, const QString&) const override { return 200; }
};

// itemOf gives a visible item; items() below uses each tag as its own caption too.
LayoutItem itemOf(const char* tag, const char* caption = "", bool visible = true) {
    LayoutItem i;
    i.tag = QString::fromLatin1(tag);
    i.caption = QString::fromLatin1(caption);
    i.visible = visible;
    return i;
}

std::vector<LayoutItem> items(std::initializer_list<const char*> tags) {
    std::vector<LayoutItem> out;
    for (const char* t : tags)
        out.push_back(itemOf(t, t));
    return out;
}

// The count passed is the list's size, so every item is laid out; the tests that need a smaller
// count call RelayoutItems directly.
LayoutPass pass(const LayoutSettings& s, const std::vector<LayoutItem>& list, float w, float h) {
    return barlayout::RelayoutItems(s, list, static_cast<int>(list.size()), w, h, 840, 720, FixedMeasurer());
}

// A shared measurer for the calls that take it by const reference.
const FixedMeasurer measure;

TEST(BarLayoutTest, VerticalItemsStepByTheirHeightCaptionRoomAndGap) {
    const struct {
        float gap;
        float scaleHeight;
        float expectedStep; // from one tile's top to the next
    } cases[] = {
        {0, 20000, 520 + 420},       // room to spare: spacing 20
        {50, 20000, 520 + 420 + 50}, // the gap adds to it
        {-100, 20000, 520 + 420 - 100},
        {0, 1000, 520 + 400}, // far too short: spacing shrinks, never below 0
    };
    for (const auto& c : cases) {
        LayoutSettings s;
        s.gap = c.gap;
        s.autoOrientacion = false;
        const LayoutPass p = pass(s, items({"A", "B"}), 1140, c.scaleHeight);
        ASSERT_FALSE(p.horizontal);
        // Every case gives the first tile the same place, so only the step between tiles depends
        // on the gap and the bar height.
        EXPECT_EQ(p.places[0].tile, (TwipRect{120, 90, 840, 520})) << "gap " << c.gap;
        EXPECT_FLOAT_EQ(p.places[1].tile.top - p.places[0].tile.top, c.expectedStep) << "gap " << c.gap;
    }

    // Three items in a bar that leaves 10 twips between them.
    LayoutSettings s;
    // Two margins (60 and 90) plus three tiles and three 400-twip caption rooms leave 20 twips
    // over. Spread over the two spaces between items, that is 10 each, below the 20 a roomy bar
    // gets.
    const float height = 60 + 90 + 3 * 520 + 3 * 400 + 2 * 10;
    const LayoutPass p = pass(s, items({"A", "B", "C"}), 1140, height);
    EXPECT_FLOAT_EQ(p.advance, 520 + 400 + 10);

    // Without captions the items stand one gap apart.
    s.showCaptions = false;
    s.gap = 30;
    EXPECT_FLOAT_EQ(pass(s, items({"A", "B"}), 1140, 20000).advance, 520 + 30);
}

TEST(BarLayoutTest, OrientationFillAndHiddenItems) {
    LayoutSettings s;
    LayoutPass square = pass(s, items({"A", "B"}), 3000, 3000);
    EXPECT_TRUE(square.horizontal) << "a square bar is horizontal";
    EXPECT_EQ(square.places[0].tile, (TwipRect{120, 0, 840, 520})) << "never above the bar's top edge";
    // Horizontally the tiles step by 120 + 840 + 120 = 1080 from left to left.
    EXPECT_FLOAT_EQ(square.places[1].tile.left, 120 + 840 + 120);
    // The fill strip runs from just below the tiles (975) to the bar's bottom: 975 + 2025 = 3000.
    EXPECT_EQ(square.fill, (TwipRect{0, 975, 3000, 2025}));

    LayoutPass tall = pass(s, items({"A"}), 1500, 3000);
    EXPECT_FALSE(tall.horizontal);
    // The strip to the right of a vertical column runs from 1020 to the bar's 1500-twip edge.
    EXPECT_EQ(tall.fill, (TwipRect{1020, 0, 480, 3000}));
    EXPECT_FALSE(pass(s, items({"A"}), 1000, 3000).fill) << "a narrow bar has no outside strip";

    s.autoOrientacion = false;
    s.horizontal = false;
    // With auto orientation off, a bar much wider than tall still follows the horizontal setting.
    EXPECT_FALSE(pass(s, items({"A"}), 5000, 900).horizontal);

    // Hidden items and slots past the count use no position.
    std::vector<LayoutItem> list = items({"A", "B", "C", "D"});
    list[1].visible = false;
    s.autoOrientacion = true;
    const LayoutPass p =
        barlayout::RelayoutItems(s, list, 3, 1140, 20000, 840, 720, FixedMeasurer()); // D is past the count
    EXPECT_TRUE(p.places[0].shown);
    EXPECT_FALSE(p.places[1].shown);
    EXPECT_FALSE(p.places[3].shown);
    // C follows A by a single step, because the hidden B takes no slot.
    EXPECT_FLOAT_EQ(p.places[2].tile.top - p.places[0].tile.top, p.advance);
}

// The break key is matched trimmed and without regard to case. An empty key, a zero gap or a key
// no item has adds nothing. Each case is checked at both widths, since at height 12000 a 1140 bar
// is vertical and a 20000 bar horizontal.
TEST(BarLayoutTest, GroupGapOpensAfterTheKeyedItem) {
    const struct {
        const char* breakKey;
        float groupGap;
        float extra; // added between B and C
    } cases[] = {{"b", 300, 300}, {" B ", 300, 300}, {"", 300, 0}, {"B", 0, 0}, {"Z", 300, 0}};
    for (const auto& c : cases) {
        LayoutSettings s;
        s.groupBreakTag = QString::fromLatin1(c.breakKey);
        s.groupGap = c.groupGap;
        for (float width : {1140.0f, 20000.0f}) { // vertical, then horizontal
            const LayoutPass p = pass(s, items({"A", "B", "C"}), width, 12000);
            auto start = [&](int i) { return p.horizontal ? p.places[i].tile.left : p.places[i].tile.top; };
            EXPECT_FLOAT_EQ(start(1) - start(0), p.advance) << c.breakKey;
            EXPECT_FLOAT_EQ(start(2) - start(1), p.advance + c.extra) << "key '" << c.breakKey << "'";
        }
    }
}

TEST(BarLayoutTest, CaptionOnlyItemsWrapIntoRows) {
    LayoutSettings s;
    s.soloTitulo = true;
    // Widths: "AB" 200+420 -> at least 780; "ABCDEFGHI" 900+420 = 1320. Right limit 3000-90 = 2910.
    std::vector<LayoutItem> list = {itemOf("A", "AB"), itemOf("B", "ABCDEFGHI"), itemOf("C", "ABCDEFGHI")};
    // Traced: item 0 spans 90 to 870, and item 1 starts at 960 and ends at 2280. Item 2 would end
    // at 2280 + 90 + 1320 = 3690, past the 2910 limit, so it starts a new row at 45 + 260 + 30.
    const LayoutPass p = barlayout::RelayoutItems(s, list, 3, 3000, 2000, 840, 720, measure);
    ASSERT_TRUE(p.captionOnly);
    EXPECT_EQ(p.places[0].tile, (TwipRect{90, 45, 780, 260})); // rows are half the item height
    EXPECT_FLOAT_EQ(p.places[1].tile.left, 90 + 780 + 90);     // gap 0 + 90 between items
    EXPECT_EQ(p.places[2].tile, (TwipRect{90, 45 + 260 + 30, 1320, 260})) << "wraps to the next row";
    EXPECT_EQ(p.places[1].captionText, QStringLiteral("ABCDEFGHI"));

    // One item wider than the row is cut to it and stays on the first row.
    const LayoutPass wide =
        barlayout::RelayoutItems(s, {itemOf("W", "WWWWWWWWWWWWWWWWWWWW")}, 1, 700, 2000, 840, 720, measure);
    // "WW..." measures 500 twips, so the cut text fits the shortened tile.
    EXPECT_EQ(wide.places[0].tile, (TwipRect{90, 45, 690 - 90, 260}));
    EXPECT_EQ(wide.places[0].captionText, QStringLiteral("WW..."));
}

// Shortening keeps as many leading characters as fit before "..." (300 twips). At 700, "Proc..."
// fills it exactly; at 350 even "P..." (400) is too wide, so only "..." remains. A zero width
// still gives "...", while a blank text gives an empty string. CR and LF each turn into a space.
TEST(BarLayoutTest, FitCaptionCleansAndShortensTheText) {
    const struct {
        const char* text;
        float width;
        const char* expected;
    } cases[] = {
        {"Nuevo", 500, "Nuevo"},
        {"  Nuevo  ", 500, "Nuevo"},
        {"Unidad\r\nde", 1000, "Unidad  de"},
        {"Procesar", 700, "Proc..."},
        {"Procesar", 350, "..."},
        {"Procesar", 0, "..."},
        {"   ", 500, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(barlayout::FitCaption(QString::fromLatin1(c.text), c.width, CaptionFont(), measure),
                  QString::fromLatin1(c.expected))
            << c.text << " in " << c.width;
}

TEST(BarLayoutTest, PlacementAroundTheTile) {
    LayoutSettings s;
    const TwipRect tile{120, 90, 840, 520};
    LayoutItem png = itemOf("NUEVO", "Nuevo item");
    png.hasPng = true;
    png.badge = 3;
    ItemPlacement p = barlayout::PlaceItemControls(tile, {}, png, s, measure);
    // The caption top is the tile's bottom (610) plus 10, and its 400 twips hold two 200-twip
    // lines.
    EXPECT_EQ(p.caption, (TwipRect{120, 620, 840, 400})) << "a PNG item's caption sits below its tile";
    EXPECT_EQ(p.captionText, QStringLiteral("Nuevo..."));
    // The side bar spans the tile, the 10-twip space and the caption: 520 + 10 + 400 = 930.
    EXPECT_EQ(p.bar, (TwipRect{40, 90, 60, 930}));
    EXPECT_EQ(p.badge, (TwipRect{645, 165, 240, 225}));
    EXPECT_TRUE(p.badgeVisible);
    // A count wider than the badge widens it into the tile's right margin, then to the left; never past the
    // tile.
    png.badgeText = QStringLiteral("99+");
    // "99+" measures 300; the badge grows to 360 and its right edge moves from 885 to the tile's
    // right edge at 960.
    EXPECT_EQ(barlayout::PlaceItemControls(tile, {}, png, s, measure).badge, (TwipRect{600, 165, 360, 225}));
    png.badgeText = QStringLiteral("1234567890");
    // Ten digits (1000 twips) are capped at the tile itself, 120 to 960.
    EXPECT_EQ(barlayout::PlaceItemControls(tile, {}, png, s, measure).badge, (TwipRect{120, 165, 840, 225}));

    s.showCaptions = false;
    // showCaptions stays off for the rest of this test, so the plain item below shows its caption
    // only because it sits over its tile.
    EXPECT_FALSE(barlayout::PlaceItemControls(tile, {}, png, s, measure).captionVisible);

    LayoutItem plain = itemOf("FILES", "Mis archivos");
    plain.attention = true;
    p = barlayout::PlaceItemControls(tile, {}, plain, s, measure);
    EXPECT_TRUE(p.captionOverTile);
    EXPECT_TRUE(p.captionVisible) << "a caption over its tile always shows";
    EXPECT_EQ(p.caption, tile);
    // Spaces become U+00A0 before shortening, giving 8 characters, 800 twips, within the 840 tile.
    EXPECT_EQ(p.captionText, QStringLiteral("Mis") + QChar(0xA0) + QStringLiteral("a...")) << "blanks do not break";
    // With attention and no count, the badge rectangle is a fixed 180x180 square in the tile's
    // top-right area.
    EXPECT_EQ(p.badge, (TwipRect{750, 150, 180, 180}));
    EXPECT_FALSE(p.badgeVisible) << "a mark without count is drawn, not labelled";
}

} // namespace
