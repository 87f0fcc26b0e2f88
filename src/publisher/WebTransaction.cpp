#include "WebTransaction.h"

#include "UploadRun.h"
#include "VRLMySQLConexion.h"
#include "core/TratamientoErrores.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/util/RuntimeError.h"

StepResult WebTransaction::begin() {
    return m_run.webStep([this] { m_scope.emplace(gCnnMySQL()); });
}

void WebTransaction::commit() {
    if (!m_scope)
        return;
    commitWebTransaction([this] { m_scope->commit(); });
    m_scope.reset();
}

void commitWebTransaction(const std::function<void()>& commit) {
    try {
        commit();
    } catch (const RuntimeError& e) {
        ClsHerramientas::instance().MostrarError(e.info());
        logSkippedStep(QStringLiteral("EnviarCatalogoWeb"), QStringLiteral("COMMIT"), e.info());
        throw UploadRunEnded{UploadOutcome::Left};
    }
}
