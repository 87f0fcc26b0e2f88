#pragma once

#include "core/ModNotificacion.h"

#include <QPointer>

class QWidget;

/// Any top-level widget as a corner notification.
class WidgetNotificationTarget : public NotificationTarget {
public:
    explicit WidgetNotificationTarget(QWidget* window);
    bool loaded() const override;
    int left() const override;
    int top() const override;
    int width() const override;
    int height() const override;
    void setWidth(int width) override;
    void setHeight(int height) override;
    void move(int left, int top) override;
    void setOpacity(int alpha) override;
    void showTopmostWithoutActivating() override;
    void unload() override;
    QRect screenGeometry() const override;
    QRect availableGeometry() const override;

private:
    QRect outer() const; ///< the window's outer rectangle in pixels, relative to its screen
    QPointer<QWidget> m_window;
};

/// MostrarNotificacion on a window.
void MostrarNotificacion(QWidget* window, long cerrar, int opacidad, int step, int ancho, int alto);
