#include "FtpWindow.h"

#include "core/SharedInstance.h"

namespace {
class SilentFtpWindow : public FtpWindow {
public:
    void mostrar() override {}
    void cerrar() override {}
};
using Shared = SharedInstance<FtpWindow, SilentFtpWindow>;
} // namespace

FtpWindow& FtpWindow::instance() {
    return Shared::instance();
}

void FtpWindow::setFactory(std::function<std::unique_ptr<FtpWindow>()> f) {
    Shared::setFactory(std::move(f));
}
