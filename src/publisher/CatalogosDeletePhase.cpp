/*
 * Deletes the catalogue's rows from the web table catalogos, matching the catalogue number and the
 * account code. The run continues only when the delete is Done; otherwise it ends.
 */
#include "CatalogosDeletePhase.h"

#include "UploadRun.h"
#include "WebLiterals.h"

PhaseEnd CatalogosDeletePhase::run(UploadRun& run) {
    const QString statement = QStringLiteral("delete FROM catalogos where idCatalogo=") +
                              webNumber(Variant(run.catalogue())) + QStringLiteral(" and idcliente=") +
                              webText(Variant(run.accountCode));
    const QString table = QStringLiteral("catalogos");
    return run.change(UploadRun::Change::Delete, table, statement, table) == StepResult::Done ? PhaseEnd::Continue
                                                                                              : PhaseEnd::EndRun;
}
