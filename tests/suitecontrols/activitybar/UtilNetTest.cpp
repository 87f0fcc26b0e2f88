/*
 * Drives the real widget bar, UtilNet, and checks what it draws by reading pixels from grab()
 * images of the whole bar. The tests cover each item's five named controls, tile colours per state
 * and style, check boxes, attention marks, badges, PNG icons by state, hidden and caption-only
 * items, built-in pictures, focus loss, and whether icons, counts and captions fit their tiles.
 * The fixture creates a 76x640 bar, calls UserControl_InitProperties before showing it, and
 * destroys it before BarTest drops the user guard. inked, contrast and inkedRows measure the
 * images, and keepShot saves some of them beside the test binary.
 */
#include "RecordingBar.h"

#include "suitecontrols/activitybar/ui/BarLabel.h"
#include "suitecontrols/activitybar/ui/BarPicture.h"
#include "suitecontrols/activitybar/ui/UtilNet.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <cmath>
#include <memory>

using barcolors::rgb;

namespace {

// Rebuilt from the separate channels so a BarColor compares directly with a grabbed pixel.
QColor qc(BarColor c) {
    return QColor(barcolors::red(c), barcolors::green(c), barcolors::blue(c));
}

// Pictures of the bar go beside the test binary, in the build folder, for a person to look at.
void keepShot(const QImage& image, const QString& name) {
    // The result of save is not checked, so a folder that cannot be written never fails a test.
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/activitybar-shots");
    QDir().mkpath(folder);
    image.save(QStringLiteral("%1/%2.png").arg(folder, name));
}

// A solid colour, so one sampled pixel tells which of several files was drawn.
void writePng(const QString& path, QSize size, const QColor& color) {
    QImage img(size, QImage::Format_ARGB32);
    img.fill(color);
    QDir().mkpath(QFileInfo(path).absolutePath());
    img.save(path);
}

class UtilNetTest : public BarTest {
public:
    void SetUp() override {
        BarTest::SetUp();
        bar = std::make_unique<UtilNet>();
        bar->setObjectName(QStringLiteral("Barra"));
        bar->resize(76, 640);
        bar->UserControl_InitProperties();
        bar->show();
    }
    void TearDown() override {
        bar.reset();
        BarTest::TearDown();
    }
    // A missing child is recorded as a failure and still returned as null.
    template <typename T = QWidget> T* child(const QString& name) const {
        T* w = bar->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    // Tiles are found by name, so PicItem_i is the tile of position i.
    BarPicture* tile(int i) const { return child<BarPicture>(QStringLiteral("PicItem_%1").arg(i)); }
    /// The colour of a pixel of the whole bar as it shows.
    QColor pixel(const QWidget* w, QPoint p) const {
        // The bar is grabbed again on each call, so the pixel reflects the latest change. mapTo
        // turns the child's point into bar coordinates.
        const QImage shot = bar->grab().toImage();
        return shot.pixelColor(w->mapTo(bar.get(), p));
    }
    // sendEvent delivers the move at once, so the hover state is set before the next pixel is
    // read.
    void pointAt(QWidget* w) {
        QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), w->mapToGlobal(QPointF(3, 3)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(w, &move);
    }

    std::unique_ptr<UtilNet> bar;
};

// Whether any pixel of a small square around a point has the colour.
bool near(const QImage& shot, QPoint p, const QColor& color, int radius = 2) {
    // With the default radius this checks a 5x5 square (25 pixels) and skips points outside the
    // image, allowing for drawing that lands a pixel or two off.
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (shot.rect().contains(p + QPoint(dx, dy)) && shot.pixelColor(p + QPoint(dx, dy)) == color)
                return true;
    return false;
}

// The five names are looked up for positions 0 and 18. Adding 25 items raises the capacity to 75,
// and the badge control named 75 exists.
TEST_F(UtilNetTest, EveryItemHasItsFiveNamedControls) {
    for (const char* name : {"PicItem_0", "ImgIcon_0", "LblText_0", "LblBadge_0", "LblBar_0", "PicItem_18",
                             "ImgIcon_18", "LblText_18", "LblBadge_18", "LblBar_18"})
        child(QString::fromLatin1(name));
    for (int i = 0; i < 25; ++i)
        bar->AddItem(QStringLiteral("EXTRA%1").arg(i), QStringLiteral("Extra"));
    EXPECT_EQ(bar->capacity(), 75);
    child(QStringLiteral("LblBadge_75"));
    EXPECT_TRUE(tile(40)->isVisible());
    EXPECT_FALSE(tile(4)->isVisible()) << "PLANILLA is hidden";
    EXPECT_FALSE(tile(70)->isVisible()) << "slots past the items stay hidden";
    EXPECT_TRUE(child(QStringLiteral("LblText_0"))->isVisible());
    EXPECT_FALSE(child(QStringLiteral("LblBar_0"))->isVisible()) << "the active-item bar is never shown";
}

// Each pair of style and state builds a fresh bar, replacing the fixture's, so no state carries
// over between cases. delta gives, for each style, how much the tile's colour differs from the
// style's normal back colour: being active darkens by 20 only in style 5, pointing leaves pixel
// (2,2) as it is, and disabling darkens by 6 in every style.
TEST_F(UtilNetTest, TilesTakeTheColourOfTheirState) {
    const struct {
        const char* state;
        std::function<void(UtilNetTest&)> apply;
        int delta[6]; // per style 1 to 5 (index 0 unused): the colour relative to the normal one
        bool disabled;
    } cases[] = {
        {"normal", [](UtilNetTest&) {}, {0, 0, 0, 0, 0, 0}, false},
        {"active", [](UtilNetTest& t) { t.bar->SetActive(QStringLiteral("NUEVO")); }, {0, 0, 0, 0, 0, -20}, false},
        {"pointed", [](UtilNetTest& t) { t.pointAt(t.tile(0)); }, {0, 0, 0, 0, 0, 0}, false},
        {"active and pointed",
         [](UtilNetTest& t) {
             t.bar->SetActive(QStringLiteral("NUEVO"));
             t.pointAt(t.tile(0));
         },
         {0, 0, 0, 0, 0, -20},
         false},
        {"item disabled",
         [](UtilNetTest& t) { t.bar->SetItemEnabled(QStringLiteral("NUEVO"), false); },
         {0, -6, -6, -6, -6, -6},
         true},
        {"bar disabled",
         [](UtilNetTest& t) {
             t.bar->SetActive(QStringLiteral("NUEVO"));
             t.bar->setEnabled(false);
         },
         {0, -6, -6, -6, -6, -6},
         true},
    };
    for (int style = 1; style <= 5; ++style) {
        for (const auto& c : cases) {
            SCOPED_TRACE(QStringLiteral("style %1, %2").arg(style).arg(QLatin1String(c.state)).toStdString());
            // This bar gets no object name, unlike the fixture's; the lookups go by the child
            // controls' names only.
            bar = std::make_unique<UtilNet>();
            bar->resize(76, 640);
            bar->UserControl_InitProperties();
            bar->show();
            bar->ApplyColorStyle(style);
            c.apply(*this);
            const BarColor normal = barcolors::styleColors(style).normalBack;
            EXPECT_EQ(pixel(tile(0), QPoint(2, 2)), qc(barcolors::AdjustColor(normal, c.delta[style])));
            // The neighbour is darkened only when the whole bar is disabled, not when just item 0
            // is.
            EXPECT_EQ(pixel(tile(1), QPoint(2, 2)),
                      qc(c.disabled && bar->Enabled() == Variant(false) ? barcolors::AdjustColor(normal, -6) : normal))
                << "the neighbour keeps its own state";
            const QColor caption = child<BarLabel>(QStringLiteral("LblText_0"))->foreColor();
            // In the "bar disabled" case the item is also active; the caption check tests disabled
            // first, so grey wins.
            const bool active = bar->activeIndex() == 0;
            if (style == 3) // white would be too faint on its beige: the captions are dark
                EXPECT_EQ(caption, c.disabled ? QColor(95, 95, 95) : active ? QColor(5, 5, 5) : QColor(Qt::black));
            else
                EXPECT_EQ(caption, c.disabled ? QColor(138, 138, 138)
                                   : active   ? QColor(250, 250, 250)
                                              : QColor(Qt::white));
        }
    }
}

TEST_F(UtilNetTest, ChecksMarksAndBadges) {
    // In the reports set, tile 0 is PANTALLA and tile 1 IMPRESORA, the checkable one.
    bar->LoadDefaultItemsReportes();
    bar->SetItemAttention(QStringLiteral("PANTALLA"), true, rgb(220, 0, 0));
    const QColor bg = qc(bar->NormalBackColor());
    // An unchecked box is drawn in the normal colour raised by 34, and the mark's shadow in the
    // normal colour lowered by 45.
    const QColor faint = qc(barcolors::AdjustColor(bar->NormalBackColor(), 34));
    const QColor shadow = qc(barcolors::AdjustColor(bar->NormalBackColor(), -45));
    QStringList order;
    // Both signals append to one list, so the expectation after the click checks their order:
    // CheckClick first, then click.
    QObject::connect(bar.get(), &UtilNet::CheckClick, [&](const QString& caption, bool checked) {
        order << QStringLiteral("CheckClick %1 %2").arg(caption).arg(checked);
    });
    QObject::connect(bar.get(), &UtilNet::click, [&](const QString& key) { order << QStringLiteral("click ") + key; });
    keepShot(bar->grab().toImage(), QStringLiteral("reports-unchecked"));

    // The print item's check box sits in its tile's top-right corner: x0 = 840 - 244 twips.
    BarPicture* impresora = tile(1);
    const QPoint arm = impresora->mapTo(bar.get(), QPoint(48, 8));
    QImage shot = bar->grab().toImage();
    EXPECT_TRUE(near(shot, arm, faint));
    // Before the click the box arm is faint, not white.
    EXPECT_FALSE(near(shot, arm, Qt::white));

    QTest::mouseClick(impresora, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(order, (QStringList{QStringLiteral("CheckClick Impresora 1"), QStringLiteral("click IMPRESORA")}));
    shot = bar->grab().toImage();
    keepShot(shot, QStringLiteral("reports-checked"));
    EXPECT_TRUE(near(shot, arm, Qt::white));
    EXPECT_TRUE(bar->ImpresoraChecked());
    // Pixel (2,2) keeps the plain back colour after the click.
    EXPECT_EQ(shot.pixelColor(impresora->mapTo(bar.get(), QPoint(2, 2))), bg) << "a checkable item never looks active";

    // The attention mark: a dot near the top-right corner, with a darker shadow below and right of it.
    BarPicture* pantalla = tile(0);
    const QPoint dot = pantalla->mapTo(bar.get(), QPoint(49, 6));
    // The dot's centre has exactly the colour passed to SetItemAttention.
    EXPECT_EQ(shot.pixelColor(dot), QColor(220, 0, 0));
    // The shadow is looked for within 2 pixels of the point 4 right and 4 below the dot.
    EXPECT_TRUE(near(shot, dot + QPoint(4, 4), shadow, 2));
    bar->SetItemAttention(QStringLiteral("PANTALLA"), false);
    EXPECT_EQ(bar->grab().toImage().pixelColor(dot), bg) << "a mark taken away leaves nothing behind";

    // Badges: the count up to 99, then "99+"; none at 0. A count set shows at once, as does its mark's colour.
    BarLabel* badge = child<BarLabel>(QStringLiteral("LblBadge_4"));
    const struct {
        int count;
        const char* text;
        bool shown;
    } badges[] = {{99, "99", true}, {100, "99+", true}, {1500, "99+", true}, {0, "", false}, {-3, "", false}};
    for (const auto& b : badges) {
        bar->SetItemBadge(QStringLiteral("CERRAR"), b.count);
        EXPECT_EQ(badge->caption(), QString::fromLatin1(b.text)) << b.count;
        EXPECT_EQ(badge->isVisible(), b.shown) << b.count;
        if (b.shown) {
            // A plain badge is filled with rgb(0, 120, 215).
            EXPECT_EQ(pixel(badge, QPoint(1, 1)), QColor(0, 120, 215)) << b.count;
        }
    }
    bar->SetItemBadge(QStringLiteral("CERRAR"), 7);
    bar->SetItemAttention(QStringLiteral("CERRAR"), true, rgb(0, 160, 0));
    EXPECT_EQ(pixel(badge, QPoint(1, 1)), QColor(0, 160, 0)) << "a count with attention takes the mark's colour";
    keepShot(bar->grab().toImage(), QStringLiteral("reports-badges"));
}

TEST_F(UtilNetTest, PngIconsFollowTheItemsState) {
    const QString img = path(QStringLiteral("img"));
    // The over file is named in mixed case, so its lookup must not depend on case.
    writePng(img + QStringLiteral("/NUEVO.png"), QSize(16, 16), Qt::red);
    writePng(img + QStringLiteral("/nuevo_OVER.png"), QSize(16, 16), Qt::green);
    writePng(img + QStringLiteral("/NUEVO_dis.png"), QSize(16, 16), Qt::blue);
    writePng(img + QStringLiteral("/BORRAR.png"), QSize(100, 50), Qt::yellow);
    bar->setImageFolder(img);

    BarPicture* icon = child<BarPicture>(QStringLiteral("ImgIcon_0"));
    // An item whose key has a PNG shows the picture in its ImgIcon control.
    ASSERT_TRUE(icon->isVisible());
    EXPECT_FALSE(child(QStringLiteral("ImgIcon_2"))->isVisible()) << "REPORTE has no PNG";
    const QPoint centre(28, 17);
    auto colour = [&] { return pixel(icon, centre); };
    EXPECT_EQ(colour(), QColor(Qt::red));
    // The 16x16 picture centred on x 28 covers 20 to 35, so x 18 is outside it and shows the back
    // colour.
    EXPECT_EQ(pixel(icon, QPoint(18, 17)), qc(bar->NormalBackColor())) << "16x16 is drawn at its own size, centred";

    pointAt(icon);
    EXPECT_EQ(colour(), QColor(Qt::green)) << "pointed at";
    // Pointing at the bar itself takes the hover off the icon.
    pointAt(bar.get());
    EXPECT_EQ(colour(), QColor(Qt::red));
    bar->SetActive(QStringLiteral("NUEVO"));
    // An active item shows its over picture.
    EXPECT_EQ(colour(), QColor(Qt::green)) << "active";
    bar->SetItemEnabled(QStringLiteral("NUEVO"), false);
    EXPECT_EQ(colour(), QColor(Qt::blue)) << "disabled";
    pointAt(icon);
    // Once the item is disabled, the dis picture wins over the over one.
    EXPECT_EQ(colour(), QColor(Qt::blue)) << "a disabled item is never 'over'";
    bar->SetItemEnabled(QStringLiteral("NUEVO"), true);
    bar->setEnabled(false);
    // With the item enabled again, disabling the whole bar still shows the dis picture.
    EXPECT_EQ(colour(), QColor(Qt::blue)) << "a disabled bar";
    // The bar is enabled again so the size check below draws BORRAR normally.
    bar->setEnabled(true);

    // 100x50 in the 42-pixel icon size: 42x21, centred in its tile-sized box.
    BarPicture* borrar = child<BarPicture>(QStringLiteral("ImgIcon_1"));
    ASSERT_EQ(borrar->width(), 56);
    // In the 56-pixel-wide box, 42 columns start at (56 - 42) / 2 = 7 and end at 48. The top row
    // is worked out the same way from the box's height.
    const int top = (borrar->height() - 21) / 2;
    const QImage shot = bar->grab().toImage();
    keepShot(shot, QStringLiteral("png-icons"));
    auto at = [&](int x, int y) { return shot.pixelColor(borrar->mapTo(bar.get(), QPoint(x, y))); };
    const QColor bg = qc(bar->NormalBackColor());
    EXPECT_EQ(at(7, top), QColor(Qt::yellow));
    EXPECT_EQ(at(48, top + 20), QColor(Qt::yellow));
    // One pixel outside each edge is the back colour, so the picture is neither larger nor
    // shifted.
    EXPECT_EQ(at(6, top), bg);
    EXPECT_EQ(at(49, top), bg);
    EXPECT_EQ(at(20, top - 1), bg);
    EXPECT_EQ(at(20, top + 21), bg);
}

TEST_F(UtilNetTest, HiddenItemsAndCaptionOnlyBarsLeaveTheTilesAsTheyAre) {
    // PLANILLA is a hidden item; its count and mark must not show.
    bar->SetItemBadge(QStringLiteral("PLANILLA"), 5);
    bar->SetItemAttention(QStringLiteral("PLANILLA"), true);
    EXPECT_FALSE(child(QStringLiteral("LblBadge_4"))->isVisible()) << "a hidden item shows no badge";
    EXPECT_FALSE(child(QStringLiteral("LblText_4"))->isVisible()) << "nor its caption";

    // With captions only the tiles are hidden but the captions stay.
    bar->setSoloTitulo(true);
    EXPECT_FALSE(tile(0)->isVisible());
    EXPECT_TRUE(child(QStringLiteral("LblText_0"))->isVisible());
    bar->setSoloTitulo(false);
    // Switching back must restore the tiles at the bar's tile width.
    for (int i : {0, 1, 6})
        EXPECT_EQ(tile(i)->width(), 56) << "every tile keeps the bar's tile width, " << i;
}

TEST_F(UtilNetTest, KeysWithoutAnIconShowTheirPositionsPicture) {
    // The sample's keys have no built-in picture of their own, so each tile shows the picture of
    // its position.
    bar->LoadVSCodeSample();
    EXPECT_EQ(tile(0)->picture(), UtilNet::builtinIcons()[0]) << "FILES at position 0 shows NUEVO's picture";
    EXPECT_EQ(tile(5)->picture(), UtilNet::builtinIcons()[5]);
    EXPECT_TRUE(tile(0)->border()) << "an item without an icon has a border";
    bar->LoadDefaultItemsReportes();
    // The reports set gives tile 0 the built-in picture 15, so a set can choose pictures other
    // than its positions.
    EXPECT_EQ(tile(0)->picture(), UtilNet::builtinIcons()[15]);
    bar->LoadDefaultItems();
    EXPECT_EQ(tile(0)->picture(), UtilNet::builtinIcons()[0]);
    // The default set's items have their own pictures and no border.
    EXPECT_FALSE(tile(0)->border());
    EXPECT_EQ(child<BarLabel>(QStringLiteral("LblText_0"))->caption(), u"Nuevo");
}

TEST_F(UtilNetTest, LosingTheFocusClearsTheActiveItem) {
    // The bar is put in a form next to another focusable widget, so the focus has somewhere to
    // move.
    QWidget form;
    bar->setParent(&form);
    auto* other = new QWidget(&form);
    other->setFocusPolicy(Qt::StrongFocus);
    form.show();
    QApplication::setActiveWindow(&form);
    // Focus events need an active window, so the test stops here if the form never becomes active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTest::mouseClick(tile(3), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(bar->activeIndex(), 3);
    EXPECT_TRUE(bar->hasFocus()) << "a click on an item gives the bar the focus";
    // Giving the focus to the other widget runs the bar's lost-focus handling, which clears the
    // active item.
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(bar->activeIndex(), -1);
    // The form would delete its children when it goes out of scope, and the fixture's unique_ptr
    // still owns the bar, so the bar is taken out of the form first.
    bar->setParent(nullptr);
}

// ---- how items are drawn: what shows must fit its tile

/// Whether a pixel stands out from a back colour: part of an icon, a text (a greyed one too) or a mark.
bool inked(const QColor& c, const QColor& back) {
    // Sums the three channel differences: (60, 60, 60) against (42, 42, 42) gives 54, which counts
    // as ink, while a difference of 15 per channel (45) does not.
    return std::abs(c.red() - back.red()) + std::abs(c.green() - back.green()) + std::abs(c.blue() - back.blue()) > 45;
}

/// The contrast of two colours of the screen, 1 (none) to 21 (black on white).
double contrast(const QColor& a, const QColor& b) {
    // Uses the usual sRGB relative luminance: each channel is linearised, then weighted 0.2126,
    // 0.7152 and 0.0722. White on black gives (1 + 0.05) / (0 + 0.05) = 21.
    const auto luminance = [](const QColor& c) {
        const auto channel = [](int v) {
            const double x = v / 255.0;
            return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

/// The runs of rows of a part of a picture that hold ink, top to bottom (first row, last row).
std::vector<std::pair<int, int>> inkedRows(const QImage& shot, const QRect& part, const QColor& back,
                                           const QRect& skip = QRect()) {
    // Adjacent inked rows join one run, so inked rows 3, 4, 5 and 9 give (3,5) and (9,9). Pixels
    // inside skip never count, and each row stops at its first inked pixel.
    std::vector<std::pair<int, int>> runs;
    for (int y = part.top(); y <= part.bottom(); ++y) {
        bool ink = false;
        for (int x = part.left(); x <= part.right() && !ink; ++x)
            ink = !skip.contains(x, y) && inked(shot.pixelColor(x, y), back);
        if (!ink)
            continue;
        if (!runs.empty() && runs.back().second == y - 1)
            runs.back().second = y;
        else
            runs.push_back({y, y});
    }
    return runs;
}

// Each bar setup (the five styles, a 560x60 horizontal bar with a group break, and the dark
// sample) gets counts of one, two and three characters before it is drawn. For every visible tile
// the test checks that the tile lies within the bar, that nothing is drawn on the tile's top row,
// and that the icon and caption are separate runs of rows. It also checks that the caption has a
// contrast of at least 3 on enabled items, and that a badge lies within its tile with its count
// neither cut nor missing.
TEST_F(UtilNetTest, IconsBadgesAndCaptionsFitTheirTilesInEveryStyleAndOrientation) {
    const struct {
        const char* name;
        std::function<void(UtilNet&)> setup;
        QSize size;
    } bars[] = {
        {"style-1", [](UtilNet& b) { b.ApplyColorStyle(1); }, {76, 640}},
        {"style-2", [](UtilNet& b) { b.ApplyColorStyle(2); }, {76, 640}},
        {"style-3", [](UtilNet& b) { b.ApplyColorStyle(3); }, {76, 640}},
        {"style-4", [](UtilNet& b) { b.ApplyColorStyle(4); }, {76, 640}},
        {"style-5-active-disabled",
         [](UtilNet& b) {
             b.ApplyColorStyle(5);
             b.SetActive(QStringLiteral("REPORTE"));
             b.SetItemEnabled(QStringLiteral("GRABAR"), false);
             b.SetItemAttention(QStringLiteral("CERRAR"), true);
         },
         {76, 640}},
        {"horizontal",
         [](UtilNet& b) { b.setGroupBreakTag(QStringLiteral("REPORTE")), b.setGroupGap(300); },
         {560, 60}},
        {"dark-sample",
         [](UtilNet& b) {
             b.LoadVSCodeSample();
             b.setEstiloVSCode(true);
             b.SetItemBadge(QStringLiteral("GIT"), 3);
         },
         {76, 640}},
    };
    for (const auto& s : bars) {
        SCOPED_TRACE(s.name);
        UtilNet b;
        b.resize(s.size);
        b.UserControl_InitProperties();
        // Each setup runs before the counts are set and before show, so the first grab already
        // shows every change.
        s.setup(b);
        // Counts in one, two and three characters ("99+").
        b.SetItemBadge(b.item(0).mTag, 7);
        b.SetItemBadge(b.item(3).mTag, 12);
        // 120 shows as "99+", the widest count.
        b.SetItemBadge(b.item(2).mTag, 120);
        b.show();
        const QImage shot = b.grab().toImage();
        keepShot(shot, QString::fromLatin1(s.name));
        for (int i = 0; i < b.itemCount(); ++i) {
            SCOPED_TRACE(b.item(i).mTag.toStdString());
            auto* tile = b.findChild<BarPicture*>(QStringLiteral("PicItem_%1").arg(i));
            auto* caption = b.findChild<BarLabel*>(QStringLiteral("LblText_%1").arg(i));
            auto* badge = b.findChild<BarLabel*>(QStringLiteral("LblBadge_%1").arg(i));
            if (!tile->isVisible())
                continue;
            ASSERT_TRUE(b.rect().contains(tile->geometry())) << "the tile lies within the bar";
            // A bordered tile loses its 1-pixel edge, so the border is not read as ink.
            const int edge = tile->border() ? 1 : 0;
            const QRect inner = tile->geometry().adjusted(edge, edge, -edge, -edge);
            const QColor back = tile->backColor();

            // Nothing is cut at the tile's top; the icon and the caption keep a blank row between them.
            const QRect badgeArea = badge->isVisible() ? badge->geometry() : QRect();
            // Adjusting the bottom by -(height - 1) leaves only the top row of the inner
            // rectangle.
            EXPECT_TRUE(inkedRows(shot, inner.adjusted(0, 0, 0, -(inner.height() - 1)), back).empty())
                << "the icon touches the top of its tile";
            // The badge area is skipped, so a count drawn between icon and caption cannot join
            // their runs into one.
            const auto runs = inkedRows(shot, inner, back, badgeArea);
            EXPECT_GE(runs.size(), 2u) << "the caption runs into the icon";

            // The caption reads on its back.
            double best = 1;
            // Only the part of the caption within the tile is measured, against the tile's back
            // colour.
            const QRect text = caption->geometry().intersected(inner);
            // The last run of rows is the caption's; the best contrast found in it stands for the
            // caption.
            for (int y = runs.back().first; y <= runs.back().second; ++y)
                for (int x = text.left(); x <= text.right(); ++x)
                    best = std::max(best, contrast(shot.pixelColor(x, y), back));
            if (b.item(i).mEnabled) { // a disabled item's caption is meant to be faint
                EXPECT_GE(best, 3.0) << "the caption is too faint on its back";
            }

            // A count is whole in its badge, and the badge within the tile.
            if (badge->isVisible()) {
                EXPECT_TRUE(tile->geometry().contains(badge->geometry())) << "the badge leaves its tile";
                const QRect g = badge->geometry();
                for (int y = g.top(); y <= g.bottom(); ++y)
                    for (int x : {g.left(), g.right()})
                        EXPECT_FALSE(inked(shot.pixelColor(x, y), badge->backColor()))
                            << "the count " << badge->caption().toStdString() << " is cut at x " << x - g.left();
                EXPECT_FALSE(inkedRows(shot, g, badge->backColor()).empty()) << "the count is not drawn";
            }
        }
    }
}

// For each orientation the tile is grabbed before and after the counts are set. The icon's pixels
// come from the clean image, and the test counts how many of them fall inside the badge's
// rectangle. At most a quarter may be covered: of 400 icon pixels, the badge may cover up to 100.
TEST_F(UtilNetTest, ACountLeavesItsIconReadable) {
    const struct {
        const char* name;
        QSize size;
    } bars[] = {{"vertical", {76, 640}}, {"horizontal", {560, 60}}};
    for (const auto& s : bars) {
        SCOPED_TRACE(s.name);
        UtilNet b;
        b.resize(s.size);
        b.UserControl_InitProperties();
        b.show();
        const QImage clean = b.grab().toImage();
        // Counts of one, two and three characters, with 150 and 120 both shown as "99+".
        const std::pair<const char*, int> counts[] = {{"NUEVO", 7}, {"BORRAR", 150}, {"REPORTE", 120}, {"CERRAR", 42}};
        for (const auto& [tag, count] : counts)
            b.SetItemBadge(QString::fromLatin1(tag), count);
        const QImage shot = b.grab().toImage();
        keepShot(shot, QStringLiteral("badges-") + QString::fromLatin1(s.name));
        for (const auto& [tag, count] : counts) {
            SCOPED_TRACE(tag);
            const int i = b.BuscarIndicePorTag(QString::fromLatin1(tag));
            auto* tile = b.findChild<BarPicture*>(QStringLiteral("PicItem_%1").arg(i));
            auto* badge = b.findChild<BarLabel*>(QStringLiteral("LblBadge_%1").arg(i));
            ASSERT_TRUE(badge->isVisible());
            // The icon is the first run of inked rows of the tile; the caption the last.
            const QRect inner = tile->geometry();
            // The icon runs are measured in the clean image, because after the counts are set the
            // badge's own ink would join them.
            const auto runs = inkedRows(clean, inner, tile->backColor());
            ASSERT_GE(runs.size(), 2u);
            int ink = 0, hidden = 0;
            for (int y = runs.front().first; y <= runs.front().second; ++y)
                for (int x = inner.left(); x <= inner.right(); ++x)
                    if (inked(clean.pixelColor(x, y), tile->backColor())) {
                        ++ink;
                        hidden += badge->geometry().contains(x, y) ? 1 : 0;
                    }
            EXPECT_LE(hidden * 4, ink) << "the count " << badge->caption().toStdString() << " hides " << hidden
                                       << " of the icon's " << ink << " pixels";
        }
    }
}

} // namespace
