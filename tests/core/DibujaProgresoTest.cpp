// The progress bar drawn on a picture: the bar's colour over white and the percentage text centred,
// readable over the bar and over the rest.
#include "core/DibujaProgreso.h"
#include "TestSupport.h"
#include "core/ui/PictureBox.h"

namespace {

constexpr OleColor Red = 255; // the colour the publication window draws with

QRgb rgbOf(OleColor c) {
    return toQColor(c).rgb() & 0xFFFFFF;
}

/// The smallest rectangle holding every pixel for which `ink` is true.
template <class Ink> QRect inkBox(const QImage& img, Ink ink) {
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (ink(img.pixel(x, y) & 0xFFFFFF))
                box |= QRect(x, y, 1, 1);
    return box;
}

bool centred(const QRect& box, int width) {
    return std::abs(box.left() - (width - 1 - box.right())) <= 2;
}

QFont testFont() {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSize(9);
    return f;
}

} // namespace

TEST(ProgressDrawing, TextReadsCaptionValueAndPercent) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{0, "Leidos: 0 de 9 %"},
                 {50, "Leidos: 0 de 9 50%"},
                 {99.6, "Leidos: 0 de 9 100%"},
                 {2.5, "Leidos: 0 de 9 3%"},
                 {0.4, "Leidos: 0 de 9 %"}};
    for (const auto& c : cases)
        EXPECT_EQ(progressText(QStringLiteral("Leidos: 0 de 9"), c.value), QString::fromUtf8(c.text)) << c.value;
}

// The caption is written over the bar in the colour that contrasts more with it (black over the red the
// publication window uses, white over a dark blue), and in the text colour over the rest: once drawn
// inverted, it read cyan on red.
TEST(ProgressDrawing, TheCaptionReadsOverTheBarAndOverTheRest) {
    const QRgb white = 0xFFFFFF, black = 0x000000;
    const struct Case {
        const char* name;
        OleColor bar;
        QRgb ink; ///< the caption's colour over the bar
    } cases[] = {{"red", Red, black}, {"dark blue", rgbColor(0, 0, 128), white}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRgb bar = rgbOf(c.bar);
        QImage img(240, 24, QImage::Format_RGB32);

        DibujaProgreso(img, 0, c.bar, QStringLiteral("Leidos: 3 de 9"), testFont());
        const QRect text0 = inkBox(img, [&](QRgb p) { return p != white; });
        EXPECT_FALSE(text0.isEmpty());
        EXPECT_TRUE(centred(text0, img.width())) << text0.left() << ".." << text0.right();
        EXPECT_TRUE(inkBox(img, [&](QRgb p) { return p == bar; }).isEmpty()) << "no bar at 0";

        // Half: the bar to the middle, the caption across both parts.
        DibujaProgreso(img, 50, c.bar, QStringLiteral("Leidos: 3 de 9"), testFont());
        for (int x = 0; x < img.width(); ++x) // the top row holds no text
            ASSERT_EQ(img.pixel(x, 0) & 0xFFFFFF, x < 120 ? bar : white) << x;
        const auto inPart = [&](bool overBar, QRgb colour) {
            return !inkBox(img, [&](QRgb p) { return p == colour; })
                        .intersected(overBar ? QRect(0, 0, 120, 24) : QRect(120, 0, 120, 24))
                        .isEmpty();
        };
        EXPECT_TRUE(inPart(true, c.ink)) << "the caption over the bar";
        EXPECT_TRUE(inPart(false, black)) << "the caption over the rest";
        EXPECT_FALSE(inPart(true, ~(black ^ bar) & 0xFFFFFF)) << "no inverted text";

        DibujaProgreso(img, 100, c.bar, QStringLiteral("Leidos: 3 de 9"), testFont());
        const QRect text100 = inkBox(img, [&](QRgb p) { return p != bar; });
        EXPECT_TRUE(centred(text100, img.width()));
        EXPECT_GT(text100.width(), text0.width()); // "100%" is wider than "%"
        EXPECT_TRUE(inkBox(img, [&](QRgb p) { return p == white && c.ink != white; }).isEmpty())
            << "the bar covers everything";
        EXPECT_FALSE(inkBox(img, [&](QRgb p) { return p == c.ink; }).isEmpty());
    }
}

TEST(ProgressDrawing, PictureBoxShowsTheDrawing) {
    PictureBox picture;
    picture.setObjectName(QStringLiteral("PicMsg"));
    picture.setFont(testFont());
    picture.resize(300, 22);
    DibujaProgreso(&picture, 40, Red, QStringLiteral("Leidos: 4 de 10"));
    EXPECT_EQ(picture.image().pixel(5, 0) & 0xFFFFFF, rgbOf(Red));
    const QImage shown = picture.grab().toImage();
    EXPECT_EQ(shown.pixel(5, 0) & 0xFFFFFF, rgbOf(Red));
    EXPECT_EQ(shown.pixel(295, 0) & 0xFFFFFF, 0xFFFFFFu);
    saveScreenshot(&picture, QStringLiteral("PicMsg-progress"));
}
