#pragma once

#include "platform/util/Seam.h"

class QString;

/// What the busy banner needs of its window (Lbf_CtrlDisplay): three text lines, a caption, a cancel
/// button, an animation and the window's own show, hide and stacking. The button raises the request to stop
/// (WorkGuard::requestStop, the one carrier of a cancel); its caption "Abortado" only shows that request.
/// Dll_Display drives it; the real window lives in the ui library, and a run without widgets gets a silent
/// one.
class BusyBannerWindow {
public:
    virtual ~BusyBannerWindow() = default;
    virtual void setTitle(const QString& titulo) = 0;         ///< the window's caption
    virtual void setLine(int index, const QString& text) = 0; ///< LblCtrol(index), 0 to 2
    virtual void setCancelVisible(bool visible) = 0;          ///< CmdDisplayCancelar shown or hidden
    /// The cancel button's caption reads "Abortado": a stop was asked for (by the button or otherwise).
    virtual void showStopRequested() = 0;
    virtual void startAnimation() = 0; ///< Timer1 on, every 100 ms
    virtual void stopAnimation() = 0;
    virtual void showWindow() = 0; ///< shown without blocking
    /// Hidden, still loaded. A window that cannot say whether it is shown is never hidden this way.
    virtual void hideWindow() {}
    virtual bool windowShown() const { return false; } ///< on screen (shown and not hidden since)
    virtual void refreshWindow() = 0;                  ///< repainted at once
    /// Shown on the screen and painted since (or not shown: nothing to draw). A window the system has not
    /// put on the screen yet cannot paint: until then the banner is a blank area.
    virtual bool drawn() const { return true; }
    virtual void setAlwaysOnTop(bool on) = 0; ///< among the topmost windows or not
    /// Hides and unloads the window. Safe under a running loop: the window goes once the events that
    /// are running have ended.
    virtual void unloadWindow() = 0;

    /// A new window (loaded: its load step has run) through the factory the ui library installs, or a silent
    /// one.
    static std::unique_ptr<BusyBannerWindow> create() { return seam().make(); }
    static Seam<BusyBannerWindow>& seam();
};
