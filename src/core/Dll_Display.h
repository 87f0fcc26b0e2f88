#pragma once

#include "platform/util/Variant.h"

#include <array>
#include <memory>
#include <optional>

class BusyBannerWindow;

/// The busy banner: a small borderless window in the middle of the screen with a title, up to three
/// lines of progress text, an animation and an optional cancel button. Long work calls CartelInicio
/// once, CartelMostrar in every pass of its loop (it lets pending events run, so the banner repaints and
/// its cancel button can be pressed) and CartelCerrar on every way out.
class Dll_Display {
public:
    Dll_Display();
    ~Dll_Display();
    Dll_Display(const Dll_Display&) = delete;
    Dll_Display& operator=(const Dll_Display&) = delete;

    /// Shows the banner without blocking, with a title and, when PermiteCancelar, the cancel button, and
    /// starts the animation. A cancel request of a banner that is still open stays pending.
    void CartelInicio(const QString& Titulo, bool PermiteCancelar);
    /// Writes each given line into its row (a line not given keeps its text, a Null one shows empty),
    /// repaints the banner (loading it, not showing it, when there is none), sets Cancelado when a stop was
    /// asked for since the banner was opened (WorkGuard::stopRequested: its cancel button, or anything else
    /// that asked) and lets pending events run once.
    void CartelMostrar(bool& Cancelado, const std::optional<Variant>& Linea1 = std::nullopt,
                       const std::optional<Variant>& Linea2 = std::nullopt,
                       const std::optional<Variant>& Linea3 = std::nullopt);
    /// Stops the animation, hides and unloads the banner and clears the request to stop: the next one starts
    /// without a cancel request. Harmless when no banner is open.
    void CartelCerrar();
    /// Lets events run (not the person's keys and clicks) until the banner shown by CartelInicio is on the
    /// screen and drawn, for at most `limitMs`: work that follows may wait without letting events run.
    void waitUntilDrawn(int limitMs = 2000);
    /// Puts the banner among the topmost windows, or takes it out; nothing else changes.
    void setSiempre_Visible(bool vNewValue);
    /// The three lines the banner shows; nothing when no banner is loaded.
    std::optional<std::array<QString, 3>> lines() const;

    /// A line's text: the empty text for Null (and Empty), the value's text otherwise.
    static QString TextoSinNulo(const Variant& valor);

    /// While it lives, a banner on screen is out of the way: hidden but still loaded, with its lines and any
    /// cancel request. It shows again when the Aside ends, unless it was closed meanwhile. For the time the
    /// program waits for the person in a dialog of its own.
    class Aside {
    public:
        explicit Aside(Dll_Display& display);
        ~Aside();
        Aside(const Aside&) = delete;
        Aside& operator=(const Aside&) = delete;

    private:
        Dll_Display& m_display;
        int m_hidden = 0; ///< the number of the banner window hidden here; 0 when none was
    };

private:
    BusyBannerWindow& window();
    std::unique_ptr<BusyBannerWindow> m_window;
    int m_windowNumber = 0;         ///< counts the banner windows made, so an Aside knows its own
    std::array<QString, 3> m_lines; ///< as written into the window's rows
};

/// The program's one busy banner, created on first use and kept until the process ends.
Dll_Display& gDisplay();
