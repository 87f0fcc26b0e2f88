// Statement execution and recordsets of DB_Dll: every statement of the program goes through here.
#include "db/DB_Dll.h"

#include "db/StatementEffect.h"

#include "platform/korvex/ClsHerramientas.h"
#include "platform/prompt/Prompter.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"
#include "platform/recordset/RowStream.h"
#include "platform/util/Clock.h"
#include "platform/util/ErrorLog.h"
#include "platform/util/Terminate.h"
#include "platform/util/TextRules.h"
#include "platform/util/WorkGuard.h"

namespace {
// A statement that carries its own transaction keeps every error, so its caller can roll back.
bool isTransactionStatement(const QString& statement) {
    return vb::contains(statement, QStringLiteral("TRANS"));
}
} // namespace

void DB_Dll::prepareStatement(QString& SentenciaSQL) const {
    const bool createsAndDrops =
        vb::contains(SentenciaSQL, QStringLiteral("CREATE")) && vb::contains(SentenciaSQL, QStringLiteral("DROP"));
    const bool excluded =
        vb::contains(SentenciaSQL, QStringLiteral("DELETE")) || vb::contains(SentenciaSQL, QStringLiteral("@ADMIN_"));
    if (createsAndDrops && !excluded)
        SentenciaSQL = SS_TSinonimos(SentenciaSQL);
    else
        SentenciaSQL = vb::replace(SentenciaSQL, QStringLiteral("@Admin_"), QString());
}

void DB_Dll::dropTruncationWarning(const QString& SentenciaSQL) {
    // A truncation warning after a statement that ran is harmless; the statement did its work.
    Errors& errors = gCnn().errors();
    if ((errors.count() == 1 || errors.count() == 2) && !isTransactionStatement(SentenciaSQL) &&
        errors.item(0).nativeError == adoerr::NativeTruncation)
        errors.clear();
}

void DB_Dll::executeOnConnection(QString& SentenciaSQL, long& RecordsAffected, Recordset* LRCS) {
    if (connectionDialect() == SqlDialect::Oracle) {
        EjecutaScriptSQL(SentenciaSQL, RecordsAffected);
        return;
    }
    long affected = 0;
    Recordset rows = gCnn().execute(SentenciaSQL, &affected, -1);
    RecordsAffected = affected;
    if (LRCS)
        *LRCS = std::move(rows);
}

void DB_Dll::markFailure(Connection& cnn, const QString& routine, const QString& description, const QString& sqlState) {
    // The caller must not read what happened as success: the errors collection says so.
    AdoError e;
    e.number = adoerr::Unspecified;
    e.nativeError = adoerr::NativeLinkFailure;
    e.sqlState = sqlState;
    e.description = description;
    e.source = routine;
    cnn.errors().clear();
    cnn.errors().add(e);
}

void DB_Dll::recordFailure(const QString& routine, const QString& description, const QString& sqlState) {
    // Nobody is shown this failure here, so the log keeps a line of it too.
    markFailure(gCnn(), routine, description, sqlState);
    const QString line = errorlog::formatLine(Clock::instance().now(), QStringLiteral("- ") + routine,
                                              errorlog::errorMessage(adoerr::Unspecified, description),
                                              QStringLiteral("Respondió : "), QString());
    errorlog::append(errorLogPath(), line);
}

QString DB_Dll::unknownOutcomeText() {
    return QStringLiteral("Se perdió la conexión con el servidor mientras se ejecutaba la sentencia: no se sabe "
                          "si llegó a ejecutarse, y no se volvió a enviar.");
}

bool DB_Dll::isRepeatable(const QString& statement, const Connection& cnn) {
    return StatementEffect::writesNothing(statement, cnn.backendKind() == BackendKind::MySql);
}

bool DB_Dll::mayReconnect(const QString& statement) {
    // Reconnecting drops the open transaction, and what follows would commit on its own: inside one
    // the statement fails and the caller rolls back.
    return !isTransactionStatement(statement) && !gCnn().inTransaction();
}

bool DB_Dll::linkIsDown(Connection& cnn) {
    return cnn.state() == ado::StateOpen && !cnn.isAlive();
}

bool DB_Dll::linkWasLost(const Connection& cnn) {
    const Errors& errors = cnn.errors();
    return !errors.isEmpty() && errors.item(0).nativeError == adoerr::NativeLinkFailure;
}

