#pragma once

#include "publisher/UploadPhase.h"

/// Deletes the catalogue's old lines of the web table catalogos (those of the catalogue number and the
/// shop's account). When they could not be deleted the catalogue run ends here: nothing of the
/// catalogue is sent.
class CatalogosDeletePhase : public UploadPhase {
public:
    PhaseEnd run(UploadRun& run) override;
};
