// The SQL login of the ERP database comes from the settings file.
#include "TestSupport.h"

#include "db/SqlLogin.h"
#include "platform/util/ProgramSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

class SqlLoginTest : public PromptTest {};

// Before any setting exists, both lookups fall back to the database name passed in, here DEMO.
// Once the two keys are written through ProgramSettings, the same calls return the stored values,
// so the first answer is not kept.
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

// Each case puts something unusable at the settings path, in its own folder. Both lookups must
// then give nullopt instead of the DEMO fallback. One Critical box must name the file, the log
// must get one line for it, and writing a setting must be refused.
TEST_F(SqlLoginTest, AnUnusableSettingsFileGivesNoLoginAndSaysWhyOnce) {
    // The file may hold the real login: the database name must not stand in for it.
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
    } cases[] = {
        {"folder", [](const QString& conf) { QDir().mkpath(conf); }},
        {"binary",
         [](const QString& conf) {
             // The length is given explicitly because the bytes contain embedded zeros, and a
             // plain char pointer would be cut at the first one.
             writeFile(conf, QByteArray("\x7f"
                                        "ELF\x02\x01\x01\0\0\0[x]\n",
                                        14));
         }},
        {"not settings", [](const QString& conf) { writeFile(conf, "\x89PNG\r\n\x1a\nIHDR\n"); }},
        {"unreadable",
         [](const QString& conf) {
             writeFile(conf, "[EM_Tavelin]\nErpSqlUsuario=\"erp_app\"\n");
             // With an empty permission set, only the superuser can open the file, which is why
             // this case is skipped below for uid 0.
             QFile::setPermissions(conf, QFileDevice::Permissions());
         }},
    };
    for (const Case& c : cases) {
        if (std::string(c.name) == "unreadable" && geteuid() == 0)
            continue; // the superuser reads any file
        // The folder is named after the case, so every case has a distinct file path and its own
        // one-time message.
        const QString conf = path(QStringLiteral("%1/EM_Tavelin.conf").arg(QString::fromLatin1(c.name)));
        EnvGuard home("EM_TAVELIN_HOME", QFile::encodeName(QFileInfo(conf).path()));
        c.make(conf);
        // Queues the Ok answer for the single box this file should raise.
        prompts().answer(mb::Ok);
        EXPECT_EQ(SqlLogin::user(QStringLiteral("DEMO")), std::nullopt) << c.name;
        EXPECT_EQ(SqlLogin::password(QStringLiteral("DEMO")), std::nullopt) << c.name;
        ASSERT_FALSE(prompts().records().empty()) << c.name;
        const PromptRecord& box = prompts().records().back();
        EXPECT_EQ(box.style, mb::Critical) << c.name;
        EXPECT_TRUE(box.text.contains(conf)) << c.name << ": " << box.text.toStdString();
        // The line says how the box was answered, as the program's other lines do.
        const QStringList lines = readAll(path(QStringLiteral("KXERR.LOG"))).split(QStringLiteral("\r\n")).filter(conf);
        ASSERT_EQ(lines.size(), 1) << c.name;
        EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" Respondio : Aceptar")))
            << c.name << ": " << lines[0].toStdString();
        // Writing must fail as well, so the unusable file is never overwritten.
        EXPECT_FALSE(ProgramSettings::instance().setValue(QString::fromLatin1(SqlLogin::UserKey), QStringLiteral("x")))
            << c.name;
    }
    // Every queued Ok was used up, so each file raised its box exactly once.
    EXPECT_EQ(prompts().pending(), 0u); // one box per file, however often it is asked
}
