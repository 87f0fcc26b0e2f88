#include "NotificationWindow.h"

#include <QString>

namespace {
class SilentNotificationWindow : public NotificationWindow {
public:
    void setCaption(const QString&) override {}
    void setTitle(const QString&) override {}
    void setInfo(const QString&) override {}
    void setProgress(const QString&) override {}
    void setRange(int, int) override {}
    void setValue(int) override {}
    void showNotification(long, int, int, int, int) override {}
};
} // namespace

Seam<NotificationWindow>& NotificationWindow::seam() {
    static Seam<NotificationWindow> seam([] { return std::make_unique<SilentNotificationWindow>(); });
    return seam;
}
