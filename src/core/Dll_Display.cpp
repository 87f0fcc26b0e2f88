#include "Dll_Display.h"

#include "BusyBannerWindow.h"
#include "platform/util/WorkGuard.h"

Dll_Display::Dll_Display() = default;
Dll_Display::~Dll_Display() = default;

BusyBannerWindow& Dll_Display::ventana() {
    if (!m_ventana)
        m_ventana = BusyBannerWindow::create();
    return *m_ventana;
}

void Dll_Display::CartelInicio(const QString& Titulo, bool PermiteCancelar) {
    BusyBannerWindow& v = ventana();
    v.iniciarAnimacion();
    v.setTitulo(Titulo);
    v.setCancelarVisible(PermiteCancelar);
    v.mostrar();
}

void Dll_Display::CartelMostrar(bool& Cancelado, const std::optional<Variant>& Linea1,
                                const std::optional<Variant>& Linea2, const std::optional<Variant>& Linea3) {
    const std::optional<Variant>* lineas[] = {&Linea1, &Linea2, &Linea3};
    for (int i = 0; i < 3; ++i)
        if (*lineas[i])
            ventana().setLinea(i, TextoSinNulo(**lineas[i]));
    ventana().refrescar();
    Cancelado = ventana().cancelarPedido();
    // Events that run here may close the banner (CartelCerrar from another handler): the window then goes
    // once they have ended, and this call no longer touches it.
    WorkGuard::processEvents();
}

void Dll_Display::CartelCerrar() {
    if (!m_ventana) // no banner is loaded: there is nothing to close
        return;
    m_ventana->detenerAnimacion();
    m_ventana->descargar();
    m_ventana.reset();
}

void Dll_Display::setSiempre_Visible(bool vNewValue) {
    ventana().setSiempreVisible(vNewValue);
}

QString Dll_Display::TextoSinNulo(const Variant& valor) {
    return valor.isMissing() ? QString() : valor.toString();
}

Dll_Display& gDisplay() {
    static Dll_Display display;
    return display;
}
