#pragma once

#include "platform/util/Seam.h"

class QString;

/// The progress window (FrmMsg) as the transfer code uses it: two text lines, an overall progress bar
/// (0 to 100) and the window's show, hide and repaint. The real window lives in the ui library; a run
/// without widgets gets a silent one.
class ProgressWindow {
public:
    virtual ~ProgressWindow() = default;
    virtual void setLine1(const QString& text) = 0; ///< lbllinea1: the step
    virtual void setFile(const QString& text) = 0;  ///< lblArchivo: the current file, or a server's reply
    virtual void setTotal(int value) = 0;           ///< pbTotal
    virtual void showWindow() = 0;                  ///< shown without blocking
    virtual void hideWindow() = 0;
    virtual void refreshWindow() = 0; ///< repainted at once (loading it, not showing it, when needed)

    /// The process-wide window, made on first use by the factory the ui library installs; without one, a
    /// silent window.
    static ProgressWindow& instance() { return seam().get(); }
    static Seam<ProgressWindow>& seam();
};
