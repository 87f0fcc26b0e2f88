#pragma once

#include "platform/util/Seam.h"

class QString;

/// What the reconnect loop needs of its small window: two requests the operator can make, a
/// message, a progress value and the retry button's state. The database class drives it; the real
/// window (frmReconectar) lives in the ui library, and a run without widgets gets a silent one.
class ReconnectWindow {
public:
    virtual ~ReconnectWindow() = default;
    virtual bool closeRequested() const = 0; ///< the operator pressed "Cerrar Sistema"
    virtual void setCloseRequested(bool on) = 0;
    virtual bool retryRequested() const = 0; ///< the operator pressed "Reintentar"
    virtual void setRetryRequested(bool on) = 0;
    virtual void setMessage(const QString& text) = 0;
    virtual void setProgress(int percent) = 0;
    virtual void setRetryEnabled(bool on) = 0;
    /// Refresh, show without blocking, refresh again.
    virtual void showWindow() = 0;
    /// Hide and release the window.
    virtual void unloadWindow() = 0;

    /// The process-wide window, made on first use by the factory the ui library installs; without one, a
    /// window that shows nothing and never asks anything.
    static ReconnectWindow& instance() { return seam().get(); }
    static Seam<ReconnectWindow>& seam();
};
