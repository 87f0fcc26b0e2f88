#include "WebTransaction.h"

#include "UploadRun.h"
#include "VRLMySQLConexion.h"
#include "platform/recordset/Connection.h"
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
        const QString cause = webStatementFailureCause(gCnnMySQL().errors());
        const QString text = QStringLiteral("La base de datos web no confirmo lo enviado") +
                             (cause.isEmpty() ? QString() : QStringLiteral(": ") + cause);
        // Whatever the server did with it, the transaction is over: nothing of it can be sent again.
        endUploadRun(text, e.info(), QString());
    }
}
