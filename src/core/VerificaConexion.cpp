/*
 * Runs the program's start-up as a chain of steps driven by one loop. Each step does one piece of
 * work on the shared session globals (gDB, gSeccionIni, gClaveSistema, the lookup service) or on
 * the Startup object's fields, then names the next step. Most steps go on in enum order. A few
 * jump ahead when work is already done or not needed, and the user check can send control back to
 * the connection parameters to reconnect. The line's server, database, user and password are read
 * once into fields, and the Oracle text, the connection parameters and the stored-password check
 * are built from them. A step's error either skips that step or ends the process.
 */
#include "VerificaConexion.h"

#include "core/AccessRecord.h"
#include "core/ConnectionCommandLine.h"
#include "core/CreaMascaraConsultas.h"
#include "core/Dll_Display.h"
#include "core/Globals.h"
#include "core/LookupService.h"
#include "core/ProcessEnd.h"
#include "core/StartupSettings.h"
#include "core/StatisticsDatabase.h"
#include "core/UsuarioValido.h"
#include "db/DB_Dll.h"
#include "db/SqlLogin.h"
#include "platform/korvex/ClsEquipo.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/korvex/ClsIni.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/ConnectionText.h"
#include "platform/recordset/Recordset.h"
#include "platform/util/ProgramFolder.h"
#include "platform/util/ProgramSettings.h"
#include "platform/util/RunMode.h"
#include "platform/util/TextRules.h"

#include <QFileInfo>

namespace {

const QString Routine = QStringLiteral("VerificaConexion");
const QString IniFile = QStringLiteral("RK512tw.INI");
constexpr int SectionLength = 50;
constexpr int16_t BuiltInTimeOut = 45;
constexpr long ReadUncommitted = 256;

/// The steps of start-up, in order. A step names the one that follows when it does not simply go on.
enum class Step {
    Banner,
    HelpFile,
    Colours,
    WorkingLine,
    IniFallback,
    IniSection,
    FlatToolbars,
    AlreadyOpen,
    ReadLine,
    Oracle,
    ConnectionParameters,
    Open,
    Statistics,
    CommandTimeOut,
    DefaultDatabase,
    LookupConnection,
    LookupMasks,
    LookupFilePath,
    LookupDefaults,
    DefaultDatabaseAgain,
    Settings,
    StoredPassword,
    Login,
    AccessRecord,
    CloseBanner,
    Done,
};

// Steps are numbered one after another, so the next one is the value plus one. The loop stops at
// Done, so after is never asked for the step past Done.
Step after(Step s) {
    return static_cast<Step>(static_cast<int>(s) + 1);
}

QString upperMachine() {
    return vb::upper(ClsEquipo::instance().NombreEquipo());
}
QString upperUser() {
    return vb::upper(ClsEquipo::instance().NombreUsuarioSesion());
}

class Startup {
public:
    Startup(bool ultimoValor, const QString& lineaComando, QString connString, long cursor)
        : m_ultimoValor(ultimoValor), m_lineaComando(lineaComando), m_connString(std::move(connString)),
          m_cursor(cursor) {}

    void run() {
        // The loop ends only when a step returns Done. CloseBanner is the last working step, and
        // its successor is Done.
        for (Step step = Step::Banner; step != Step::Done;) {
            try {
                step = runStep(step);
            } catch (const RuntimeError& e) {
                // The banner is closed on every error, whether the step is then skipped or the
                // process ends.
                gDisplay().CartelCerrar();
                // An invalid call or argument skips the statement; the user check is never passed that way.
                if (e.number() == errnum::InvalidProcedureCall && step != Step::Login) {
                    step = after(step);
                    continue;
                }
                // Any other error, or error 5 raised during Login, ends the start-up with the
                // error's number and trimmed description.
                endProcess(ExitStatus::StartupFailed, Routine,
                           QStringLiteral("El inicio se interrumpio: ") +
                               QStringLiteral("Ha ocurrido el Siguiente Error (%1) %2")
                                   .arg(e.number())
                                   .arg(vb::trim(e.description())));
            }
        }
    }

private:
    Step runStep(Step step);

