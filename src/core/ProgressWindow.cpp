#include "ProgressWindow.h"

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
} // namespace

Seam<ProgressWindow>& ProgressWindow::seam() {
    static Seam<ProgressWindow> seam([] { return std::make_unique<SilentProgressWindow>(); });
    return seam;
}
