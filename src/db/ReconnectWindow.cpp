#include "ReconnectWindow.h"

#include <QString>

namespace {
class SilentReconnectWindow : public ReconnectWindow {
public:
    bool cancelar() const override { return m_cancelar; }
    void setCancelar(bool on) override { m_cancelar = on; }
    bool reintentar() const override { return m_reintentar; }
    void setReintentar(bool on) override { m_reintentar = on; }
    void setMensaje(const QString&) override {}
    void setProgreso(int) override {}
    void setReintentarHabilitado(bool) override {}
    void mostrar() override {}
    void descargar() override {}

private:
    bool m_cancelar = false;
    bool m_reintentar = false;
};
} // namespace

Seam<ReconnectWindow>& ReconnectWindow::seam() {
    static Seam<ReconnectWindow> seam([] { return std::make_unique<SilentReconnectWindow>(); });
    return seam;
}
