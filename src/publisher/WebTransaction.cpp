#include "WebTransaction.h"

#include "UploadRun.h"
#include "VRLMySQLConexion.h"
#include "core/TratamientoErrores.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/recordset/Connection.h"
#include "platform/util/RuntimeError.h"

WebTransaction::~WebTransaction() {
    if (!m_open)
        return;
    try {
        if (gCnnMySQL().inTransaction())
            gCnnMySQL().rollbackTrans();
    } catch (...) {
        // A dropped link has ended the transaction on the server already.
    }
}

StepResult WebTransaction::begin() {
    const StepResult r = m_run.webStep([] { gCnnMySQL().beginTrans(); });
    m_open = r == StepResult::Done;
    return r;
}

void WebTransaction::commit() {
    if (!m_open)
        return;
    m_open = false;
    try {
        gCnnMySQL().commitTrans();
    } catch (const RuntimeError& e) {
        ClsHerramientas::instance().MostrarError(e.info());
        logSkippedStep(QStringLiteral("EnviarCatalogoWeb"), QStringLiteral("COMMIT"), e.info());
        throw UploadRunEnded{UploadOutcome::Left};
    }
}
