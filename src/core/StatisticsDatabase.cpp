/*
 * Connects the suite's statistics database and reads and writes its configuration table.
 * StatisticsLogin takes the login from ProgramSettings. VerificaConexionKX closes and reopens
 * gDBEstadisticas with gDB's provider and server, then reads the "TimeOut" key through CfgKX into
 * the shared global gTimeOut. CfgKX and GrabaCfgKX build their statements here and hand them, with
 * gDBEstadisticas, to readConfigValue and writeConfigValue. gTimeOut is set to 45 before the
 * connection is tried and set back to 45 at the end whenever it ends as 0.
 */
#include "StatisticsDatabase.h"

#include "core/ConfigRows.h"
#include "core/Globals.h"
#include "core/TratamientoErrores.h"
#include "db/DB_Dll.h"
#include "platform/korvex/SettingsCheck.h"
#include "platform/recordset/Connection.h"
#include "platform/util/ProgramSettings.h"
#include "platform/util/TextRules.h"

namespace {

// The time-out kept when the database cannot be opened, or when its "TimeOut" key ends as 0.
constexpr int16_t BuiltInTimeOut = 45;

QString database() {
    return QString::fromLatin1(StatisticsLogin::Database);
}

QString table() {
    return QStringLiteral("TA_CONFIGURACION");
}

} // namespace

QString StatisticsLogin::user() {
    // With no user setting, the user is the database name itself, "KX_ESTADISTICAS".
    return ProgramSettings::instance().value(QString::fromLatin1(UserKey), database());
}

bool StatisticsLogin::password(QString& out) {
    const ProgramSettings& settings = ProgramSettings::instance();
    const QString key = QString::fromLatin1(PasswordKey);
    // A damaged settings file is told to the user; its password is then missing, never a default.
    if (!settingscheck::usable() || !settings.contains(key))
        return false;
    out = settings.value(key);
    return true;
}

QString statisticsReadStatement(const QString& Clave) {
    // SQLValue quotes the key trimmed, while dateKeyRule receives the key as the caller gave it.
    return dateKeyRule(QStringLiteral("SELECT VALOR, valoraux FROM ") + table() +
                           QStringLiteral(" with(nolock)  WHERE CLAVE = ") +
                           gDBEstadisticas().SQLValue(vb::trim(Clave)),
                       Clave);
}

QString statisticsWriteStatement(const QString& Clave) {
    // The key is looked up trimmed, as it is stored.
    return QStringLiteral("SELECT * FROM ") + table() + QStringLiteral(" with(nolock)  WHERE CLAVE = ") +
           gDBEstadisticas().SQLValue(vb::trim(Clave));
}

QString CfgKX(const QString& Clave) {
    QString aux;
    return CfgKX(Clave, aux);
}

QString CfgKX(const QString& Clave, QString& ValorAux) {
    // A read that yields nothing comes back as an empty optional, which value_or turns into "".
    return readConfigValue(gDBEstadisticas(), statisticsReadStatement(Clave), Clave, ValorAux, QStringLiteral("CfgKX"),
                           RetryPolicy::RunAgain)
        .value_or(QString());
}

void GrabaCfgKX(const QString& Clave, const Variant& Valor, const QString& ValorAux, bool PoliticaNegocio,
                const QString& Grupo, bool Trim) {
    writeConfigValue(gDBEstadisticas(), statisticsWriteStatement(Clave),
                     {.key = Clave,
                      .value = Valor,
                      .aux = ValorAux,
                      .businessPolicy = PoliticaNegocio,
                      .group = Grupo,
                      .trim = Trim,
                      .trimAuxAlways = true},
                     QStringLiteral("GrabaCfgKX"));
}

void VerificaConexionKX() {
    DB_Dll& kx = gDBEstadisticas();
    // Set before any step, so every early failure below leaves the built-in value in place.
    gTimeOut = BuiltInTimeOut;
    // Every step is skipped silently when it fails: a statistics database that cannot be opened is
    // no error, the time-out keeps its built-in value.
    try {
        if (kx.gOpenFlag)
            kx.gCnn().close();
    } catch (const RuntimeError&) {
    }
    // Cleared even when closing raised, so the check further down reflects only this attempt to
    // open.
    kx.gOpenFlag = false;
    QString password;
    if (!StatisticsLogin::password(password)) {
        logSkippedStep(QStringLiteral("VerificaConexionKX"),
                       QStringLiteral("base ") + database() + QStringLiteral(" sin abrir"),
                       ErrorInfo{errnum::InvalidProcedureCall,
                                 QStringLiteral("Falta la clave ") + QString::fromLatin1(StatisticsLogin::PasswordKey) +
                                     QStringLiteral(" en EM_Tavelin.conf y en EM_Tavelin.defaults."),
                                 QString()});
    } else {
        try {
            // The provider and server are copied from the ERP connection, so the statistics
            // database is always looked for on the ERP's server.
            kx.gProveedor = gDB().pSQLOLEDB();
            kx.gServidor = gDB().gServidor;
            kx.gDBName = database();
            kx.gUsuario = StatisticsLogin::user();
            kx.gUserPassWord = password;
            // A failure raised while opening is swallowed. gOpenFlag alone then decides whether
            // the time-out is read.
            kx.OpenServerADODB(false, ado::UseClient, QString(), true, false);
        } catch (const RuntimeError&) {
        }
    }
    if (kx.gOpenFlag) {
        try {
            kx.gCnn().setDefaultDatabase(database());
        } catch (const RuntimeError&) {
        }
        try {
            // For example, a key holding "30" gives a time-out of 30. A key with no usable number
            // ends as 0 here.
            gTimeOut = vb::cInt(vb::val(CfgKX(QStringLiteral("TimeOut"))));
            // A key that reads 0 is written back as 0, trimmed, under group "BaseDeDatos". The
            // final check below then turns the time-out into 45.
            if (gTimeOut == 0)
                GrabaCfgKX(QStringLiteral("TimeOut"), Variant(static_cast<int>(gTimeOut)), QString(), false,
                           QStringLiteral("BaseDeDatos"), true);
        } catch (const RuntimeError&) {
        }
    }
    // This catches a key that read 0, so gTimeOut never leaves this routine as 0.
    if (gTimeOut == 0)
        gTimeOut = BuiltInTimeOut;
}
