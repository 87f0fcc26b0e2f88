#pragma once

#include "platform/util/Seam.h"

#include <functional>

class QDialog;

/// How the lookup dialogs are shown modally. The program runs a dialog in its own event loop until the
/// dialog hides itself; a test installs a driver that acts as the user on the shown dialog instead, so
/// nothing waits for a person. A dialog the driver leaves open is closed when it returns.
class LookupModal {
public:
    using Driver = std::function<void(QDialog&)>;
    /// Shows the dialog and returns once it is hidden.
    static void show(QDialog& dialog);
    /// What runs a shown dialog: none (the dialog's own event loop) unless a test installs one.
    static Seam<Driver>& driver();
};
