#include "NotificationWindow.h"

#include "SharedInstance.h"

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
using Shared = SharedInstance<NotificationWindow, SilentNotificationWindow>;
} // namespace

NotificationWindow& NotificationWindow::instance() {
    return Shared::instance();
}

void NotificationWindow::setFactory(std::function<std::unique_ptr<NotificationWindow>()> f) {
    Shared::setFactory(std::move(f));
}
