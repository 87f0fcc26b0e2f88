#include "BusyBannerWindow.h"

#include <QString>

namespace {
class SilentBusyBannerWindow : public BusyBannerWindow {
public:
    void setTitulo(const QString&) override {}
    void setLinea(int, const QString&) override {}
    void setCancelarVisible(bool) override {}
    bool cancelarPedido() const override { return false; }
    void iniciarAnimacion() override {}
    void detenerAnimacion() override {}
    void mostrar() override {}
    void refrescar() override {}
    void setSiempreVisible(bool) override {}
    void descargar() override {}
};

std::function<std::unique_ptr<BusyBannerWindow>()>& factory() {
    static std::function<std::unique_ptr<BusyBannerWindow>()> f;
    return f;
}
} // namespace

std::unique_ptr<BusyBannerWindow> BusyBannerWindow::create() {
    if (factory())
        if (auto w = factory()())
            return w;
    return std::make_unique<SilentBusyBannerWindow>();
}

void BusyBannerWindow::setFactory(std::function<std::unique_ptr<BusyBannerWindow>()> f) {
    factory() = std::move(f);
}
