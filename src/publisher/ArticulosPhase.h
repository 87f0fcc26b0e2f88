#pragma once

#include "publisher/UploadPhase.h"

/// Replaces the web table articulos with the ERP's active articles (V_MA_ARTICULOS): those of the price
/// list when one is given, else those of the catalogue in a catalogue run, else all. Collects the
/// categories of the articles it reads for the rubros phase.
class ArticulosPhase : public UploadPhase {
public:
    PhaseEnd run(UploadRun& run) override;
};
