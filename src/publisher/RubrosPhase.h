#pragma once

#include "publisher/UploadPhase.h"

/// Replaces the web table rubros with the ERP's categories (V_TA_RUBROS): all of them, or in a
/// catalogue run those of the articles the articulos phase read.
class RubrosPhase : public UploadPhase {
public:
    PhaseEnd run(UploadRun& run) override;
};
