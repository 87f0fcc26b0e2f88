#pragma once

#include "publisher/UploadPhase.h"

#include <QString>

/// Replaces the web table clientes with the ERP's active, unblocked clients (Vt_Clientes), each with
/// the password it signs in to the shop with.
class ClientesPhase : public UploadPhase {
public:
    PhaseEnd run(UploadRun& run) override;
    /// The ERP query: NULLs replaced, salesperson codes and the password without leading blanks.
    static QString query();
};
