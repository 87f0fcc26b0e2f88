#include "BusyBanner.h"

namespace {

class SilentBanner : public BusyBanner {
public:
    void CartelInicio(const QString&, bool) override {}
    bool CartelMostrar(const std::optional<QString>&, const std::optional<QString>&,
                       const std::optional<QString>&) override {
        return false;
    }
    void CartelCerrar() override {}
};

std::unique_ptr<BusyBanner>& current() {
    static std::unique_ptr<BusyBanner> banner = std::make_unique<SilentBanner>();
    return banner;
}

} // namespace

BusyBanner& uploadBanner() {
    return *current();
}

std::unique_ptr<BusyBanner> installUploadBanner(std::unique_ptr<BusyBanner> banner) {
    std::unique_ptr<BusyBanner> previous = std::move(current());
    current() = banner ? std::move(banner) : std::make_unique<SilentBanner>();
    return previous;
}
