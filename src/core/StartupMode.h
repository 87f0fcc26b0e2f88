#pragma once

#include "platform/util/RunMode.h"

#include <QByteArray>
#include <QString>

/// What the start reads of the screen it has, before the application object exists.
struct DisplayEnvironment {
    bool hasDisplay = false; ///< DISPLAY or WAYLAND_DISPLAY names a screen
    QByteArray qtPlatform;   ///< QT_QPA_PLATFORM as the environment sets it; empty when it does not
    /// Not empty when the X display that DISPLAY names, which the run would use, cannot be opened: why. Qt
    /// aborts the whole process on such a display, so the start looks first.
    QString unreachable;
    /// The environment of this process (an X display the run would use is tried once).
    static DisplayEnvironment current();
};

/// Opens and closes a connection to the X display `name` (as DISPLAY spells it). Empty when it opens; else
/// why it does not (no server there, a name that is not one, a screen the server does not have).
QString x11DisplayProblem(const QByteArray& name);

/// How a run starts: with a person or unattended, on which Qt platform, or not at all.
struct StartupMode {
    RunMode runMode = RunMode::Interactive;
    /// The Qt platform to ask for before the application object is made ("offscreen"); empty: Qt's own choice.
    QByteArray qtPlatform;
    /// Not empty when the run cannot start: the reason, for the error log and standard error.
    QString refusal;
};

/// Decides how a run starts. A command line that holds "|AUTOMATICO" is unattended (a scheduled run); with no
/// screen, or one that cannot be opened, it runs on Qt's offscreen platform and never waits for one. An
/// interactive start without a screen it can open ends at once with the reason instead of waiting for a dialog
/// nobody can see. A platform the environment names is used as it is. (The suite's whole command line is read
/// later, by start-up.)
StartupMode chooseStartupMode(const QString& commandLine, const DisplayEnvironment& display);
