#include "ProgressWindow.h"

#include "SharedInstance.h"

#include <QString>

namespace {
class SilentProgressWindow : public ProgressWindow {
public:
    void setLinea1(const QString&) override {}
    void setArchivo(const QString&) override {}
    void setTotal(int) override {}
    void mostrar() override {}
    void ocultar() override {}
    void refrescar() override {}
};
using Shared = SharedInstance<ProgressWindow, SilentProgressWindow>;
} // namespace

ProgressWindow& ProgressWindow::instance() {
    return Shared::instance();
}

void ProgressWindow::setFactory(std::function<std::unique_ptr<ProgressWindow>()> f) {
    Shared::setFactory(std::move(f));
}
