// Statement execution and recordsets of DB_Dll: every statement of the program goes through here.
#include "db/DB_Dll.h"

#include "platform/korvex/ClsHerramientas.h"
#include "platform/prompt/Prompter.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"
#include "platform/util/Clock.h"
#include "platform/util/ErrorLog.h"
#include "platform/util/TextRules.h"

#include <QCoreApplication>

namespace {
// A statement that carries its own transaction keeps every error, so its caller can roll back.
bool esTransaccion(const QString& sentencia) {
    return vb::contains(sentencia, QStringLiteral("TRANS"));
}
} // namespace

void DB_Dll::prepararSentencia(QString& SentenciaSQL) const {
    const bool creaYBorra =
        vb::contains(SentenciaSQL, QStringLiteral("CREATE")) && vb::contains(SentenciaSQL, QStringLiteral("DROP"));
    const bool excluida =
        vb::contains(SentenciaSQL, QStringLiteral("DELETE")) || vb::contains(SentenciaSQL, QStringLiteral("@ADMIN_"));
    if (creaYBorra && !excluida)
        SentenciaSQL = SS_TSinonimos(SentenciaSQL);
    else
        SentenciaSQL = vb::replace(SentenciaSQL, QStringLiteral("@Admin_"), QString());
}

void DB_Dll::limpiarAvisoTruncado(const QString& SentenciaSQL) {
    // A truncation warning after a statement that ran is harmless; the statement did its work.
    Errors& errores = gCnn().errors();
    if ((errores.count() == 1 || errores.count() == 2) && !esTransaccion(SentenciaSQL) &&
        errores.item(0).nativeError == adoerr::NativeTruncation)
        errores.clear();
}

void DB_Dll::ejecutarEnConexion(QString& SentenciaSQL, long& RecordsAffected, Recordset* LRCS) {
    if (connectionDialect() == SqlDialect::Oracle) {
        EjecutaScriptSQL(SentenciaSQL, RecordsAffected);
        return;
    }
    long afectados = 0;
    Recordset filas = gCnn().execute(SentenciaSQL, &afectados, -1);
    RecordsAffected = afectados;
    if (LRCS)
        *LRCS = std::move(filas);
}

void DB_Dll::registrarSentenciaNoEjecutada(const QString& rutina) {
    // The connection came back but the statement was never run again: the caller must not read
    // that as success, so the errors collection says so and the log keeps a line of it.
    AdoError e;
    e.number = adoerr::Unspecified;
    e.nativeError = adoerr::NativeLinkFailure;
    e.sqlState = QStringLiteral("08S01");
    e.description = QStringLiteral("La sentencia no se ejecutó: se perdió la conexión con el servidor.");
    e.source = rutina;
    gCnn().errors().clear();
    gCnn().errors().add(e);
    const QString linea = errorlog::formatLine(Clock::instance().now(), QStringLiteral("- ") + rutina,
                                               errorlog::errorMessage(e.number, e.description),
                                               QStringLiteral("Respondió : "), QString());
    errorlog::append(errorLogPath(), linea);
}

QString DB_Dll::textoPerdidaConexion() {
    const QString nl = QStringLiteral("\r\n");
    return nl + nl + nl + QStringLiteral("Se perdio la conexion con la base de datos ") + gDB().gDBName + nl +
           QStringLiteral(" Servidor ") + gDB().gServidor + nl + nl +
           QStringLiteral("Elija SI para reintentar conectarse") + nl +
           QStringLiteral("Elija NO para cerrar la aplicacion") + nl + nl + nl;
}

void DB_Dll::EjecutaConsultaSQL(QString& SentenciaSQL, long& RecordsAffected, Recordset* LRCS) {
    prepararSentencia(SentenciaSQL);
    int intentos = 0;
    for (;;) {
        try {
            ejecutarEnConexion(SentenciaSQL, RecordsAffected, LRCS);
            limpiarAvisoTruncado(SentenciaSQL);
            return;
        } catch (const RuntimeError&) {
            Errors& errores = gCnn().errors();
            if (errores.isEmpty() || esTransaccion(SentenciaSQL))
                return;
            if (errores.item(0).nativeError != adoerr::NativeLinkFailure) {
                // Any other failure (a truncation that wrote no row included) stays in the errors
                // collection, which is how the caller learns that the statement failed.
                return;
            }
            ReintentaConectar();
            if (gOpenFlag) {
                if (++intentos < 3)
                    continue;
                registrarSentenciaNoEjecutada(QStringLiteral("EjecutaConsultaSQL"));
                return;
            }
            bool reconectado = false;
            while (!reconectado) {
                ReintentaConectar();
                if (gOpenFlag) {
                    reconectado = true;
                    break;
                }
                if (++intentos < 3)
                    continue;
                if (msgBox(textoPerdidaConexion(), mb::YesNo + mb::Critical, QStringLiteral("AVISO AL OPERADOR")) !=
                    mb::Yes)
                    terminateProcess(1);
            }
        }
    }
}

