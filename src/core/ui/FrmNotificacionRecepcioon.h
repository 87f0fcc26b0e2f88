#pragma once

#include "core/NotificationWindow.h"

#include <QWidget>

class QLabel;
class QProgressBar;

/// The corner notification of file transfers: a title, an information line, a progress line and a
/// progress bar. Placed, shown and closed with MostrarNotificacion; used through its default instance
/// (DefaultForm<FrmNotificacionRecepcioon>).
class FrmNotificacionRecepcioon : public QWidget {
    Q_OBJECT
public:
    explicit FrmNotificacionRecepcioon(QWidget* parent = nullptr);

    QLabel* LblTitulo;
    QLabel* LblInfo;
    QLabel* LblProgreso;
    QProgressBar* pb;
};

/// Adapts the default FrmNotificacionRecepcioon to the transfer code's notification.
class FrmNotificacionRecepcioonWindow : public NotificationWindow {
public:
    void setCaption(const QString& text) override;
    void setTitle(const QString& text) override;
    void setInfo(const QString& text) override;
    void setProgress(const QString& text) override;
    void setRange(int minimum, int maximum) override;
    void setValue(int value) override;
    void showNotification(long cerrar, int opacidad, int step, int ancho, int alto) override;
};
