/*
 * Tests how the bar finds and sizes PNG icons: fitPng shrinks and centres a picture in its box,
 * ArchivoPngTag and ArchivoPngEstado look up a key's file in a folder, and ResolverCarpetaImagenes
 * picks the image folder through a chain of fallbacks. The last test loads a folder into a
 * RecordingBar and checks which items take a PNG and which file each state shows. The fixture
 * builds folders and files under the test folder through PromptTest's path() and writeFile().
 */
#include "RecordingBar.h"
#include "TestSupport.h"

#include "suitecontrols/activitybar/BarIcons.h"

#include <QDir>

using namespace baricons;

namespace {

class BarIconsTest : public PromptTest {
protected:
    // Returns the folder with a trailing slash, because the lookups answer with that folder joined
    // directly to the file name, as in f + "nuevo.PNG".
    QString makeFolder(const QString& relative) {
        QDir().mkpath(path(relative));
        return path(relative) + u'/';
    }
    // The file holds three bytes and is no real image; the name lookups below pass as long as the
    // file exists.
    void touch(const QString& relative) { writeFile(path(relative), "png"); }
};

// Traced cases: 100x50 scales to 42 wide and 21 high, so its top is (42 - 21) / 2 = 10. A 300x1
// picture would be a fraction of a pixel high and is kept at 1, at top 20. With a 42 target in a
// 30 box the 42x42 result starts at 0, not at -6.
TEST(BarIconFitTest, PicturesShrinkToTheTargetAndAreCentred) {
    const struct {
        int imageW, imageH, target, box;
        IconRect expected;
    } cases[] = {
        {16, 16, 42, 42, {13, 13, 16, 16}}, // never enlarged
        {100, 50, 42, 42, {0, 10, 42, 21}}, {50, 100, 42, 42, {10, 0, 21, 42}},
        {100, 100, 0, 50, {0, 0, 50, 50}}, // no target: the box
        {300, 1, 42, 42, {0, 20, 42, 1}},  // never thinner than a pixel
        {60, 60, 42, 30, {0, 0, 42, 42}},  // the target decides the size, even past a smaller box
    };
    for (const auto& c : cases) {
        const auto r = fitPng(c.imageW, c.imageH, c.target, c.target, c.box, c.box);
        ASSERT_TRUE(r);
        EXPECT_EQ(*r, c.expected) << c.imageW << "x" << c.imageH << " into " << c.target << " in " << c.box << ": "
                                  << r->x << "," << r->y << " " << r->width << "x" << r->height;
    }
    // A picture with no width gives no rectangle at all.
    EXPECT_FALSE(fitPng(0, 10, 42, 42, 42, 42));
}

TEST_F(BarIconsTest, PngNamesAreFoundWithoutRegardToCaseAndNeverLeaveTheFolder) {
    const QString f = makeFolder(QStringLiteral("img"));
    touch(QStringLiteral("img/nuevo.PNG"));
    touch(QStringLiteral("img/NUEVO_over.png"));
    touch(QStringLiteral("secreto.png"));
    // With the file "..png" on disk, the key ".." would find it if dot keys were allowed; the
    // expectation for ".." below depends on it.
    touch(QStringLiteral("img/..png"));
    // The key matches the file name whatever the case, and the answer keeps the name as written on
    // disk.
    EXPECT_EQ(ArchivoPngTag(f, QStringLiteral("NUEVO")), f + QStringLiteral("nuevo.PNG"));
    EXPECT_EQ(ArchivoPngEstado(f, QStringLiteral("NUEVO"), QStringLiteral("OVER")),
              f + QStringLiteral("NUEVO_over.png"));
    EXPECT_EQ(ArchivoPngEstado(f, QStringLiteral("NUEVO"), QStringLiteral("dis")), QString());
    EXPECT_EQ(ArchivoPngTag(f, QStringLiteral("BORRAR")), QString());
    EXPECT_EQ(ArchivoPngTag(QString(), QStringLiteral("NUEVO")), QString());
    EXPECT_EQ(ArchivoPngTag(f, QStringLiteral("../secreto")), QString()) << "a key never climbs out of the folder";
    EXPECT_EQ(ArchivoPngTag(f, QStringLiteral("..")), QString());
    EXPECT_EQ(AgregarBarraFinal(QStringLiteral(" C:\\img ")), QStringLiteral("C:/img/"));
    EXPECT_EQ(AgregarBarraFinal(QStringLiteral("  ")), QString());
}

// Each step adds a folder, and each expectation relies on every folder made before it. The order
// the results show is: an existing chosen folder, then module/img_menu, then
// module/imagenes/img_menu, then the module folder itself, then program/Images/IMG_MENU. When all
// three folders are missing, the answer is that path plus "/img_menu/".
TEST_F(BarIconsTest, TheImageFolderFallsBackToImgMenu) {
    const QString module = makeFolder(QStringLiteral("bin"));
    const QString program = makeFolder(QStringLiteral("home"));
    const QString missing = path(QStringLiteral("no-existe"));
    EXPECT_EQ(ResolverCarpetaImagenes(missing, module, program), module) << "the module folder itself";
    const QString underProgram = makeFolder(QStringLiteral("home/Images/IMG_MENU"));
    EXPECT_EQ(ResolverCarpetaImagenes(missing, module, program), module) << "the module comes first";
    EXPECT_EQ(ResolverCarpetaImagenes(missing, missing, program), underProgram);
    const QString underModule = makeFolder(QStringLiteral("bin/imagenes/img_menu"));
    EXPECT_EQ(ResolverCarpetaImagenes(missing, module, program), underModule);
    const QString beside = makeFolder(QStringLiteral("bin/img_menu"));
    EXPECT_EQ(ResolverCarpetaImagenes(QString(), module, program), beside);
    EXPECT_EQ(ResolverCarpetaImagenes(path(QStringLiteral("home")), module, program), program)
        << "an existing chosen folder wins";
    EXPECT_EQ(ResolverCarpetaImagenes(missing, missing, missing), missing + QStringLiteral("/img_menu/"));
}

TEST_F(BarIconsTest, ItemsTakeThePngsOfTheirKeys) {
    const QString f = makeFolder(QStringLiteral("img"));
    touch(QStringLiteral("img/NUEVO.png"));
    touch(QStringLiteral("img/NUEVO_dis.png"));
    // The module folder "bin/" is not created here; the icons come only from the folder given to
    // LoadIconsFromFolder.
    RecordingBar bar(path(QStringLiteral("bin/")));
    bar.LoadDefaultItems();
    EXPECT_FALSE(bar.item(0).mHasPng) << "the built-in sets show built-in icons until the icons are refreshed";
    bar.LoadIconsFromFolder(f);
    EXPECT_EQ(bar.ImageFolder(), f);
    EXPECT_TRUE(bar.item(0).mHasPng);
    EXPECT_EQ(bar.item(0).mIconDisFile, f + QStringLiteral("NUEVO_dis.png"));
    // There is no NUEVO_over file, so the over path stays empty rather than falling back to the
    // normal icon.
    EXPECT_TRUE(bar.item(0).mIconOverFile.isEmpty());
    for (int i = 1; i < bar.itemCount(); ++i)
        EXPECT_FALSE(bar.item(i).mHasPng) << i;

    EXPECT_EQ(bar.RutaIconoSegunEstado(0), f + QStringLiteral("NUEVO.png"));
    // Once the item is disabled, the path for its state switches to the _dis file.
    bar.SetItemEnabled(QStringLiteral("NUEVO"), false);
    EXPECT_EQ(bar.RutaIconoSegunEstado(0), f + QStringLiteral("NUEVO_dis.png"));

    // An item added after loading gets no PNG and, at its position, no built-in icon either.
    bar.AddItem(QStringLiteral("FILES"), QStringLiteral("Files"));
    const int files = bar.BuscarIndicePorTag(QStringLiteral("FILES"));
    EXPECT_FALSE(bar.item(files).mHasPng);
    EXPECT_EQ(bar.builtinIcon.count(files), 0u) << "position 19 has no built-in icon: the tile keeps its picture";
}

} // namespace
