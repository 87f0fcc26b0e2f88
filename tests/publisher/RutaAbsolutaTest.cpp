#include "publisher/RutaAbsoluta.h"
#include "TestSupport.h"
#include "publisher/Rt_ImgThumbs.h"
#include "publisher/VRLImgWeb.h"

#include <QDir>
#include <QFile>

namespace {

class RutaAbsolutaTest : public PromptTest {};

TEST_F(RutaAbsolutaTest, RelativePathsGoUnderTheProgramFolder) {
    // The program folder's name is taken as it is, a "\" in it too; only the path given is read with Windows
    // separators.
    for (const QString& programFolder : {folder(), path(QStringLiteral("e\\x\\%y"))}) {
        const EnvGuard programHome("EM_TAVELIN_HOME", QFile::encodeName(programFolder));
        ASSERT_TRUE(QDir(programFolder).mkpath(QStringLiteral("shop.web")));
        const QString home = programFolder + u'/';
        const std::pair<QString, QString> cases[] = {
            {QStringLiteral("Imagenes\\ImagenesWeb"), home + QStringLiteral("Imagenes/ImagenesWeb/")},
            {QStringLiteral("Imagenes/ImagenesWeb/"), home + QStringLiteral("Imagenes/ImagenesWeb/")},
            {QStringLiteral("thumbs3\\logo.bmp"), home + QStringLiteral("thumbs3/logo.bmp")},
            {QStringLiteral("/srv/img/logo.bmp"), QStringLiteral("/srv/img/logo.bmp")},
            {QStringLiteral("/srv/img"), QStringLiteral("/srv/img/")},
            {QStringLiteral("/srv/img.web/"), QStringLiteral("/srv/img.web/")},
            {QStringLiteral("\\srv\\img\\web"), QStringLiteral("/srv/img/web/")},
            // A folder's name may hold a dot: an existing folder stays a folder.
            {QStringLiteral("shop.web"), home + QStringLiteral("shop.web/")},
            {QStringLiteral(".hidden"), home + QStringLiteral(".hidden/")},
            {QStringLiteral("ab"), QString()},
            {QString(), QString()},
        };
        for (const auto& [path, full] : cases)
            EXPECT_EQ(RutaAbsoluta(path), full) << programFolder.toStdString() << " " << path.toStdString();
    }
}

// The image folders the settings give (SHOPCART_CARPETAIMG, RutaImagenes) are read with Windows separators and lie
// under the program folder; the program folder, and a full path built on it, are taken as they are.
TEST_F(RutaAbsolutaTest, ImageFoldersLieUnderTheProgramFolderAsItIsNamed) {
    using Resolve = QString (*)(const QString&);
    struct Case {
        const char* what;
        Resolve resolve;
        QString given;    ///< "<home>/" stands for the program folder
        QString expected; ///< likewise
    } cases[] = {
        {"absoluteFolder", absoluteFolder, QString(), QStringLiteral("<home>/")},
        {"absoluteFolder", absoluteFolder, QStringLiteral("ImagenesWeb"), QStringLiteral("<home>/ImagenesWeb/")},
        {"absoluteFolder", absoluteFolder, QStringLiteral(" Imagenes\\ERP "), QStringLiteral("<home>/Imagenes/ERP/")},
        {"absoluteFolder", absoluteFolder, QStringLiteral("<home>/ImagenesWeb/thumbs3"),
         QStringLiteral("<home>/ImagenesWeb/thumbs3/")},
        {"absoluteFolder", absoluteFolder, QStringLiteral("/srv/img//"), QStringLiteral("/srv/img/")},
        {"carpetaImagenesWeb", carpetaImagenesWeb, QStringLiteral("ImagenesWeb"),
         QStringLiteral("<home>/ImagenesWeb/")},
        {"carpetaImagenesWeb", carpetaImagenesWeb, QStringLiteral("C:\\Fotos\\Web"),
         QStringLiteral("<home>/C:/Fotos/Web/")},
        {"carpetaImagenesWeb", carpetaImagenesWeb, QStringLiteral("/srv\\img"), QStringLiteral("/srv/img/")},
        {"carpetaImagenesWeb", carpetaImagenesWeb, QStringLiteral("\\srv\\img\\"), QStringLiteral("/srv/img/")},
        {"webThumbnailsFolder", webThumbnailsFolder, QStringLiteral("Imagenes\\Web"),
         QStringLiteral("<home>/Imagenes/Web/thumbs3")},
    };
    for (const QString& programFolder : {folder(), path(QStringLiteral("e\\x\\%y"))}) {
        const EnvGuard programHome("EM_TAVELIN_HOME", QFile::encodeName(programFolder));
        for (const Case& c : cases) {
            const QString given = QString(c.given).replace(QStringLiteral("<home>"), programFolder);
            EXPECT_EQ(c.resolve(given), QString(c.expected).replace(QStringLiteral("<home>"), programFolder))
                << c.what << "(" << given.toStdString() << ")";
        }
    }
}

} // namespace
