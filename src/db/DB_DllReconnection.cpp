// Keeping the connection usable: silent reconnections, the operator's question and the reconnect
// window, and the end of the program when the operator gives up.
#include "db/DB_Dll.h"

#include "db/ReconnectWindow.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/prompt/Prompter.h"
#include "platform/recordset/Connection.h"
#include "platform/util/Clock.h"
#include "platform/util/RunMode.h"
#include "platform/util/Terminate.h"
#include "platform/util/TextRules.h"
#include "platform/util/WorkGuard.h"

#include <cmath>

bool DB_Dll::AsegurarConexion() {
    int reconnections = 0;
    for (;;) {
        try {
            Connection& cnn = gCnn();
            if (cnn.state() != ado::StateOpen)
                cnn.open(gConnString, QString(), QString(), -1);
            gOpenFlag = cnn.state() == ado::StateOpen;
            return gOpenFlag;
        } catch (const RuntimeError& e) {
            const LinkLoss action = AnalizaErrorConexion(e.number(), reconnections, QStringLiteral("AsegurarConexion"));
            if (action == LinkLoss::Reconnected)
                continue;
            if (action == LinkLoss::EndProgram)
                terminateProcess(1);
            if (ClsHerramientas::instance().MostrarError(e.info(), QStringLiteral("AsegurarConexion")) == mb::Retry)
                continue;
            return false;
        }
    }
}

bool DB_Dll::ReintentaConectar() {
    gOpenFlag = false;
    QString connectionText = gConnString;
    try {
        if (gCnn().state() != ado::StateClosed)
            gCnn().close();
    } catch (const RuntimeError&) {
    }
    try {
        if (connectionText.isEmpty())
            connectionText = gCnn().connectionString();
        if (connectionText.isEmpty())
            return false;
        if (!vb::contains(connectionText, QStringLiteral("Connect Timeout=")))
            connectionText += QStringLiteral(";Connect Timeout=5");
        gCnn().setConnectionTimeout(5);
        gCnn().setCommandTimeout(10);
        gCnn().open(connectionText, QString(), QString(), -1);
        gOpenFlag = gCnn().state() == ado::StateOpen;
    } catch (const RuntimeError&) {
        gOpenFlag = false;
    }
    return gOpenFlag;
}

DB_Dll::LinkLoss DB_Dll::AnalizaErrorConexion(int32_t number, int& silentReconnections, const QString& routine) {
    if (number != adoerr::ObjectClosed && number != adoerr::InvalidConnection && number != adoerr::Unspecified)
        return LinkLoss::NotTheLink;
    // A reconnection would drop the open transaction, and what follows would commit on its own: the
    // step fails and the caller rolls back.
    if (gCnn().inTransaction())
        return LinkLoss::NotTheLink;
    if (silentReconnections < 2) {
        // The count is not reset by a success: a step that fails again after every reconnection
        // would otherwise run for ever, with nobody asked.
        ++silentReconnections;
        if (ReintentaConectar())
            return LinkLoss::Reconnected;
    } else if (gCnn().isAlive()) {
        // Two reconnections in this call did not help and the link answers: it is not the link.
        return LinkLoss::NotTheLink;
    }
    // A question from an earlier error may still be on screen: this one takes the ordinary path.
    if (m_reconnectQuestionShown)
        return LinkLoss::NotTheLink;
    m_reconnectQuestionShown = true;
    const QString nl = QStringLiteral("\r\n");
    const QString text = QStringLiteral("SE PERDIÓ LA CONEXION CON EL SERVIDOR. (") + mainObject().gServidor +
                         QStringLiteral(") ") + nl + nl + QStringLiteral("¿Querés que intentemos reconectar (Sí) ") +
                         nl + QStringLiteral("o cerrar la aplicación (No)?");
    const int answer = msgBox(text, mb::YesNo + mb::Critical, QStringLiteral("Conexión a la base de datos"));
    m_reconnectQuestionShown = false;
    if (answer != mb::Yes)
        return LinkLoss::EndProgram;
    return ReconectarConAviso(10, routine) ? LinkLoss::Reconnected : LinkLoss::EndProgram;
}

bool DB_Dll::ReconectarConAviso(int Intentos, const QString& Mensaje) {
    ReconnectWindow& window = ReconnectWindow::instance();
    bool reconnected = false;
    // Without a person the cycles do not go on for ever: one cycle, then the run gives up.
    const int maxCycles = runmode::unattended() ? 1 : -1;
    for (int cycle = 1;; ++cycle) {
        window.setCloseRequested(false);
        window.setRetryRequested(false);
        window.setMessage(QStringLiteral("Intentando reconectar con el servidor...\r\n") + Mensaje);
        window.setProgress(0);
        window.showWindow();
        WorkGuard::processEvents();
        for (int i = 1; i <= Intentos; ++i) {
            if (window.closeRequested() || window.retryRequested())
                break;
            window.setProgress(static_cast<int>(std::nearbyint(i * 100.0 / Intentos)));
            window.setRetryEnabled(i == Intentos);
            WorkGuard::processEvents();
            if (ReintentaConectar()) {
                reconnected = true;
                break;
            }
            Clock::instance().sleepMs(500);
            WorkGuard::processEvents();
        }
        if (window.closeRequested()) {
            window.unloadWindow();
            return reconnected;
        }
        if (gOpenFlag) {
            window.unloadWindow();
            return true;
        }
        if (maxCycles > 0 && cycle >= maxCycles) {
            window.unloadWindow();
            return false;
        }
        Intentos = 10;
    }
}
