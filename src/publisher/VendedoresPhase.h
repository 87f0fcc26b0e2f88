#pragma once

#include "publisher/UploadPhase.h"

/// Replaces the web table vendedores with the ERP's salespeople that have a web password
/// (OrvoOnLineVendedores). Passwords go as stored, since the shop's sign-in compares them so.
class VendedoresPhase : public UploadPhase {
public:
    PhaseEnd run(UploadRun& run) override;
};