bool DB_Dll::reconnectToResend(int& reconnections, const QString& routine) {
    // True when the link is back and the statement may be sent again. Every successful reconnection of
    // the call counts: at the third the statement is given up, so that no call loops.
    const auto countReconnection = [&]() {
        if (++reconnections < 3)
            return true;
        recordFailure(routine, QStringLiteral("La sentencia no se ejecutó: se perdió la conexión con el servidor."),
                      QStringLiteral("08S01"));
        return false;
    };
    ReintentaConectar();
    if (gOpenFlag)
        return countReconnection();
    for (int failures = 0;;) {
        ReintentaConectar();
        if (gOpenFlag)
            return countReconnection();
        if (++failures < 3)
            continue;
        if (msgBox(linkLostText(), mb::YesNo + mb::Critical, QStringLiteral("AVISO AL OPERADOR")) != mb::Yes)
            terminateProcess(1);
    }
}

QString DB_Dll::linkLostText() {
    const QString nl = QStringLiteral("\r\n");
    return nl + nl + nl + QStringLiteral("Se perdio la conexion con la base de datos ") + mainObject().gDBName + nl +
           QStringLiteral(" Servidor ") + mainObject().gServidor + nl + nl +
           QStringLiteral("Elija SI para reintentar conectarse") + nl +
           QStringLiteral("Elija NO para cerrar la aplicacion") + nl + nl + nl;
}

void DB_Dll::EjecutaConsultaSQL(QString& SentenciaSQL, long& RecordsAffected, Recordset* LRCS) {
    const QString routine = QStringLiteral("EjecutaConsultaSQL");
    prepareStatement(SentenciaSQL);
    const bool readsOnly = isRepeatable(SentenciaSQL, gCnn());
    int reconnections = 0;
    for (;;) {
        // A write goes only over a link just found alive. A link found dead here never received the
        // statement, so reconnecting and sending it is safe.
        if (!readsOnly && mayReconnect(SentenciaSQL) && linkIsDown(gCnn())) {
            if (reconnectToResend(reconnections, routine))
                continue;
            return;
        }
        try {
            executeOnConnection(SentenciaSQL, RecordsAffected, LRCS);
            dropTruncationWarning(SentenciaSQL);
            return;
        } catch (const RuntimeError&) {
            // Any failure but a lost link (a truncation that wrote no row included) stays in the errors
            // collection, which is how the caller learns that the statement failed.
            if (!linkWasLost(gCnn()) || !mayReconnect(SentenciaSQL))
                return;
            if (!readsOnly) {
                // The server may have run it, in part or whole: sending it again could write twice.
                recordFailure(routine, unknownOutcomeText(), QLatin1String(adoerr::StateOutcomeUnknown));
                return;
            }
            if (reconnectToResend(reconnections, routine))
                continue;
            return;
        }
    }
}

void DB_Dll::EjecutaConsultaRSQL(QString& SentenciaSQL, long& RecordsAffected, Recordset* LRCS) {
    prepareStatement(SentenciaSQL);
    try {
        if (connectionDialect() == SqlDialect::Oracle) {
            EjecutaScriptSQL(SentenciaSQL, RecordsAffected);
        } else {
            if (!AsegurarConexion()) {
                msgBox(QStringLiteral("No hay conexión con el servidor. Intentá de nuevo en unos segundos."),
                       mb::OkOnly + mb::Exclamation, QString());
                return;
            }
            executeOnConnection(SentenciaSQL, RecordsAffected, LRCS);
        }
        dropTruncationWarning(SentenciaSQL);
    } catch (const RuntimeError& e) {
        const Errors& errors = gCnn().errors();
        if (!errors.isEmpty() && errors.item(0).nativeError == adoerr::NativeTruncation)
            return; // the failure stays in the errors collection: no row was written
        static const int32_t quietNumbers[] = {adoerr::Unspecified, adoerr::CommandText, adoerr::NoSuchObject,
                                               adoerr::Integrity};
        const bool quietly =
            std::find(std::begin(quietNumbers), std::end(quietNumbers), e.number()) != std::end(quietNumbers);
        if (!quietly && !isTransactionStatement(SentenciaSQL))
            msgBox(e.description(), mb::OkOnly + mb::Critical, QStringLiteral("Aviso al operador!!!"));
    }
}

void DB_Dll::AbrirRecordset(QString& SentenciaSQL, Recordset& LRCS, Connection* Conexionactiva, int CursorType,
                            int LockType, long Options, bool ConvOracle) {
    openRecordset(SentenciaSQL, LRCS, Conexionactiva, CursorType, LockType, Options, ConvOracle, false);
}

