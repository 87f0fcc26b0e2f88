#include "StartupMode.h"

DisplayEnvironment DisplayEnvironment::current() {
    DisplayEnvironment d;
    d.hasDisplay = !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    d.qtPlatform = qgetenv("QT_QPA_PLATFORM");
    return d;
}

StartupMode chooseStartupMode(const QString& commandLine, const DisplayEnvironment& display) {
    StartupMode mode;
    mode.runMode = commandLine.contains(QStringLiteral("|AUTOMATICO"), Qt::CaseInsensitive) ? RunMode::Unattended
                                                                                            : RunMode::Interactive;
    if (!display.qtPlatform.isEmpty() || display.hasDisplay)
        return mode; // a platform named by the environment, or a screen: Qt's own choice
    if (mode.runMode == RunMode::Unattended)
        mode.qtPlatform = "offscreen";
    else
        mode.refusal = QStringLiteral("no hay pantalla (DISPLAY y WAYLAND_DISPLAY vacías) para una ejecución "
                                      "interactiva; una ejecución programada lleva |AUTOMATICO.");
    return mode;
}
