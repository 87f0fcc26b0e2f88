#pragma once

#include "platform/util/Variant.h"

#include <QString>

// The suite's statistics database "KX_ESTADISTICAS", on the ERP's server, opened on gDBEstadisticas
// beside the ERP connection. Its configuration table (always "TA_CONFIGURACION") holds, among others,
// the command time-out of the ERP connection.

/// The statistics database's login. It lives in the settings, never in the code: the user defaults
/// to the database name; the password's built-in value comes from the defaults file.
class StatisticsLogin {
public:
    static constexpr const char* Database = "KX_ESTADISTICAS";
    static constexpr const char* UserKey = "EstadisticasSqlUsuario";
    static constexpr const char* PasswordKey = "EstadisticasSqlClave";

    static QString user();
    /// False when no setting holds the password (nothing is opened then). Never logged or shown.
    static bool password(QString& out);
};

/// Opens gDBEstadisticas on "KX_ESTADISTICAS" of gDB's server (closing it first when open) and sets
/// gTimeOut from its "TimeOut" key: 45 when the database cannot be opened or the key holds no usable
/// number; a key that reads 0 is stored as 0 under group "BaseDeDatos". Shows nothing. Without the
/// password setting nothing is opened and the error log names the missing key.
void VerificaConexionKX();

/// Cfg's twin on gDBEstadisticas: no cache, no group (the key is found in any group), no test of the
/// connection. A failure shows the error box: Retry runs the failed step again (never in an
/// unattended run), Ignore goes on, any other answer gives "".
QString CfgKX(const QString& Clave, QString& ValorAux);
QString CfgKX(const QString& Clave);

/// GrabaCfg's twin on gDBEstadisticas: the lookup ignores the group (it is only stored), the first row
/// found is updated, nothing is deleted, and a non-empty auxiliary value is always stored trimmed. A
/// failing step is skipped and logged.
void GrabaCfgKX(const QString& Clave, const Variant& Valor, const QString& ValorAux, bool PoliticaNegocio,
                const QString& Grupo, bool Trim);

/// The statements CfgKX and GrabaCfgKX run.
QString statisticsReadStatement(const QString& Clave);
QString statisticsWriteStatement(const QString& Clave);
