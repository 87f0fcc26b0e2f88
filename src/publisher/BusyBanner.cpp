/*
 * Connects the BusyBanner interface to the program's display banner (gDisplay) and adds the shared
 * cancel and restore behaviour. DisplayBanner forwards every call to gDisplay, and the seam
 * creates it on first use. BannerLinesBack records a banner's lines when it is built and writes
 * them back when it is destroyed.
 */
#include "BusyBanner.h"

#include "core/Dll_Display.h"
#include "platform/util/WorkGuard.h"

#include <exception>

namespace {

/// The program's busy banner.
class DisplayBanner : public BusyBanner {
public:
    void CartelInicio(const QString& title, bool cancellable) override { gDisplay().CartelInicio(title, cancellable); }
    void waitUntilDrawn() override { gDisplay().waitUntilDrawn(); }
    std::optional<std::array<QString, 3>> lines() const override { return gDisplay().lines(); }

protected:
    void show(const std::optional<QString>& line1, const std::optional<QString>& line2,
              const std::optional<QString>& line3) override {
        auto line = [](const std::optional<QString>& l) {
            return l ? std::optional<Variant>(Variant(*l)) : std::optional<Variant>();
        };
        bool cancelled = false;
        // The display's own cancelled flag is ignored; CartelMostrar reads the cancel from
        // WorkGuard instead.
        gDisplay().CartelMostrar(cancelled, line(line1), line(line2), line(line3));
    }
    void close() override { gDisplay().CartelCerrar(); }
};

} // namespace

bool BusyBanner::CartelMostrar(const std::optional<QString>& line1, const std::optional<QString>& line2,
                               const std::optional<QString>& line3) {
    show(line1, line2, line3);
    // A click on "Cancelar" while the events ran is heard at once.
    return WorkGuard::stopRequested();
}

void BusyBanner::CartelCerrar() {
    close();
    // Clearing the stop after closing keeps a cancel on this banner from reaching the next one.
    WorkGuard::clearStop();
}

Seam<BusyBanner>& BusyBanner::seam() {
    static Seam<BusyBanner> seam([] { return std::make_unique<DisplayBanner>(); });
    return seam;
}

BannerLinesBack::BannerLinesBack(BusyBanner& banner)
    : m_banner(banner), m_lines(banner.lines()), m_exceptions(std::uncaught_exceptions()) {}

BannerLinesBack::~BannerLinesBack() {
    // Not while a failure unwinds, and not onto a banner that was closed meanwhile.
    if (!m_lines || std::uncaught_exceptions() > m_exceptions || !m_banner.lines())
        return;
    // A destructor must not throw, so a failed restore is dropped.
    try {
        m_banner.CartelMostrar((*m_lines)[0], (*m_lines)[1], (*m_lines)[2]);
    } catch (...) {
    }
}
