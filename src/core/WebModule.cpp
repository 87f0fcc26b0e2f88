#include "WebModule.h"

namespace {
std::unique_ptr<WebModuleOpener>& slot() {
    static std::unique_ptr<WebModuleOpener> opener;
    return opener;
}
} // namespace

WebModuleOpener* WebModuleOpener::current() {
    return slot().get();
}

std::unique_ptr<WebModuleOpener> WebModuleOpener::install(std::unique_ptr<WebModuleOpener> opener) {
    std::swap(slot(), opener);
    return opener;
}

bool AbrirModuloWeb(const QString& entry, bool showMessages) {
    WebModuleOpener* opener = WebModuleOpener::current();
    return opener && opener->AbrirModuloWeb(entry, showMessages);
}
