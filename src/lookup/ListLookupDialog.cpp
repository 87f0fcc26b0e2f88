/*
 * Hands out list lookup dialogs through a replaceable factory. create() uses the installed
 * factory, and falls back to a dialog that loads empty lists, shows nothing and answers as a
 * cancel when no factory is set or the factory returns null.
 */
#include "ListLookupDialog.h"

namespace {

class SilentListDialog : public ListLookupDialog {
public:
    LoadOutcome load() override {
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

std::function<std::unique_ptr<ListLookupDialog>()>& factory() {
    // A function-local static, so the factory exists on first use whatever the order of static
    // initialisation.
    static std::function<std::unique_ptr<ListLookupDialog>()> f;
    return f;
}

} // namespace

std::unique_ptr<ListLookupDialog> ListLookupDialog::create() {
    std::unique_ptr<ListLookupDialog> d = factory() ? factory()() : nullptr;
    // The silent dialog is returned both when no factory is set and when the factory yields null.
    return d ? std::move(d) : std::make_unique<SilentListDialog>();
}

void ListLookupDialog::setFactory(std::function<std::unique_ptr<ListLookupDialog>()> f) {
    factory() = std::move(f);
}
