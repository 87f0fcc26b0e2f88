/*
 * Tests chooseStartupMode, which turns a command line and a DisplayEnvironment into a run mode, a
 * Qt platform to force and a refusal text. It also tests x11DisplayProblem, which tries to open an
 * X display. An |AUTOMATICO flag in any case makes the run unattended. An unattended run with no
 * usable display is forced offscreen. An interactive run is refused when there is no display and
 * no named platform, or when the display cannot be opened, even if X is named.
 */
#include "core/StartupMode.h"

#include <gtest/gtest.h>

TEST(StartupMode, TheFlagAndTheScreenDecideHowARunStarts) {
    const struct Case {
        const char* name;
        const char* commandLine;
        bool hasDisplay;
        const char* platformSet;
        bool unreachable; // DISPLAY names an X display that cannot be opened
        RunMode runMode;
        const char* platform;
        bool refused;
    } cases[] = {
        {"interactive with a screen", "@server=s;@dbname=D", true, "", false, RunMode::Interactive, "", false},
        {"unattended with a screen", "@ParametroAdicional=12|AUTOMATICO", true, "", false, RunMode::Unattended, "",
         false},
        {"unattended without a screen", "@ParametroAdicional=12|AUTOMATICO", false, "", false, RunMode::Unattended,
         "offscreen", false},
        {"the flag in any case", "@ParametroAdicional=12|automatico", false, "", false, RunMode::Unattended,
         "offscreen", false},
        {"interactive without a screen ends", "@server=s;@dbname=D", false, "", false, RunMode::Interactive, "", true},
        {"a platform the environment names", "@server=s", false, "offscreen", false, RunMode::Interactive, "", false},
        {"unattended on a named platform", "|AUTOMATICO", false, "xcb", false, RunMode::Unattended, "", false},
        {"no command line at all", "", true, "", false, RunMode::Interactive, "", false},
        {"interactive on a display nobody serves ends", "@server=s;@dbname=D", true, "", true, RunMode::Interactive, "",
         true},
        {"the same with X named as the platform", "@server=s", true, "xcb", true, RunMode::Interactive, "", true},
        {"unattended on a display nobody serves", "|AUTOMATICO", true, "", true, RunMode::Unattended, "offscreen",
         false},
        {"unattended with X named and not served", "|AUTOMATICO", true, "xcb", true, RunMode::Unattended, "offscreen",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayEnvironment display;
        display.hasDisplay = c.hasDisplay;
        display.qtPlatform = c.platformSet;
        // unreachable holds the problem text. When an interactive run is refused, the refusal must
        // start with that text.
        if (c.unreachable)
            display.unreachable = QStringLiteral("no se puede abrir la pantalla \":99\" de DISPLAY: sin servidor");
        const StartupMode mode = chooseStartupMode(QString::fromUtf8(c.commandLine), display);
        EXPECT_EQ(mode.runMode, c.runMode);
        // An empty expected platform means no platform is forced.
        EXPECT_EQ(mode.qtPlatform, QByteArray(c.platform));
        EXPECT_EQ(!mode.refusal.isEmpty(), c.refused) << mode.refusal.toStdString();
        if (c.unreachable && c.refused) {
            EXPECT_TRUE(mode.refusal.startsWith(display.unreachable)) << mode.refusal.toStdString();
        }
    }
}

// It must give a non-empty text both for a display no server answers and for a name that is not a
// display at all.
TEST(StartupMode, AnXDisplayIsTriedBeforeQtWouldAbortOnIt) {
    // No X server listens on a display number this high, and the name below is none at all.
    EXPECT_FALSE(x11DisplayProblem(":1999").isEmpty());
    EXPECT_FALSE(x11DisplayProblem("no es una pantalla").isEmpty());
}
