// Keeping the connection usable: silent reconnections, the operator's question and the reconnect
// window, and the end of the program when the operator gives up.
#include "db/DB_Dll.h"

#include "db/ReconnectWindow.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/prompt/Prompter.h"
#include "platform/recordset/Connection.h"
#include "platform/util/Clock.h"
#include "platform/util/TextRules.h"
#include "platform/util/WorkGuard.h"

#include <cmath>

bool DB_Dll::AsegurarConexion() {
    int reconexiones = 0;
    for (;;) {
        try {
            Connection& cnn = gCnn();
            if (cnn.state() != ado::StateOpen)
                cnn.open(gConnString, QString(), QString(), -1);
            gOpenFlag = cnn.state() == ado::StateOpen;
            return gOpenFlag;
        } catch (const RuntimeError& e) {
            const long accion = AnalizaErrorConexion(e.number(), reconexiones, QStringLiteral("AsegurarConexion"));
            if (accion == 1)
                continue;
            if (accion == 2)
                terminateProcess(1);
            if (ClsHerramientas::instance().MostrarError(e.info(), QStringLiteral("AsegurarConexion")) == mb::Retry)
                continue;
            return false;
        }
    }
}

bool DB_Dll::ReintentaConectar() {
    gOpenFlag = false;
    QString copia = gConnString;
    try {
        if (gCnn().state() != ado::StateClosed)
            gCnn().close();
    } catch (const RuntimeError&) {
    }
    try {
        if (copia.isEmpty())
            copia = gCnn().connectionString();
        if (copia.isEmpty())
            return false;
        if (!vb::contains(copia, QStringLiteral("Connect Timeout=")))
            copia += QStringLiteral(";Connect Timeout=5");
        gCnn().setConnectionTimeout(5);
        gCnn().setCommandTimeout(10);
        gCnn().open(copia, QString(), QString(), -1);
        gOpenFlag = gCnn().state() == ado::StateOpen;
    } catch (const RuntimeError&) {
        gOpenFlag = false;
    }
    return gOpenFlag;
}

long DB_Dll::AnalizaErrorConexion(int32_t numero, int& contador, const QString& rutina) {
    if (numero != adoerr::ObjectClosed && numero != adoerr::InvalidConnection && numero != adoerr::Unspecified)
        return 0;
    // A reconnection would drop the open transaction, and what follows would commit on its own: the
    // step fails and the caller rolls back.
    if (gCnn().inTransaction())
        return 0;
    if (contador < 2) {
        // The count is not reset by a success: a step that fails again after every reconnection
        // would otherwise run for ever, with nobody asked.
        ++contador;
        if (ReintentaConectar())
            return 1;
    } else if (gCnn().isAlive()) {
        // Two reconnections in this call did not help and the link answers: it is not the link.
        return 0;
    }
    // A question from an earlier error may still be on screen: this one takes the ordinary path.
    if (m_preguntaReconexionVisible)
        return 0;
    m_preguntaReconexionVisible = true;
    const QString nl = QStringLiteral("\r\n");
    const QString texto = QStringLiteral("SE PERDIÓ LA CONEXION CON EL SERVIDOR. (") + gDB().gServidor +
                          QStringLiteral(") ") + nl + nl + QStringLiteral("¿Querés que intentemos reconectar (Sí) ") +
                          nl + QStringLiteral("o cerrar la aplicación (No)?");
    const int respuesta = msgBox(texto, mb::YesNo + mb::Critical, QStringLiteral("Conexión a la base de datos"));
    m_preguntaReconexionVisible = false;
    if (respuesta != mb::Yes)
        return 2;
    return ReconectarConAviso(10, rutina) ? 1 : 2;
}

bool DB_Dll::ReconectarConAviso(int Intentos, const QString& Mensaje) {
    ReconnectWindow& ventana = ReconnectWindow::instance();
    bool reconectado = false;
    // Without a person the cycles do not go on for ever: one cycle, then the run gives up.
    const int ciclosMaximos = runmode::unattended() ? 1 : -1;
    for (int ciclo = 1;; ++ciclo) {
        ventana.setCancelar(false);
        ventana.setReintentar(false);
        ventana.setMensaje(QStringLiteral("Intentando reconectar con el servidor...\r\n") + Mensaje);
        ventana.setProgreso(0);
        ventana.mostrar();
        WorkGuard::processEvents();
        for (int i = 1; i <= Intentos; ++i) {
            if (ventana.cancelar() || ventana.reintentar())
                break;
            ventana.setProgreso(static_cast<int>(std::nearbyint(i * 100.0 / Intentos)));
            ventana.setReintentarHabilitado(i == Intentos);
            WorkGuard::processEvents();
            if (ReintentaConectar()) {
                reconectado = true;
                break;
            }
            Clock::instance().sleepMs(500);
            WorkGuard::processEvents();
        }
        if (ventana.cancelar()) {
            ventana.descargar();
            return reconectado;
        }
        if (gOpenFlag) {
            ventana.descargar();
            return true;
        }
        if (ciclosMaximos > 0 && ciclo >= ciclosMaximos) {
            ventana.descargar();
            return false;
        }
        Intentos = 10;
    }
}