void DB_Dll::EjecutaConsultaRSQL(QString& SentenciaSQL, long& RecordsAffected, Recordset* LRCS) {
    prepararSentencia(SentenciaSQL);
    try {
        if (connectionDialect() == SqlDialect::Oracle) {
            EjecutaScriptSQL(SentenciaSQL, RecordsAffected);
        } else {
            if (!AsegurarConexion()) {
                msgBox(QStringLiteral("No hay conexión con el servidor. Intentá de nuevo en unos segundos."),
                       mb::OkOnly + mb::Exclamation, QString());
                return;
            }
            ejecutarEnConexion(SentenciaSQL, RecordsAffected, LRCS);
        }
        limpiarAvisoTruncado(SentenciaSQL);
    } catch (const RuntimeError& e) {
        const Errors& errores = gCnn().errors();
        if (!errores.isEmpty() && errores.item(0).nativeError == adoerr::NativeTruncation)
            return; // the failure stays in the errors collection: no row was written
        static const int32_t silenciosos[] = {adoerr::Unspecified, adoerr::CommandText, adoerr::NoSuchObject,
                                              adoerr::Integrity};
        const bool silencioso =
            std::find(std::begin(silenciosos), std::end(silenciosos), e.number()) != std::end(silenciosos);
        if (!silencioso && !esTransaccion(SentenciaSQL))
            msgBox(e.description(), mb::OkOnly + mb::Critical, QStringLiteral("Aviso al operador!!!"));
    }
}

void DB_Dll::AbrirRecordset(QString& SentenciaSQL, Recordset& LRCS, Connection* Conexionactiva, int CursorType,
                            int LockType, long Options, bool ConvOracle) {
    QString fuente;
    // Each step can be run again (retry) or skipped (ignore) after an error, as the operator decides.
    for (int paso = 1; paso <= 7; ++paso) {
        try {
            switch (paso) {
            case 1:
                CierraRecordset(LRCS);
                break;
            case 2:
                LRCS.setCursorLocation(ado::UseClient);
                break;
            case 3:
                SentenciaSQL = SS_TSinonimos(SentenciaSQL);
                break;
            case 4:
                if (!AsegurarConexion())
                    throw RuntimeError(errnum::ObjectDefined1, QStringLiteral("No hay conexión con la base de datos."),
                                       QStringLiteral("DB_Dll"));
                break;
            case 5:
                fuente = SentenciaSQL;
                if (connectionDialect() == SqlDialect::Oracle && ConvOracle)
                    fuente = ORACLE_Dicc(SentenciaSQL);
                break;
            case 6:
                LRCS.open(fuente, Conexionactiva ? *Conexionactiva : gCnn(), CursorType, LockType, Options);
                break;
            case 7:
                QCoreApplication::processEvents();
                break;
            }
        } catch (const RuntimeError& e) {
            const long accion =
                AnalizaErrorConexion(e.number(), m_reconexionesAbrirRecordset, QStringLiteral("AbrirRecordset"));
            if (accion == 1) {
                --paso;
                continue;
            }
            if (accion == 2)
                terminateProcess(1);
            const int respuesta = ClsHerramientas::instance().MostrarError(e.info(), QStringLiteral("AbrirRecordset"));
            if (respuesta == mb::Retry)
                --paso;
            else if (respuesta != mb::Ignore)
                return;
        }
    }
}

void DB_Dll::CierraRecordset(Recordset& LrcsTemp) {
    for (int paso = 1; paso <= 1; ++paso) {
        try {
            if (LrcsTemp.state() != ado::StateClosed)
                LrcsTemp.close();
        } catch (const RuntimeError& e) {
            if (e.number() == adoerr::IllegalOperation) {
                // An edit is pending: drop it and close, whatever else goes wrong.
                try {
                    LrcsTemp.cancelUpdate();
                } catch (const RuntimeError&) {
                }
                try {
                    if (LrcsTemp.state() != ado::StateClosed)
                        LrcsTemp.close();
                } catch (const RuntimeError&) {
                }
                return;
            }
            const int respuesta = TratamientoErrores(e.info(), Variant(), QStringLiteral("CierraRecordset"));
            if (respuesta == mb::Retry)
                --paso;
            else
                return;
        }
    }
}
