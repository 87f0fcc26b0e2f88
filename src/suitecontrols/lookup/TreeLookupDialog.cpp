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

} // namespace

Seam<TreeLookupDialog>& TreeLookupDialog::seam() {
    static Seam<TreeLookupDialog> seam([] { return std::make_unique<SilentTreeDialog>(); });
    return seam;
}
