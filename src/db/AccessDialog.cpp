#include "AccessDialog.h"

namespace {
std::unique_ptr<AccessDialog>& slot() {
    static std::unique_ptr<AccessDialog> dialog;
    return dialog;
}
} // namespace

AccessDialog* AccessDialog::current() {
    return slot().get();
}

std::unique_ptr<AccessDialog> AccessDialog::install(std::unique_ptr<AccessDialog> dialog) {
    std::swap(slot(), dialog);
    return dialog;
}
