/*
 * Supplies the dialog that create() gives when no widget dialog is installed. SilentListDialog
 * loads nothing, and its modal show clears every member a choice would return.
 */
#include "ListLookupDialog.h"

namespace {

class SilentListDialog : public ListLookupDialog {
public:
    LoadOutcome load() override {
        // Load leaves both lists as empty lists, not nothing, and always reports Loaded.
        Valores = QStringList();
        Cantidades = QStringList();
        return LoadOutcome::Loaded;
    }
    void uncheckAllRows() override {}
    void showModal() override {
        // No one can choose: the dialog answers as its "&Cancelar" does.
        ValorDevuelto = QString();
        CmpsDevueltos.reset();
        Valores.reset();
    }
    void unload() override {}
    void setCaption(const QString&) override {}
    void hideNewSearch() override {}
    void setListCheckBoxes(bool) override {}
    void useSingleColumn(const QString&) override {}
    void addRow(const QString&, bool) override {}
    double screenWidth() const override { return 0; }
    void setWindowWidth(double) override {}
};

} // namespace

Seam<ListLookupDialog>& ListLookupDialog::seam() {
    // A function-local static built on first use, whose default maker yields the silent dialog.
    static Seam<ListLookupDialog> seam([] { return std::make_unique<SilentListDialog>(); });
    return seam;
}
