#include "LookupModal.h"

#include <QDialog>

void LookupModal::show(QDialog& dialog) {
    // A copy: the driver may install another while it runs.
    const Driver d = driver().get();
    if (!d) {
        dialog.exec();
        return;
    }
    dialog.setModal(true);
    dialog.show();
    d(dialog);
    if (dialog.isVisible())
        dialog.close();
}

Seam<LookupModal::Driver>& LookupModal::driver() {
    static Seam<Driver> seam([] { return std::make_unique<Driver>(); });
    return seam;
}
