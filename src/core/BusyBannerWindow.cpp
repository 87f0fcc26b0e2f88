/*
 * Supplies the fallback busy banner: a private window class whose every method does nothing, made
 * by the factory held in the function-local Seam behind create().
 */
#include "BusyBannerWindow.h"

#include <QString>

namespace {
class SilentBusyBannerWindow : public BusyBannerWindow {
public:
    void setTitle(const QString&) override {}
    void setLine(int, const QString&) override {}
    void setCancelVisible(bool) override {}
    void showStopRequested() override {}
    void startAnimation() override {}
    void stopAnimation() override {}
    void showWindow() override {}
    void refreshWindow() override {}
    void setAlwaysOnTop(bool) override {}
    void unloadWindow() override {}
};
} // namespace

Seam<BusyBannerWindow>& BusyBannerWindow::seam() {
    static Seam<BusyBannerWindow> seam([] { return std::make_unique<SilentBusyBannerWindow>(); });
    return seam;
}
