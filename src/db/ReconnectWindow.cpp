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

std::function<std::unique_ptr<ReconnectWindow>()>& factory() {
    static std::function<std::unique_ptr<ReconnectWindow>()> f;
    return f;
}
std::unique_ptr<ReconnectWindow>& current() {
    static std::unique_ptr<ReconnectWindow> w;
    return w;
}
} // namespace

ReconnectWindow& ReconnectWindow::instance() {
    auto& w = current();
    if (!w)
        w = factory() ? factory()() : std::make_unique<SilentReconnectWindow>();
    return *w;
}

void ReconnectWindow::setFactory(std::function<std::unique_ptr<ReconnectWindow>()> f) {
    factory() = std::move(f);
    current().reset();
}
