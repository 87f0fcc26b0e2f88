#include "publisher/RutaAbsoluta.h"
#include "TestSupport.h"

#include <QDir>

namespace {

class RutaAbsolutaTest : public PromptTest {};

TEST_F(RutaAbsolutaTest, RelativePathsGoUnderTheProgramFolder) {
    ASSERT_TRUE(QDir(folder()).mkpath(QStringLiteral("shop.web")));
    const QString home = folder() + u'/';
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Imagenes\\ImagenesWeb"), home + QStringLiteral("Imagenes/ImagenesWeb/")},
        {QStringLiteral("Imagenes/ImagenesWeb/"), home + QStringLiteral("Imagenes/ImagenesWeb/")},
        {QStringLiteral("thumbs3\\logo.bmp"), home + QStringLiteral("thumbs3/logo.bmp")},
        {QStringLiteral("/srv/img/logo.bmp"), QStringLiteral("/srv/img/logo.bmp")},
        {QStringLiteral("/srv/img"), QStringLiteral("/srv/img/")},
        {QStringLiteral("/srv/img.web/"), QStringLiteral("/srv/img.web/")},
        // A folder's name may hold a dot: an existing folder stays a folder.
        {QStringLiteral("shop.web"), home + QStringLiteral("shop.web/")},
        {QStringLiteral(".hidden"), home + QStringLiteral(".hidden/")},
        {QStringLiteral("ab"), QString()},
        {QString(), QString()},
    };
    for (const auto& [path, full] : cases)
        EXPECT_EQ(RutaAbsoluta(path), full) << path.toStdString();
}

} // namespace
