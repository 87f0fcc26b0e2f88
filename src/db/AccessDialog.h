#pragma once

#include "platform/util/Seam.h"

#include <QString>

/// What the database class needs of the connection and login dialog (frmAcceso): show it filled
/// with the current parameters, and read back what the operator accepted. The dialog itself lives
/// with the forms; it installs itself here so that the database class never depends on widgets.
class AccessDialog {
public:
    /// The dialog's fields, named after its controls.
    struct Values {
        QString TxtDbName;
        QString TxtServidor;
        QString TxtUserId;
        QString TxtUserPassword;
        int CboPlataformaDB = 0; ///< 0 SQL Server, above 0 Oracle
    };

    virtual ~AccessDialog() = default;
    /// Loads the dialog if needed, fills it with `values`, shows it modally and returns its
    /// Aceptar; when accepted, `values` holds the fields as the operator left them.
    virtual bool showModal(Values& values) = 0;
    /// Hides the dialog, keeping it loaded.
    virtual void hide() = 0;
    /// Unloads the dialog.
    virtual void unload() = 0;

    /// The installed dialog; without one, a dialog nobody answers (no person to ask: every step counts as
    /// cancelled).
    static AccessDialog& instance() { return seam().get(); }
    static Seam<AccessDialog>& seam();
};
