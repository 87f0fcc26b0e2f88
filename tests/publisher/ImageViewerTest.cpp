// The image viewer: a picture fitted and centred in its window, a relative path taken from the program
// folder, and a picture that cannot be read answered through the error box.
#include "TestSupport.h"
#include "core/ui/PictureBox.h"
#include "platform/util/ErrorLog.h"
#include "publisher/ui/FrmImgNew.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QLabel>

namespace {

// Fills the whole picture with one opaque red, so a test can tell the picture's pixels from the
// white background by colour alone.
void writePng(const QString& file, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(200, 30, 30));
    image.save(file, "PNG");
}

// Compares each edge within 0.1 rather than exactly, so fitted values such as 283.33 and 333.33,
// which come from dividing by thirds, still match.
void expectRect(const QRectF& got, const QRectF& want, const char* what) {
    EXPECT_NEAR(got.x(), want.x(), 0.1) << what;
    EXPECT_NEAR(got.y(), want.y(), 0.1) << what;
    EXPECT_NEAR(got.width(), want.width(), 0.1) << what;
    EXPECT_NEAR(got.height(), want.height(), 0.1) << what;
}

} // namespace

// Each case is traced as scale = min(box width / picture width, box height / picture height, 1),
// then centred. Take 2000x1000 in 500x800: the scale is 0.25, giving 500x250 at y = (800 - 250) /
// 2 = 275. Take 1000x900 in 900x300: fitting by width gives 900x810, which is still too high, so
// the height wins at 1/3, giving 333.33x300 at x = 283.33. Take 400x300 in 800x600: the scale is
// capped at 1, so the picture sits at (200, 150).
TEST(ImageViewerGeometry, PicturesShrinkIntoTheBoxAndAreCentred) {
    const struct Case {
        QSizeF picture, box;
        QRectF drawn;
        const char* what;
    } cases[] = {
        {{2000, 1000}, {500, 800}, {0, 275, 500, 250}, "too wide"},
        {{1000, 2000}, {800, 500}, {275, 0, 250, 500}, "too high"},
        {{1000, 900}, {900, 300}, {283.33, 0, 333.33, 300}, "by width, then by height"},
        {{400, 300}, {800, 600}, {200, 150, 400, 300}, "fits: never enlarged"},
    };
    // The what text goes with each comparison, so a failure names the case that broke.
    for (const Case& c : cases)
        expectRect(FrmImgNew::placement(c.picture, c.box), c.drawn, c.what);
}

using ImageViewerTest = PromptTest;

// The file is written through path(), but the viewer gets only the bare name. The load therefore
// succeeds only if the relative name is resolved against that same folder.
TEST_F(ImageViewerTest, ARelativePathIsReadFromTheProgramFolderAndDrawnFitted) {
    writePng(path(QStringLiteral("foto.png")), 1500, 600);
    FrmImgNew viewer;
    viewer.pImagen = QStringLiteral("foto.png");
    viewer.show();
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("foto.png"));
    // Image1 keeps the picture at full size, while drawing happens on Picture1, which covers the
    // whole window.
    ASSERT_EQ(viewer.Image1->pixmap().size(), QSize(1500, 600));
    EXPECT_FALSE(viewer.Image1->isVisible());
    EXPECT_EQ(viewer.Picture1->size(), viewer.size());

    const QSizeF box(viewer.Picture1->width(), viewer.Picture1->height());
    const QRectF want = FrmImgNew::placement(QSizeF(1500, 600), box);
    expectRect(viewer.drawnRect(), want, "fitted to the width, centred");
    // A 1500x600 picture is limited by the box width here, so the drawn picture spans the box from
    // side to side.
    EXPECT_NEAR(want.width(), box.width(), 0.01);
    const QImage& drawn = viewer.Picture1->image();
    const QPoint centre = want.center().toPoint();
    EXPECT_EQ(drawn.pixel(centre), qRgb(200, 30, 30));
    // Row 2 lies in the band above the vertically centred picture, so it must still hold the white
    // background.
    EXPECT_EQ(drawn.pixel(centre.x(), 2), qRgb(255, 255, 255)) << "the band above the picture stays clear";
    saveScreenshot(&viewer, QStringLiteral("FrmImgNew"));

    // Each activation grows the window by 10 twips each way and draws the picture again.
    const QSizeF before = viewer.sizeTwips();
    // The test sends the same activation event twice, so the expected growth is 2 x 10 twips in
    // each direction.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&viewer, &activate);
    QApplication::sendEvent(&viewer, &activate);
    EXPECT_EQ(viewer.sizeTwips(), before + QSizeF(20, 20));
    // After the resize, Picture1 must again match the window, and the placement must be computed
    // afresh for the new box.
    EXPECT_EQ(viewer.Picture1->size(), viewer.size());
    expectRect(viewer.drawnRect(),
               FrmImgNew::placement(QSizeF(1500, 600), QSizeF(viewer.Picture1->width(), viewer.Picture1->height())),
               "drawn again");
}

// A Retry whose file appears while the box is up loads the picture on the second try. Ignore and
// Abort both leave the viewer with no pixmap and nothing drawn.
TEST_F(ImageViewerTest, AMissingPictureIsAnsweredThroughTheErrorBox) {
    const struct Case {
        int answer;
        bool appearsMeanwhile; ///< the file is put in place while the box is shown
        bool picture;
    } cases[] = {
        {mb::Retry, true, true},
        {mb::Ignore, false, false},
        {mb::Abort, false, false},
    };
    for (const Case& c : cases) {
        // The answer is part of the file name, so the file written in the Retry case cannot make a
        // later case find its picture.
        const QString name = QStringLiteral("falta%1.png").arg(c.answer);
        prompts().answer(c.answer);
        // The hook runs while the box is shown and captures the loop's case by reference. That
        // reference is valid only during the current iteration.
        prompts().onPrompt = [&](const PromptRecord&) {
            if (c.appearsMeanwhile)
                writePng(path(name), 30, 20);
        };
        const size_t promptsBefore = prompts().records().size();
        FrmImgNew viewer;
        viewer.pImagen = name;
        viewer.show();
        // Each viewer asks exactly once, even when Retry then succeeds.
        EXPECT_EQ(prompts().records().size(), promptsBefore + 1) << c.answer;
        EXPECT_TRUE(prompts().records().back().title.contains(QStringLiteral("Load"))) << c.answer;
        // The title is set to the requested name whether or not the picture loads.
        EXPECT_EQ(viewer.windowTitle(), name) << c.answer;
        EXPECT_EQ(!viewer.Image1->pixmap().isNull(), c.picture) << c.answer;
        EXPECT_EQ(!viewer.drawnRect().isEmpty(), c.picture) << c.answer;
    }
    // The hook still refers to the loop's variables, so it is cleared before any later prompt can
    // call it.
    prompts().onPrompt = nullptr;
    // A failed load is also written to the error log under the same "Load" wording.
    EXPECT_TRUE(readAll(path(QString::fromLatin1(errorlog::FileName))).contains(QStringLiteral("Load")));

    // No path at all: an empty window, without a box.
    FrmImgNew empty;
    // With no pImagen set, the viewer shows an empty window and raises no prompt.
    empty.show();
    EXPECT_TRUE(empty.Image1->pixmap().isNull());
}
