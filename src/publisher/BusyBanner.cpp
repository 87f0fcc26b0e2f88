#include "BusyBanner.h"

#include "core/Dll_Display.h"

namespace {

/// The program's busy banner.
class DisplayBanner : public BusyBanner {
public:
    void CartelInicio(const QString& title, bool cancellable) override { gDisplay().CartelInicio(title, cancellable); }
    bool CartelMostrar(const std::optional<QString>& line1, const std::optional<QString>& line2,
                       const std::optional<QString>& line3) override {
        auto line = [](const std::optional<QString>& l) {
            return l ? std::optional<Variant>(Variant(*l)) : std::optional<Variant>();
        };
        bool cancelled = false;
        gDisplay().CartelMostrar(cancelled, line(line1), line(line2), line(line3));
        return cancelled;
    }
    void CartelCerrar() override { gDisplay().CartelCerrar(); }
};

} // namespace

Seam<BusyBanner>& BusyBanner::seam() {
    static Seam<BusyBanner> seam([] { return std::make_unique<DisplayBanner>(); });
    return seam;
}
