#include "WebModule.h"

namespace {
/// Takes no entry: the launcher opens the browser itself.
class NoWebModules : public WebModuleOpener {
public:
    bool AbrirModuloWeb(const QString&, bool) override { return false; }
};
} // namespace

Seam<WebModuleOpener>& WebModuleOpener::seam() {
    static Seam<WebModuleOpener> seam([] { return std::make_unique<NoWebModules>(); });
    return seam;
}

bool AbrirModuloWeb(const QString& entry, bool showMessages) {
    return WebModuleOpener::seam().get().AbrirModuloWeb(entry, showMessages);
}
