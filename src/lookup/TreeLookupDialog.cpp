/*
 * Hands out tree lookup dialogs through a replaceable factory. When none is set, or it returns
 * null, create() falls back to a silent dialog whose showModal answers as a cancel.
 */
#include "TreeLookupDialog.h"

namespace {

class SilentTreeDialog : public TreeLookupDialog {
public:
    void ArmarTreeVFamilias() override {}
    void showModal() override {
        // No one can choose: the dialog answers as its "&Cancelar" does.
        ValorDevuelto = QString();
        CmpsDevueltos.reset();
        Valores.reset();
    }
};

std::function<std::unique_ptr<TreeLookupDialog>()>& factory() {
    static std::function<std::unique_ptr<TreeLookupDialog>()> f;
    return f;
}

} // namespace

std::unique_ptr<TreeLookupDialog> TreeLookupDialog::create() {
    std::unique_ptr<TreeLookupDialog> d = factory() ? factory()() : nullptr;
    // A null result from the factory also selects the silent dialog.
    return d ? std::move(d) : std::make_unique<SilentTreeDialog>();
}

void TreeLookupDialog::setFactory(std::function<std::unique_ptr<TreeLookupDialog>()> f) {
    factory() = std::move(f);
}
