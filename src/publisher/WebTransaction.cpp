/*
 * Holds a TransactionScope on the web connection from a successful begin until commit or
 * destruction, and tells the run each time one starts or ends.
 */
#include "WebTransaction.h"

#include "UploadRun.h"
#include "VRLMySQLConexion.h"
#include "platform/recordset/Connection.h"

WebTransaction::~WebTransaction() {
    if (!m_scope)
        return;
    m_scope.reset();
    m_run.transactionEnded();
}

StepResult WebTransaction::begin() {
    const StepResult started = m_run.webStep([this] { m_scope.emplace(gCnnMySQL()); }, m_what);
    if (started == StepResult::Done)
        m_run.transactionStarted();
    return started;
}

void WebTransaction::commit() {
    if (!m_scope)
        return;
    m_run.commitTransaction([this] { m_scope->commit(); });
    m_scope.reset();
    m_run.transactionEnded();
}
