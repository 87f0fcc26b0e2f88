/*
 * Supplies the fallback notification window for runs without widgets: every setter and
 * showNotification discard what they are given, so transfer code can drive the window the same way
 * whether or not one is on screen.
 */
#include "NotificationWindow.h"

#include "platform/util/ProgressThrottle.h"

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
    // Nobody sees it: a job need not stop to show it every file.
    std::chrono::milliseconds showingInterval() const override { return ProgressThrottle::DefaultInterval; }
};
} // namespace

Seam<NotificationWindow>& NotificationWindow::seam() {
    // Built once, on the first call; its factory makes the silent window.
    static Seam<NotificationWindow> seam([] { return std::make_unique<SilentNotificationWindow>(); });
    return seam;
}
