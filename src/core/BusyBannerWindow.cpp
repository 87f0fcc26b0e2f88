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
} // namespace

Seam<BusyBannerWindow>& BusyBannerWindow::seam() {
    static Seam<BusyBannerWindow> seam([] { return std::make_unique<SilentBusyBannerWindow>(); });
    return seam;
}