    /// The connection line the INI file gives when the command line is empty.
    QString iniFallbackLine() const;
    void readStoredPassword();

    // When true, a blank line falls back to the INI file's connection in the IniFallback step.
    bool m_ultimoValor;
    QString m_lineaComando;
    // Connection text given by the caller; the Oracle step fills it only when it is empty.
    QString m_connString;
    // Passed unchanged to OpenServerADODB.
    long m_cursor;

    QString m_folder; ///< the program folder, ending in "/"
    // The working connection line: the caller's, the process's own, or the INI fallback; ReadLine
    // splits it.
    QString m_line;
    // The line's own values: the connection parameters come from them.
    QString m_server;
    QString m_database;
    QString m_user;
    QString m_password;
    /// gClaveSistema holds the stored-password marker the line put there (not one typed in a dialog).
    bool m_lineMarker = false;
};

// Does the work of one step and returns the next, which is after(step) unless a case returns
// another. AlreadyOpen jumps to DefaultDatabase when gDB is already open, skipping the line and
// the opening. DefaultDatabase jumps to StoredPassword when no database is named, skipping the
// lookup and settings steps. Login goes back to ConnectionParameters when the check asks for a
// reconnect.
Step Startup::runStep(Step step) {
    DB_Dll& db = gDB();
    switch (step) {
    case Step::Banner: {
        gDisplay().CartelInicio(QStringLiteral("Conectando Base de Datos"), false);
        bool cancelled = false;
        gDisplay().CartelMostrar(cancelled, Variant(QStringLiteral("Iniciando Aplicacion")),
                                 Variant(paths::executableName()), Variant(QStringLiteral("Espere por favor")));
        break;
    }
    case Step::HelpFile:
        m_folder = paths::programFolderWithSlash();
        gHelpFilePath = m_folder + QStringLiteral("htmlhelp/zentrio.chm");
        break;
    case Step::Colours:
        gSettings.backgroundColour = 16777215;
        gSettings.textColour = 0;
        break;
    case Step::WorkingLine:
        m_line = m_lineaComando.isEmpty() ? gProcessCommandLine : m_lineaComando;
        break;
    case Step::IniFallback:
        // Only a line that is blank after trimming, with UltimoValor set, takes the INI
        // connection; any other line is used as it is.
        if (vb::trim(m_line).isEmpty() && m_ultimoValor)
            m_line = iniFallbackLine();
        break;
    case Step::IniSection:
        // The section is MACHINE|USER in upper case, e.g. "PC01|ANA". A trimmed length over 50
        // cuts it to its first 50 characters.
        gSeccionIni = upperMachine() + u'|' + upperUser();
        if (vb::trim(gSeccionIni).size() > SectionLength)
            gSeccionIni = gSeccionIni.left(SectionLength);
        break;
    case Step::FlatToolbars:
        // Read under the section just built, so IniSection must run first. A missing key gives
        // "1", which vb::val turns into a number.
        gFlatToolbars = vb::val(ClsIni::instance().ObtenerValorIni(IniFile, gSeccionIni, QStringLiteral("FlatToolbars"),
                                                                   QStringLiteral("1")));
        break;
    case Step::AlreadyOpen:
        // An already open connection skips reading the line, opening and the time-out, and goes
        // straight on with the default database.
        if (db.gOpenFlag)
            return Step::DefaultDatabase;
        break;
    case Step::ReadLine: {
        const ConnectionCommandLine::Values v = ConnectionCommandLine::apply(m_line);
        m_server = v.servidor;
        m_database = v.dbName;
        m_user = v.usuario;
        m_password = v.password;
        // The marker counts only when the line itself carried a password; StoredPassword checks
        // this flag again.
        m_lineMarker = v.hasPassword && gClaveSistema == ConnectionCommandLine::StoredPasswordMarker;
        break;
    }
    case Step::Oracle:
        // A server that starts with '#' after trimming marks an Oracle source, and the first '#'
        // is removed, e.g. " #ORA1" becomes " ORA1". When the caller gave no connection text, one
        // is built from the line's database, user and password, each passed through
        // ConnectionText::textValue.
        if (!vb::trim(m_server).isEmpty() && vb::trim(m_server).startsWith(u'#')) {
            m_server.remove(m_server.indexOf(u'#'), 1);
            if (m_connString.isEmpty()) {
                const auto value = [](const QString& v) { return ConnectionText::textValue(v); };
                m_connString = QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=") + value(m_database) +
                               QStringLiteral(";User Id=") + value(m_user) + QStringLiteral(";Password=") +
                               value(m_password) + u';';
            }
        }
        break;
    case Step::ConnectionParameters: {
        // The SQL login of the ERP database is the settings', never the application user's.
        const std::optional<QString> user = SqlLogin::user(m_database);
        const std::optional<QString> password = SqlLogin::password(m_database);
        // The settings must give both a user and a password for this database; if either is
        // missing, the start-up ends and the message names the settings file.
        if (!user || !password)
            endProcess(ExitStatus::StartupFailed, Routine,
                       QStringLiteral("El archivo de configuracion %1 no se puede usar: no hay usuario SQL para la "
                                      "base de datos %2.")
                           .arg(ProgramSettings::instance().path(), m_database));
        db.gUsuario = *user;
        db.gUserPassWord = *password;
        db.gDBName = m_database;
        db.gServidor = ObtieneIP(m_server);
        break;
    }
    case Step::Open: {
        // With no server or user on the line, the connection dialog is shown first. An unattended
        // run cannot answer that dialog, so the start-up ends instead.
        const bool askFirst = vb::trim(m_server).isEmpty() || vb::trim(m_user).isEmpty();
        if (askFirst && runmode::unattended())
            endProcess(ExitStatus::StartupFailed, Routine,
                       QStringLiteral("La linea de conexion no nombra el servidor o el usuario, y en una ejecucion "
                                      "automatica nadie puede escribirlos."));
        db.OpenServerADODB(askFirst, m_cursor, m_connString, true, true);
        if (!db.gOpenFlag)
            endProcess(
                ExitStatus::StartupFailed, Routine,
                QStringLiteral("No se abrio la base de datos %1 en el servidor %2.").arg(db.gDBName, db.gServidor));
        break;
    }
    case Step::Statistics:
        VerificaConexionKX();
        break;
    case Step::CommandTimeOut:
        // A time-out below zero would be none at all: the built-in one stands.
        if (gTimeOut < 0)
            gTimeOut = BuiltInTimeOut;
        // Set on every pass, so a reconnect from Login gets the same time-out and isolation level.
        db.gCnn().setCommandTimeout(gTimeOut);
        db.gCnn().setIsolationLevel(ReadUncommitted);
        break;
    case Step::DefaultDatabase:
        // Without a database name, the lookup and settings steps are skipped.
        if (db.gDBName.isEmpty())
            return Step::StoredPassword;
        db.gCnn().setDefaultDatabase(db.gDBName);
        break;
    case Step::LookupConnection:
        // The lookup object is made here, on an open connection: it reads its settings at once.
        LookupService::instance().setConnString(db.gConnString);
        break;
    case Step::LookupMasks:
        LookupService::instance().setUsarMascarasConsultas(true);
        break;
    case Step::LookupFilePath:
        // The definitions file is looked for in the program folder, ignoring letter case.
        LookupService::instance().setRutaMascaraConsultas(
            paths::findCaseBlind(paths::programFolder(), QStringLiteral("consultas.klb")));
        break;
    case Step::LookupDefaults:
        // When no such file exists, CreaMascaraConsultas is called to supply the defaults.
        if (!QFileInfo(LookupService::instance().rutaMascaraConsultas()).isFile())
            CreaMascaraConsultas();
        break;
    case Step::DefaultDatabaseAgain:
        db.gCnn().setDefaultDatabase(db.gDBName);
        break;
    case Step::Settings:
        if (!db.gDBName.isEmpty())
            CfgMasUsadas(m_folder);
        break;
    case Step::StoredPassword:
        // The stored password is read only when gClaveSistema still holds the marker and the line
        // itself put it there. The flag is then cleared, so after a reconnect from Login this step
        // passes without reading again.
        if (gClaveSistema == ConnectionCommandLine::StoredPasswordMarker && m_lineMarker)
            readStoredPassword();
        m_lineMarker = false;
        break;
    case Step::Login: {
        const LoginOutcome outcome = checkLogin();
        // A reconnect takes the database and server the check returned and goes back to
        // ConnectionParameters. Opening and every later step, including another user check, run
        // again.
        if (outcome.kind == LoginOutcome::Kind::Reconnect) {
            m_database = outcome.dbName;
            m_server = outcome.server;
            return Step::ConnectionParameters;
        }
        break;
    }
    case Step::AccessRecord:
        RegistraIngresoTarea(QString());
        break;
    case Step::CloseBanner:
        gDisplay().CartelCerrar();
        break;
    case Step::Done:
        break;
    }
    return after(step);
}

// Server and database are read from section MACHINE|USERBaseDeDatos, e.g. "PC01|ANABaseDeDatos".
// User and password are decoded after reading. When one is missing, the program setting is encoded
// and given as the default, so it passes through the same decoding as a stored value.
QString Startup::iniFallbackLine() const {
    // MACHINE|USER with "BaseDeDatos": this section is never cut.
    const QString section = upperMachine() + u'|' + upperUser() + QStringLiteral("BaseDeDatos");
    const ClsIni& ini = ClsIni::instance();
    const ClsHerramientas& h = ClsHerramientas::instance();
    const ProgramSettings& settings = ProgramSettings::instance();
    const QString server = ini.ObtenerValorIni(IniFile, section, QStringLiteral("Servidor"), QString());
    const QString database = ini.ObtenerValorIni(IniFile, section, QStringLiteral("DbName"), QString());
    const QString user =
        h.Decodificar(ini.ObtenerValorIni(IniFile, section, QStringLiteral("Usuario"),
                                          h.Codificar(settings.value(QString::fromLatin1(IniFallbackLogin::UserKey)))));
    const QString password = h.Decodificar(
        ini.ObtenerValorIni(IniFile, section, QStringLiteral("UserPassWord"),
                            h.Codificar(settings.value(QString::fromLatin1(IniFallbackLogin::PasswordKey)))));
    return ConnectionCommandLine::iniFallbackLine(server, database, user, password);
}

void Startup::readStoredPassword() {
    // Only when the line's password is the SQL login password does the line vouch for the user: then the
    // user's stored password stands in for it. Otherwise the password the line gave is what is checked.
    const std::optional<QString> sqlPassword = SqlLogin::password(gDB().gDBName);
    if (!sqlPassword || !vb::equals(*sqlPassword, m_password)) {
        gClaveSistema = m_password;
        return;
    }
    DB_Dll& db = gDB();
    // The user name is quoted through SQLValue, and the query reads without taking locks.
    QString sentencia = QStringLiteral("Select * from ta_usuarios  with(nolock)  where Nombre = ") +
                        db.SQLValue(Variant(gUsuarioSistema));
    Recordset rs;
    db.AbrirRecordset(sentencia, rs, nullptr, ado::OpenForwardOnly, ado::LockReadOnly, -1, true);
    // Opened forward-only and read-only; a closed or empty result counts as no such user.
    if (rs.state() == ado::StateOpen && !rs.eof()) {
        const ClsHerramientas& h = ClsHerramientas::instance();
        gClaveSistema = h.Decodificar(h.ValorCampo(rs.value(QStringLiteral("Password"))).toString());
    } else {
        // No such user: the database's own login, whose password the line gave.
        gClaveSistema = m_password;
    }
    // Reached on both branches, so the recordset is always closed.
    db.CierraRecordset(rs);
}

} // namespace

// Each call builds a fresh Startup, so the line fields start empty and m_lineMarker starts false.
void VerificaConexion(bool UltimoValor, const QString& LineaComando, QString ConnString, long lCursor) {
    Startup(UltimoValor, LineaComando, std::move(ConnString), lCursor).run();
}
