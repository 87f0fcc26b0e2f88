/*
 * Looks at the screen before Qt starts. current() reads DISPLAY, WAYLAND_DISPLAY and
 * QT_QPA_PLATFORM and tries the X display once through xcb. chooseStartupMode turns that, together
 * with the command line, into a run mode, an optional platform override and an optional refusal.
 * Probing through xcb first lets a display that cannot be opened be reported, instead of the
 * process ending inside Qt.
 */
#include "StartupMode.h"

#include <xcb/xcb.h>

#include <memory>

namespace {
struct XcbDisconnect {
    // With this deleter the unique_ptr disconnects on every return path, errored connections
    // included.
    void operator()(xcb_connection_t* c) const noexcept { xcb_disconnect(c); }
};
using XcbConnection = std::unique_ptr<xcb_connection_t, XcbDisconnect>;
} // namespace

QString x11DisplayProblem(const QByteArray& name) {
    int screen = 0;
    // xcb_connect always returns a connection object, an errored one when the display cannot be opened.
    const XcbConnection c(xcb_connect(name.constData(), &screen));
    switch (xcb_connection_has_error(c.get())) {
    case 0:
        return QString();
    case XCB_CONN_CLOSED_PARSE_ERR:
        return QStringLiteral("no es un nombre de pantalla");
    case XCB_CONN_CLOSED_INVALID_SCREEN:
        return QStringLiteral("el servidor X no tiene esa pantalla");
    default:
        return QStringLiteral("ningun servidor X la atiende o no acepta la conexion");
    }
}

DisplayEnvironment DisplayEnvironment::current() {
    DisplayEnvironment d;
    const QByteArray x11 = qgetenv("DISPLAY");
    d.hasDisplay = !x11.isEmpty() || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    d.qtPlatform = qgetenv("QT_QPA_PLATFORM");
    // Qt's X platform aborts the process when the display cannot be opened; a Wayland session is Qt's to find.
    const bool usesX11 = d.qtPlatform.isEmpty() || d.qtPlatform == "xcb";
    // The probe runs only for X: the platform is unset or "xcb", DISPLAY is set, and
    // WAYLAND_DISPLAY is empty. Naming "wayland" or "offscreen" skips it.
    if (usesX11 && !x11.isEmpty() && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        if (const QString problem = x11DisplayProblem(x11); !problem.isEmpty())
            d.unreachable = QStringLiteral("no se puede abrir la pantalla \"%1\" de DISPLAY: %2")
                                .arg(QString::fromLocal8Bit(x11), problem);
    }
    return d;
}

StartupMode chooseStartupMode(const QString& commandLine, const DisplayEnvironment& display) {
    StartupMode mode;
    mode.runMode = commandLine.contains(QStringLiteral("|AUTOMATICO"), Qt::CaseInsensitive) ? RunMode::Unattended
                                                                                            : RunMode::Interactive;
    if (display.unreachable.isEmpty() && (!display.qtPlatform.isEmpty() || display.hasDisplay))
        return mode; // a platform named by the environment, or a screen: Qt's own choice
    // Examples: a reachable DISPLAY ":0" returns above with Qt's own choice. When "xcb" is named
    // but the display is unreachable, the code still falls through, so an |AUTOMATICO run gets
    // "offscreen" and an interactive one gets the refusal.
    if (mode.runMode == RunMode::Unattended)
        mode.qtPlatform = "offscreen";
    else if (!display.unreachable.isEmpty())
        mode.refusal = display.unreachable +
                       QStringLiteral("; una ejecucion interactiva necesita una pantalla, una ejecucion programada "
                                      "lleva |AUTOMATICO.");
    else
        mode.refusal = QStringLiteral("no hay pantalla (DISPLAY y WAYLAND_DISPLAY vacias) para una ejecucion "
                                      "interactiva; una ejecucion programada lleva |AUTOMATICO.");
    return mode;
}
