#pragma once

#include "platform/util/Seam.h"

class QString;

/// What the reconnect loop needs of its small window: two requests the operator can make, a
/// message, a progress value and the retry button's state. The database class drives it; the real
/// window (frmReconectar) lives in the ui library, and a run without widgets gets a silent one.
class ReconnectWindow {
public:
    virtual ~ReconnectWindow() = default;
    virtual bool cancelar() const = 0; ///< the operator pressed "Cerrar Sistema"
    virtual void setCancelar(bool on) = 0;
    virtual bool reintentar() const = 0; ///< the operator pressed "Reintentar"
    virtual void setReintentar(bool on) = 0;
    virtual void setMensaje(const QString& text) = 0;
    virtual void setProgreso(int percent) = 0;
    virtual void setReintentarHabilitado(bool on) = 0;
    /// Refresh, show without blocking, refresh again.
    virtual void mostrar() = 0;
    /// Hide and release the window.
    virtual void descargar() = 0;

    /// The process-wide window, made on first use by the factory the ui library installs; without one, a
    /// window that shows nothing and never asks anything.
    static ReconnectWindow& instance() { return seam().get(); }
    static Seam<ReconnectWindow>& seam();
};
