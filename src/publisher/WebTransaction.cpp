#include "WebTransaction.h"

#include "UploadRun.h"
#include "VRLMySQLConexion.h"
#include "core/TratamientoErrores.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/util/RuntimeError.h"

WebTransaction::~WebTransaction() {
    if (!m_scope)
        return;
    m_scope.reset();
    m_run.transactionEnded();
}

StepResult WebTransaction::begin() {
    const StepResult started = m_run.webStep([this] { m_scope.emplace(gCnnMySQL()); });
    if (started == StepResult::Done)
        m_run.transactionStarted();
    return started;
}

void WebTransaction::commit() {
    if (!m_scope)
        return;
    commitWebTransaction([this] { m_scope->commit(); });
    m_scope.reset();
    m_run.transactionEnded();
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
