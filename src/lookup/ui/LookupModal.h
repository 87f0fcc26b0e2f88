#pragma once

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
    /// Installs a driver (an empty one restores the event loop); returns the previous one.
    static Driver setDriver(Driver driver);
};
