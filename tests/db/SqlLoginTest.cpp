// The SQL login of the ERP database comes from the settings file.
#include "TestSupport.h"

#include "db/SqlLogin.h"
#include "platform/util/ProgramSettings.h"

class SqlLoginTest : public PromptTest {};

TEST_F(SqlLoginTest, DefaultsToTheDatabaseNameAndFollowsTheSettings) {
    EXPECT_EQ(SqlLogin::user(QStringLiteral("DEMO")), QStringLiteral("DEMO"));
    EXPECT_EQ(SqlLogin::password(QStringLiteral("DEMO")), QStringLiteral("DEMO"));
    ASSERT_TRUE(
        ProgramSettings::instance().setValue(QString::fromLatin1(SqlLogin::UserKey), QStringLiteral("erp_app")));
    ASSERT_TRUE(
        ProgramSettings::instance().setValue(QString::fromLatin1(SqlLogin::PasswordKey), QStringLiteral("s3 cr;t")));
    EXPECT_EQ(SqlLogin::user(QStringLiteral("DEMO")), QStringLiteral("erp_app"));
    EXPECT_EQ(SqlLogin::password(QStringLiteral("DEMO")), QStringLiteral("s3 cr;t"));
}
