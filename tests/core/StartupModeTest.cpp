#include "core/StartupMode.h"

#include <gtest/gtest.h>

TEST(StartupMode, TheFlagAndTheScreenDecideHowARunStarts) {
    const struct Case {
        const char* name;
        const char* commandLine;
        bool hasDisplay;
        const char* platformSet;
        RunMode runMode;
        const char* platform;
        bool refused;
    } cases[] = {
        {"interactive with a screen", "@server=s;@dbname=D", true, "", RunMode::Interactive, "", false},
        {"unattended with a screen", "@ParametroAdicional=12|AUTOMATICO", true, "", RunMode::Unattended, "", false},
        {"unattended without a screen", "@ParametroAdicional=12|AUTOMATICO", false, "", RunMode::Unattended,
         "offscreen", false},
        {"the flag in any case", "@ParametroAdicional=12|automatico", false, "", RunMode::Unattended, "offscreen",
         false},
        {"interactive without a screen ends", "@server=s;@dbname=D", false, "", RunMode::Interactive, "", true},
        {"a platform the environment names", "@server=s", false, "offscreen", RunMode::Interactive, "", false},
        {"unattended on a named platform", "|AUTOMATICO", false, "xcb", RunMode::Unattended, "", false},
        {"no command line at all", "", true, "", RunMode::Interactive, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayEnvironment display;
        display.hasDisplay = c.hasDisplay;
        display.qtPlatform = c.platformSet;
        const StartupMode mode = chooseStartupMode(QString::fromUtf8(c.commandLine), display);
        EXPECT_EQ(mode.runMode, c.runMode);
        EXPECT_EQ(mode.qtPlatform, QByteArray(c.platform));
        EXPECT_EQ(!mode.refusal.isEmpty(), c.refused) << mode.refusal.toStdString();
    }
}
