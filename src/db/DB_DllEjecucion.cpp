// Statement execution and recordsets of DB_Dll: every statement of the program goes through here.
#include "db/DB_Dll.h"

#include "db/StatementEffect.h"

#include "platform/korvex/ClsHerramientas.h"
#include "platform/prompt/Prompter.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"
#include "platform/util/Clock.h"
#include "platform/util/ErrorLog.h"
#include "platform/util/TextRules.h"
#include "platform/util/WorkGuard.h"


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

void DB_Dll::marcarFallo(Connection& cnn, const QString& rutina, const QString& descripcion, const QString& sqlState) {
    // The caller must not read what happened as success: the errors collection says so.
    AdoError e;
    e.number = adoerr::Unspecified;
    e.nativeError = adoerr::NativeLinkFailure;
    e.sqlState = sqlState;
    e.description = descripcion;
    e.source = rutina;
    cnn.errors().clear();
    cnn.errors().add(e);
}

void DB_Dll::registrarFallo(const QString& rutina, const QString& descripcion, const QString& sqlState) {
    // Nobody is shown this failure here, so the log keeps a line of it too.
    marcarFallo(gCnn(), rutina, descripcion, sqlState);
    const QString linea = errorlog::formatLine(Clock::instance().now(), QStringLiteral("- ") + rutina,
                                               errorlog::errorMessage(adoerr::Unspecified, descripcion),
                                               QStringLiteral("Respondió : "), QString());
    errorlog::append(errorLogPath(), linea);
}

QString DB_Dll::textoResultadoIncierto() {
    return QStringLiteral("Se perdió la conexión con el servidor mientras se ejecutaba la sentencia: no se sabe "
                          "si llegó a ejecutarse, y no se volvió a enviar.");
}

bool DB_Dll::repetible(const QString& sentencia, const Connection& cnn) {
    return StatementEffect::writesNothing(sentencia, cnn.backendKind() == BackendKind::MySql);
}

bool DB_Dll::admiteReconexion(const QString& sentencia) {
    // Reconnecting drops the open transaction, and what follows would commit on its own: inside one
    // the statement fails and the caller rolls back.
    return !esTransaccion(sentencia) && !gCnn().inTransaction();
}

bool DB_Dll::enlaceCaido(Connection& cnn) {
    return cnn.state() == ado::StateOpen && !cnn.isAlive();
}

bool DB_Dll::enlacePerdido(const Connection& cnn) {
    const Errors& errores = cnn.errors();
    return !errores.isEmpty() && errores.item(0).nativeError == adoerr::NativeLinkFailure;
}

bool DB_Dll::reconectarParaReenviar(int& reconexiones, const QString& rutina) {
    // True when the link is back and the statement may be sent again. Every successful reconnection of
    // the call counts: at the third the statement is given up, so that no call loops.
    const auto contar = [&]() {
        if (++reconexiones < 3)
            return true;
        registrarFallo(rutina, QStringLiteral("La sentencia no se ejecutó: se perdió la conexión con el servidor."),
                       QStringLiteral("08S01"));
        return false;
    };
    ReintentaConectar();
    if (gOpenFlag)
        return contar();
    for (int fallos = 0;;) {
        ReintentaConectar();
        if (gOpenFlag)
            return contar();
        if (++fallos < 3)
            continue;
        if (msgBox(textoPerdidaConexion(), mb::YesNo + mb::Critical, QStringLiteral("AVISO AL OPERADOR")) != mb::Yes)
            terminateProcess(1);
    }
}

QString DB_Dll::textoPerdidaConexion() {
    const QString nl = QStringLiteral("\r\n");
    return nl + nl + nl + QStringLiteral("Se perdio la conexion con la base de datos ") + gDB().gDBName + nl +
           QStringLiteral(" Servidor ") + gDB().gServidor + nl + nl +
           QStringLiteral("Elija SI para reintentar conectarse") + nl +
           QStringLiteral("Elija NO para cerrar la aplicacion") + nl + nl + nl;
}