bool DB_Dll::openRecordset(QString& SentenciaSQL, Recordset& LRCS, Connection* Conexionactiva, int CursorType,
                           int LockType, long Options, bool ConvOracle, bool quietly) {
    openWithSteps(
        SentenciaSQL, Conexionactiva, ConvOracle, quietly, [&] { CierraRecordset(LRCS); },
        [&] { LRCS.setCursorLocation(ado::UseClient); },
        [&](const QString& source, Connection& cnn) { LRCS.open(source, cnn, CursorType, LockType, Options); });
    return LRCS.state() == ado::StateOpen;
}

bool DB_Dll::openRowStream(QString& SentenciaSQL, RowStream& stream, bool ConvOracle) {
    openWithSteps(
        SentenciaSQL, nullptr, ConvOracle, false, [&] { stream.close(); }, [] {},
        [&](const QString& source, Connection& cnn) { stream.open(source, cnn); });
    return stream.isOpen();
}

void DB_Dll::openWithSteps(QString& SentenciaSQL, Connection* Conexionactiva, bool ConvOracle, bool quietly,
                           const std::function<void()>& close, const std::function<void()>& clientSide,
                           const std::function<void(const QString&, Connection&)>& open) {
    const QString routine = QStringLiteral("AbrirRecordset");
    QString source;
    int reconnections = 0;
    // Each step can be run again (retry) or skipped (ignore) after an error, as the operator decides.
    for (int step = 1; step <= 7; ++step) {
        bool outcomeUnknown = false;
        try {
            switch (step) {
            case 1:
                close();
                break;
            case 2:
                clientSide();
                break;
            case 3:
                SentenciaSQL = SS_TSinonimos(SentenciaSQL);
                break;
            case 4:
                // Quietly, a closed connection is not opened: opening it may ask the operator.
                if (quietly ? gCnn().state() != ado::StateOpen : !AsegurarConexion())
                    throw RuntimeError(errnum::ObjectDefined1, QStringLiteral("No hay conexión con la base de datos."),
                                       QStringLiteral("DB_Dll"));
                break;
            case 5:
                source = SentenciaSQL;
                if (connectionDialect() == SqlDialect::Oracle && ConvOracle)
                    source = ORACLE_Dicc(SentenciaSQL);
                break;
            case 6: {
                Connection& cnn = Conexionactiva ? *Conexionactiva : gCnn();
                const bool readsOnly = isRepeatable(source, cnn);
                if (!readsOnly && linkIsDown(cnn)) {
                    // Not sent yet: the reconnection below may send it safely.
                    throw RuntimeError(adoerr::Unspecified,
                                       QStringLiteral("Se perdió la conexión con el servidor antes de enviar la "
                                                      "sentencia."),
                                       QStringLiteral("DB_Dll"));
                }
                try {
                    open(source, cnn);
                } catch (const RuntimeError&) {
                    outcomeUnknown = !readsOnly && linkWasLost(cnn);
                    throw;
                }
                break;
            }
            case 7:
                WorkGuard::processEvents();
                break;
            }
        } catch (const RuntimeError& e) {
            if (quietly)
                return;
            ErrorInfo error = e.info();
            if (outcomeUnknown) {
                // The statement writes and may have run: it is not sent again unless the operator says so.
                markFailure(Conexionactiva ? *Conexionactiva : gCnn(), routine, unknownOutcomeText(),
                            QLatin1String(adoerr::StateOutcomeUnknown));
                error = ErrorInfo{adoerr::Unspecified, unknownOutcomeText(), QStringLiteral("DB_Dll")};
            } else {
                const LinkLoss action = AnalizaErrorConexion(e.number(), reconnections, routine);
                if (action == LinkLoss::Reconnected) {
                    --step;
                    continue;
                }
                if (action == LinkLoss::EndProgram)
                    terminateProcess(1);
            }
            const int answer = ClsHerramientas::instance().MostrarError(error, routine);
            if (answer == mb::Retry)
                --step;
            else if (answer != mb::Ignore)
                return;
        }
    }
}

void DB_Dll::CierraRecordset(Recordset& LrcsTemp) {
    for (int step = 1; step <= 1; ++step) {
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
            const int answer = TratamientoErrores(e.info(), Variant(), QStringLiteral("CierraRecordset"));
            if (answer == mb::Retry)
                --step;
            else
                return;
        }
    }
}
