#pragma once

#include "platform/util/Seam.h"

#include <chrono>

class QString;

/// The corner notification (FrmNotificacionRecepcioon) as the transfer code uses it: its caption, a
/// title, an information line, a progress line and a progress bar, placed and shown or closed with
/// MostrarNotificacion. The real window lives in the ui library; a run without widgets gets a silent one.
class NotificationWindow {
public:
    virtual ~NotificationWindow() = default;
    virtual void setCaption(const QString& text) = 0;    ///< the window's caption
    virtual void setTitle(const QString& text) = 0;      ///< LblTitulo, repainted
    virtual void setInfo(const QString& text) = 0;       ///< LblInfo, repainted
    virtual void setProgress(const QString& text) = 0;   ///< LblProgreso
    virtual void setRange(int minimum, int maximum) = 0; ///< pb
    virtual void setValue(int value) = 0;                ///< pb
    /// MostrarNotificacion on the window (loading it when needed): cerrar 0 shows it, else it shrinks
    /// away and is unloaded.
    virtual void showNotification(long cerrar, int opacidad, int step, int ancho, int alto) = 0;
    /// How often the window can make use of a job's progress: a window on the screen shows no more than the
    /// screen and a person can follow, so a job of many files shows one now and then; a window that keeps
    /// every state (a record) takes each one (zero).
    virtual std::chrono::milliseconds showingInterval() const { return std::chrono::milliseconds(0); }

    /// The process-wide window, made on first use by the factory the ui library installs; without one, a
    /// silent window.
    static NotificationWindow& instance() { return seam().get(); }
    static Seam<NotificationWindow>& seam();
};
