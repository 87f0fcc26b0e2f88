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
    void setTitulo(const QString& text) override;
    void setInfo(const QString& text) override;
    void setProgreso(const QString& text) override;
    void setRango(int minimum, int maximum) override;
    void setValor(int value) override;
    void mostrarNotificacion(long cerrar, int opacidad, int paso, int ancho, int alto) override;
};
