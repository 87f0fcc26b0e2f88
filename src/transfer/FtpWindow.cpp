/*
 * Installs a silent window, whose show and close do nothing, as the seam's default factory.
 */
#include "FtpWindow.h"

namespace {
class SilentFtpWindow : public FtpWindow {
public:
    void showWindow() override {}
    void closeWindow() override {}
};
} // namespace

Seam<FtpWindow>& FtpWindow::seam() {
    static Seam<FtpWindow> seam([] { return std::make_unique<SilentFtpWindow>(); });
    return seam;
}
