#include "CatalogosDeletePhase.h"

#include "UploadRun.h"
#include "WebLiterals.h"

PhaseEnd CatalogosDeletePhase::run(UploadRun& run) {
    const QString statement = QStringLiteral("delete FROM catalogos where idCatalogo=") +
                              webNumber(Variant(run.catalogue())) + QStringLiteral(" and idcliente=") +
                              webText(Variant(run.accountCode));
    return run.execute(statement, QStringLiteral("catalogos")) == StepResult::Done ? PhaseEnd::Continue
                                                                                   : PhaseEnd::EndRun;
}
