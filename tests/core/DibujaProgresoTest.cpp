// The progress bar drawn on a picture: the bar's colour over white, the percentage text centred, and
// the text inverted where the bar covers it.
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

TEST(ProgressDrawing, BarOverWhiteAndTextInvertedUnderIt) {
    const QRgb white = 0xFFFFFF, red = rgbOf(Red);
    QImage img(240, 24, QImage::Format_RGB32);

    DibujaProgreso(img, 0, Red, QStringLiteral("Leidos: 3 de 9"), testFont());
    const QRect text0 = inkBox(img, [&](QRgb p) { return p != white; });
    EXPECT_FALSE(text0.isEmpty());
    EXPECT_TRUE(centred(text0, img.width())) << text0.left() << ".." << text0.right();
    EXPECT_TRUE(inkBox(img, [&](QRgb p) { return p == red; }).isEmpty()) << "no bar at 0";

    DibujaProgreso(img, 50, Red, QStringLiteral("Leidos: 3 de 9"), testFont());
    for (int x = 0; x < img.width(); ++x) // the top row holds no text
        ASSERT_EQ(img.pixel(x, 0) & 0xFFFFFF, x < 120 ? red : white) << x;

    DibujaProgreso(img, 100, Red, QStringLiteral("Leidos: 3 de 9"), testFont());
    // Undo the bar: each pixel is the negation of red combined with what lay below by exclusive or.
    QImage below(img.size(), QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            below.setPixel(x, y, ~((img.pixel(x, y) & 0xFFFFFF) ^ red) & 0xFFFFFF);
    const QRect text100 = inkBox(below, [&](QRgb p) { return p != white; });
    EXPECT_FALSE(text100.isEmpty());
    EXPECT_TRUE(centred(text100, img.width()));
    EXPECT_GT(text100.width(), text0.width()); // "100%" is wider than "%"
    EXPECT_TRUE(inkBox(img, [&](QRgb p) { return p == white; }).isEmpty()) << "the bar covers everything";
    EXPECT_FALSE(inkBox(img, [&](QRgb p) { return p == (~red & 0xFFFFFF); }).isEmpty()) << "black text shows inverted";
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
