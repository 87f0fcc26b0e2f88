#include "Dll_Display.h"

#include "BusyBannerWindow.h"
#include "platform/util/WorkGuard.h"

#include <QElapsedTimer>
#include <QThread>

Dll_Display::Dll_Display() = default;
Dll_Display::~Dll_Display() = default;

BusyBannerWindow& Dll_Display::window() {
    if (!m_window) {
        m_window = BusyBannerWindow::create();
        ++m_windowNumber;
        m_lines = {};
    }
    return *m_window;
}

void Dll_Display::CartelInicio(const QString& Titulo, bool PermiteCancelar) {
    BusyBannerWindow& v = window();
    v.startAnimation();
    v.setTitle(Titulo);
    v.setCancelVisible(PermiteCancelar);
    v.showWindow();
}

void Dll_Display::CartelMostrar(bool& Cancelado, const std::optional<Variant>& Linea1,
                                const std::optional<Variant>& Linea2, const std::optional<Variant>& Linea3) {
    const std::optional<Variant>* lines[] = {&Linea1, &Linea2, &Linea3};
    for (int i = 0; i < 3; ++i)
        if (*lines[i]) {
            BusyBannerWindow& w = window();
            m_lines[size_t(i)] = TextoSinNulo(**lines[i]);
            w.setLine(i, m_lines[size_t(i)]);
        }
    // The request to stop is the one carrier of a cancel, whoever asked for it; the button's caption shows it.
    Cancelado = WorkGuard::stopRequested();
    if (Cancelado)
        window().showStopRequested();
    window().refreshWindow();
    // Events that run here may close the banner (CartelCerrar from another handler): the window then goes
    // once they have ended, and this call no longer touches it.
    WorkGuard::processEvents();
}

void Dll_Display::waitUntilDrawn(int limitMs) {
    if (!m_window)
        return;
    QElapsedTimer waited;
    waited.start();
    const WorkGuard::HoldInput hold;
    while (m_window && !m_window->drawn() && waited.elapsed() < limitMs) {
        WorkGuard::processEvents();
        QThread::msleep(2);
    }
}

void Dll_Display::CartelCerrar() {
    WorkGuard::clearStop();
    if (!m_window) // no banner is loaded: there is nothing to close
        return;
    m_window->stopAnimation();
    m_window->unloadWindow();
    m_window.reset();
}

std::optional<std::array<QString, 3>> Dll_Display::lines() const {
    if (!m_window)
        return std::nullopt;
    return m_lines;
}

void Dll_Display::setSiempre_Visible(bool vNewValue) {
    window().setAlwaysOnTop(vNewValue);
}

Dll_Display::Aside::Aside(Dll_Display& display) : m_display(display) {
    if (display.m_window && display.m_window->windowShown()) {
        display.m_window->hideWindow();
        m_hidden = display.m_windowNumber;
    }
}

Dll_Display::Aside::~Aside() {
    // A banner closed meanwhile stays closed; one opened meanwhile is already shown.
    if (m_hidden != 0 && m_display.m_window && m_display.m_windowNumber == m_hidden)
        m_display.m_window->showWindow();
}

QString Dll_Display::TextoSinNulo(const Variant& valor) {
    return valor.isMissing() ? QString() : valor.toString();
}

Dll_Display& gDisplay() {
    static Dll_Display display;
    return display;
}
