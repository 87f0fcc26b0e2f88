/*
 * Supplies the fallback access dialog, whose showModal returns false without touching the values,
 * so every request counts as cancelled.
 */
#include "AccessDialog.h"

namespace {
class UnansweredAccessDialog : public AccessDialog {
public:
    bool showModal(Values&) override { return false; }
    void hide() override {}
    void unload() override {}
};
} // namespace

Seam<AccessDialog>& AccessDialog::seam() {
    // The seam is created on first call and starts out with this fallback.
    static Seam<AccessDialog> seam([] { return std::make_unique<UnansweredAccessDialog>(); });
    return seam;
}