void DB_Dll::EjecutaConsultaSQL(QString& SentenciaSQL, long& RecordsAffected, Recordset* LRCS) {
    const QString rutina = QStringLiteral("EjecutaConsultaSQL");
    prepararSentencia(SentenciaSQL);
    const bool soloLee = repetible(SentenciaSQL, gCnn());
    int reconexiones = 0;
    for (;;) {
        // A write goes only over a link just found alive. A link found dead here never received the
        // statement, so reconnecting and sending it is safe.
        if (!soloLee && admiteReconexion(SentenciaSQL) && enlaceCaido(gCnn())) {
            if (reconectarParaReenviar(reconexiones, rutina))
                continue;
            return;
        }
        try {
            ejecutarEnConexion(SentenciaSQL, RecordsAffected, LRCS);
            limpiarAvisoTruncado(SentenciaSQL);
            return;
        } catch (const RuntimeError&) {
            // Any failure but a lost link (a truncation that wrote no row included) stays in the errors
            // collection, which is how the caller learns that the statement failed.
            if (!enlacePerdido(gCnn()) || !admiteReconexion(SentenciaSQL))
                return;
            if (!soloLee) {
                // The server may have run it, in part or whole: sending it again could write twice.
                registrarFallo(rutina, textoResultadoIncierto(), QLatin1String(adoerr::StateOutcomeUnknown));
                return;
            }
            if (reconectarParaReenviar(reconexiones, rutina))
                continue;
            return;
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
    abrirRecordset(SentenciaSQL, LRCS, Conexionactiva, CursorType, LockType, Options, ConvOracle, false);
}

bool DB_Dll::abrirRecordset(QString& SentenciaSQL, Recordset& LRCS, Connection* Conexionactiva, int CursorType,
                            int LockType, long Options, bool ConvOracle, bool silencioso) {
    const QString rutina = QStringLiteral("AbrirRecordset");
    QString fuente;
    int reconexiones = 0;
    // Each step can be run again (retry) or skipped (ignore) after an error, as the operator decides.
    for (int paso = 1; paso <= 7; ++paso) {
        bool incierto = false;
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
                // Quietly, a closed connection is not opened: opening it may ask the operator.
                if (silencioso ? gCnn().state() != ado::StateOpen : !AsegurarConexion())
                    throw RuntimeError(errnum::ObjectDefined1, QStringLiteral("No hay conexión con la base de datos."),
                                       QStringLiteral("DB_Dll"));
                break;
            case 5:
                fuente = SentenciaSQL;
                if (connectionDialect() == SqlDialect::Oracle && ConvOracle)
                    fuente = ORACLE_Dicc(SentenciaSQL);
                break;
            case 6: {
                Connection& cnn = Conexionactiva ? *Conexionactiva : gCnn();
                const bool soloLee = repetible(fuente, cnn);
                if (!soloLee && enlaceCaido(cnn)) {
                    // Not sent yet: the reconnection below may send it safely.
                    throw RuntimeError(adoerr::Unspecified,
                                       QStringLiteral("Se perdió la conexión con el servidor antes de enviar la "
                                                      "sentencia."),
                                       QStringLiteral("DB_Dll"));
                }
                try {
                    LRCS.open(fuente, cnn, CursorType, LockType, Options);
                } catch (const RuntimeError&) {
                    incierto = !soloLee && enlacePerdido(cnn);
                    throw;
                }
                break;
            }
            case 7:
                WorkGuard::processEvents();
                break;
            }
        } catch (const RuntimeError& e) {
            if (silencioso)
                return false;
            ErrorInfo error = e.info();
            if (incierto) {
                // The statement writes and may have run: it is not sent again unless the operator says so.
                marcarFallo(Conexionactiva ? *Conexionactiva : gCnn(), rutina, textoResultadoIncierto(),
                            QLatin1String(adoerr::StateOutcomeUnknown));
                error = ErrorInfo{adoerr::Unspecified, textoResultadoIncierto(), QStringLiteral("DB_Dll")};
            } else {
                const long accion = AnalizaErrorConexion(e.number(), reconexiones, rutina);
                if (accion == 1) {
                    --paso;
                    continue;
                }
                if (accion == 2)
                    terminateProcess(1);
            }
            const int respuesta = ClsHerramientas::instance().MostrarError(error, rutina);
            if (respuesta == mb::Retry)
                --paso;
            else if (respuesta != mb::Ignore)
                return false;
        }
    }
    return LRCS.state() == ado::StateOpen;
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
