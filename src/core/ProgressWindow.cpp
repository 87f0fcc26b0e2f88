/*
 * Gives ProgressWindow's seam its fallback factory: a window whose every call does nothing, used
 * while the ui library has installed no factory of its own.
 */
#include "ProgressWindow.h"

#include <QString>

namespace {
class SilentProgressWindow : public ProgressWindow {
public:
    void setLine1(const QString&) override {}
    void setFile(const QString&) override {}
    void setTotal(int) override {}
    void showWindow() override {}
    void hideWindow() override {}
    void refreshWindow() override {}
};
} // namespace

Seam<ProgressWindow>& ProgressWindow::seam() {
    static Seam<ProgressWindow> seam([] { return std::make_unique<SilentProgressWindow>(); });
    return seam;
}
