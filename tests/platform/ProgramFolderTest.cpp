#include "TestSupport.h"

#include "platform/util/ProgramFolder.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Paths built on the program folder are handed to routines that resolve them on their own (file copies, the
// FTP job's local folder): a relative EM_TAVELIN_HOME must name one absolute folder for all of them.
TEST(ProgramFolder, IsAbsoluteWhateverTheHomeVariableGives) {
    const QString here = QDir::currentPath();
    struct Case {
        const char* home;
        QString expected;
    } cases[] = {
        {"/srv/tienda/", QStringLiteral("/srv/tienda")},
        {"/srv/tienda/../tavelin", QStringLiteral("/srv/tavelin")},
        {"build/demo/erp", here + QStringLiteral("/build/demo/erp")},
        {"./erp/", here + QStringLiteral("/erp")},
    };
    for (const Case& c : cases) {
        const EnvGuard home("EM_TAVELIN_HOME", c.home);
        EXPECT_EQ(paths::programFolder(), c.expected) << c.home;
        EXPECT_EQ(paths::programFolderWithSlash(), c.expected + u'/') << c.home;
    }
}

// A folder the settings give is read with Windows separators before it is joined to the program folder; the program
// folder's own name is never read so, since a "\" in it is part of the name.
TEST(ProgramFolder, ASettingsFolderIsJoinedToTheProgramFolderAsItIsNamed) {
    struct Case {
        const char* home;
        QString configured;
        QString expected;
    } cases[] = {
        {"/srv/tienda", QStringLiteral("ImagenesWeb"), QStringLiteral("/srv/tienda/ImagenesWeb")},
        {"/srv/e\\x\\%y", QStringLiteral("ImagenesWeb"), QStringLiteral("/srv/e\\x\\%y/ImagenesWeb")},
        {"/srv/e\\x\\%y", QStringLiteral("Imagenes\\Web\\"), QStringLiteral("/srv/e\\x\\%y/Imagenes/Web/")},
        {"/srv/e\\x\\%y", QStringLiteral("C:\\Fotos"), QStringLiteral("/srv/e\\x\\%y/C:/Fotos")},
        {"/srv/e\\x\\%y", QStringLiteral("/srv/img\\web"), QStringLiteral("/srv/img/web")},
        {"/srv/e\\x\\%y", QStringLiteral("\\srv\\img"), QStringLiteral("/srv/img")},
        {"/srv/e\\x\\%y", QString(), QStringLiteral("/srv/e\\x\\%y/")},
    };
    for (const Case& c : cases) {
        const EnvGuard home("EM_TAVELIN_HOME", c.home);
        EXPECT_EQ(paths::underProgramFolder(c.configured), c.expected) << c.home << " " << c.configured.toStdString();
    }
}

TEST(ProgramFolder, AFolderWithSlashKeepsEveryCharacterAndEndsInOneSlash) {
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("/srv/e\\x\\%y"), QStringLiteral("/srv/e\\x\\%y/")},
        {QStringLiteral("/srv/dir\\"), QStringLiteral("/srv/dir\\/")},
        {QStringLiteral("/srv/img///"), QStringLiteral("/srv/img/")},
        {QStringLiteral("/srv//img"), QStringLiteral("/srv//img/")},
        {QStringLiteral("/"), QStringLiteral("/")},
        {QString(), QString()},
    };
    for (const auto& [folder, expected] : cases)
        EXPECT_EQ(paths::folderWithSlash(folder), expected) << folder.toStdString();
}

} // namespace
