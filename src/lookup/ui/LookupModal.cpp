#include "LookupModal.h"

#include <QDialog>

namespace {
LookupModal::Driver& driver() {
    static LookupModal::Driver d;
    return d;
}
} // namespace

void LookupModal::show(QDialog& dialog) {
    if (!driver()) {
        dialog.exec();
        return;
    }
    // A copy: the driver may install another while it runs.
    const Driver d = driver();
    dialog.setModal(true);
    dialog.show();
    d(dialog);
    if (dialog.isVisible())
        dialog.close();
}

LookupModal::Driver LookupModal::setDriver(Driver d) {
    std::swap(driver(), d);
    return d;
}
