#include "NotificationWindow.h"

#include <QString>

namespace {
class SilentNotificationWindow : public NotificationWindow {
public:
    void setCaption(const QString&) override {}
    void setTitulo(const QString&) override {}
    void setInfo(const QString&) override {}
    void setProgreso(const QString&) override {}
    void setRango(int, int) override {}
    void setValor(int) override {}
    void mostrarNotificacion(long, int, int, int, int) override {}
};
} // namespace

Seam<NotificationWindow>& NotificationWindow::seam() {
    static Seam<NotificationWindow> seam([] { return std::make_unique<SilentNotificationWindow>(); });
    return seam;
}
