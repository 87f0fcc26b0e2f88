// The thumbnail maker: fitted sizes, the copy and five BMP thumbnails, and a source that must survive
// being named as its own destination.
#include "TestSupport.h"
#include "platform/util/ErrorLog.h"
#include "publisher/Rt_ImgThumbs.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <unistd.h>

namespace {

/// PNG bytes of a picture of the size: a left half red and a right half blue, so a thumbnail that was
/// mirrored or cropped shows.
QByteArray pngOf(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width / 2; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QSize sizeOf(const QString& path) {
    return QImageReader(path).size();
}

/// The bits per pixel a BMP file's header gives.
int bmpBits(const QString& path) {
    const QByteArray b = readBytes(path);
    return b.size() > 30 && b.startsWith("BM") ? static_cast<unsigned char>(b[28]) : -1;
}

} // namespace

TEST(ThumbnailFit, SizesFitTheirBoxesWithoutGrowing) {
    const struct Case {
        int width, height;
        int box; ///< index into ThumbnailSizes
        QSize fitted;
    } cases[] = {
        {100, 50, 0, {20, 10}},      {100, 50, 1, {60, 30}},    {100, 50, 2, {100, 50}},   {100, 50, 3, {100, 50}},
        {100, 50, 4, {100, 50}},     {50, 100, 0, {12, 24}},    {30, 30, 0, {20, 20}},     {40, 5, 0, {20, 2}},
        {1000, 1, 0, {20, 1}},       {300, 360, 4, {300, 360}}, {301, 360, 4, {300, 359}}, {4000, 3000, 3, {200, 150}},
        {3000, 4000, 3, {180, 240}},
    };
    for (const Case& c : cases) {
        const ThumbnailSize& box = ThumbnailSizes[c.box];
        float w = 0;
        float h = 0;
        EscalarProporcional(float(c.width), float(c.height), float(box.width), float(box.height), w, h);
        EXPECT_EQ(QSize(thumbnailSide(w), thumbnailSide(h)), c.fitted)
            << c.width << "x" << c.height << " in " << box.width << "x" << box.height;
    }
}

class ThumbnailTest : public PromptTest {
protected:
    QString imageFolder() const { return path(QStringLiteral("ImagenesWeb/")); }
    QString thumb(int size, const QString& base) const {
        return imageFolder() + QLatin1String(ThumbnailSizes[size].folder) + u'/' + base + QStringLiteral(".bmp");
    }
};

TEST_F(ThumbnailTest, CopiesTheSourceAndMakesFiveBmpThumbnails) {
    // A PNG under a .jpg name: read by what it holds, copied byte for byte.
    const QByteArray png = pngOf(100, 50);
    writeFile(path(QStringLiteral("fotos/1001.jpg")), png);
    // The folder given relative: it lies under the program folder, whatever the working folder is.
    QString folder = QStringLiteral("ImagenesWeb");
    QString destination;
    ASSERT_TRUE(
        GenerarMiniaturas(folder, path(QStringLiteral("fotos/1001.jpg")), QStringLiteral(" 1001 "), destination));
    EXPECT_EQ(folder, QStringLiteral("ImagenesWeb/"));
    EXPECT_EQ(destination, QStringLiteral("ImagenesWeb/1001.jpg"));
    EXPECT_EQ(readBytes(imageFolder() + QStringLiteral("1001.jpg")), png);

    const QSize expected[] = {{20, 10}, {60, 30}, {100, 50}, {100, 50}, {100, 50}};
    for (int i = 0; i < 5; ++i) {
        // The base name is kept as given for the thumbnails.
        const QString file = thumb(i, QStringLiteral(" 1001 "));
        EXPECT_EQ(sizeOf(file), expected[i]) << file.toStdString();
        EXPECT_EQ(bmpBits(file), 24) << file.toStdString();
        const QImage t(file);
        EXPECT_EQ(qRed(t.pixel(0, 0)), 255) << "left half stays red";
        EXPECT_EQ(qBlue(t.pixel(t.width() - 1, 0)), 255) << "right half stays blue";
    }
    EXPECT_TRUE(QDir(imageFolder()).entryList({QStringLiteral(".*XXXXXX*")}, QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(prompts().records().empty());
}

// The folder of the articles' pictures as the settings give it (RutaImagenes, Windows separators perhaps) and a picture
// named relative to the program folder: both lie under the program folder, taken as it is named.
TEST_F(ThumbnailTest, TheFolderOfTheSettingsLiesUnderTheProgramFolderAsItIsNamed) {
    const struct Case {
        const char* home; ///< the program folder, in the test's folder
        QString folder;
        QString made; ///< where the copy and the thumbnails go, under the program folder
    } cases[] = {
        {"programa", QStringLiteral("ImagenesERP"), QStringLiteral("ImagenesERP/")},
        {"e\\x\\%y", QStringLiteral("ImagenesERP"), QStringLiteral("ImagenesERP/")},
        {"e\\x\\%y", QStringLiteral("Imagenes\\ERP"), QStringLiteral("Imagenes/ERP/")},
    };
    const QByteArray png = pngOf(100, 50);
    for (const Case& c : cases) {
        const QString home = path(QString::fromUtf8(c.home)) + u'/';
        const EnvGuard programFolder("EM_TAVELIN_HOME", QFile::encodeName(home));
        writeFile(home + QStringLiteral("fotos/1001.jpg"), png);
        ASSERT_TRUE(QDir(home).mkpath(c.made));
        QString folder = c.folder;
        QString destination;
        EXPECT_TRUE(GenerarMiniaturas(folder, QStringLiteral("fotos\\1001.jpg"), QStringLiteral("1001"), destination))
            << c.home << " " << c.folder.toStdString();
        EXPECT_EQ(readBytes(home + c.made + QStringLiteral("1001.jpg")), png) << c.home;
        for (const ThumbnailSize& size : ThumbnailSizes)
            EXPECT_EQ(bmpBits(home + c.made + QLatin1String(size.folder) + QStringLiteral("/1001.bmp")), 24)
                << c.home << " " << size.folder;
    }
    EXPECT_TRUE(readAll(path(QString::fromLatin1(errorlog::FileName))).isEmpty());
}

TEST_F(ThumbnailTest, ASourceThatIsTheCopyUnderAnotherSpellingIsNeverEmptied) {
    const QByteArray png = pngOf(80, 40);
    writeFile(imageFolder() + QStringLiteral("A7.jpg"), png);
    ASSERT_TRUE(QFile::link(imageFolder(), path(QStringLiteral("enlace"))));
    const QString spellings[] = {
        imageFolder() + QStringLiteral("./A7.jpg"),
        path(QStringLiteral("enlace/A7.jpg")),
        path(QStringLiteral("ImagenesWeb//A7.jpg")),
    };
    for (const QString& source : spellings) {
        QString folder = imageFolder();
        QString destination;
        EXPECT_TRUE(GenerarMiniaturas(folder, source, QStringLiteral("A7"), destination)) << source.toStdString();
        EXPECT_EQ(readBytes(imageFolder() + QStringLiteral("A7.jpg")), png) << source.toStdString();
        EXPECT_EQ(sizeOf(thumb(3, QStringLiteral("A7"))), QSize(80, 40));
    }
}

TEST_F(ThumbnailTest, AnUnreadableSourceShowsTheMessageAndMakesNothing) {
    prompts().answer(mb::Ok);
    QString folder = imageFolder();
    QString destination;
    const QString source = path(QStringLiteral("no-existe.jpg"));
    EXPECT_FALSE(GenerarMiniaturas(folder, source, QStringLiteral("X1"), destination));
    ASSERT_EQ(prompts().records().size(), 1u);
    EXPECT_EQ(prompts().records()[0].text, QStringLiteral("No se pudo cargar la imagen ") + source +
                                               QStringLiteral("\r\nen ") + imageFolder() + QStringLiteral("X1.jpg"));
    EXPECT_FALSE(QFileInfo::exists(thumb(0, QStringLiteral("X1"))));
}

TEST_F(ThumbnailTest, WhatCannotBeMadeOrWrittenGivesFalseAndALogLine) {
    // Bytes that hold no picture: no thumbnail at all, no message.
    writeFile(path(QStringLiteral("roto.jpg")), "esto no es una imagen");
    QString folder = imageFolder();
    QString destination;
    EXPECT_FALSE(GenerarMiniaturas(folder, path(QStringLiteral("roto.jpg")), QStringLiteral("R"), destination));
    EXPECT_FALSE(QFileInfo::exists(thumb(0, QStringLiteral("R"))));

    // A thumbnail folder that is a file: that size fails, the others are made, and the log says so.
    writeFile(path(QStringLiteral("otra/thumbs2")), "un archivo");
    writeFile(path(QStringLiteral("bien.png")), pngOf(40, 40));
    folder = path(QStringLiteral("otra"));
    EXPECT_FALSE(GenerarMiniaturas(folder, path(QStringLiteral("bien.png")), QStringLiteral("B"), destination));
    EXPECT_EQ(sizeOf(path(QStringLiteral("otra/thumbs3/B.bmp"))), QSize(40, 40));
    EXPECT_TRUE(readAll(path(QString::fromLatin1(errorlog::FileName))).contains(QStringLiteral("otra/thumbs2")));

    // A base name that would reach outside the thumbnail folders is refused before anything is written.
    folder = imageFolder();
    EXPECT_FALSE(GenerarMiniaturas(folder, path(QStringLiteral("bien.png")), QStringLiteral("../fuera"), destination));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("ImagenesWeb/fuera.bmp"))));
    EXPECT_TRUE(prompts().records().empty());
}
