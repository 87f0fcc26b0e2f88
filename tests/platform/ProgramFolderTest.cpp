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

} // namespace
