/*
 * Decides whether the start-up user may enter the ERP database and, when the user may not, asks
 * again through the access dialog. checkUser first tries the database's own login, then the user's
 * TA_USUARIOS row, whose stored password ClsHerramientas decodes. It sets gUsuarioSistema and the
 * two administrator flags. checkLogin runs checkUser on gUsuarioSistema and gClaveSistema, then
 * allows up to Attempts dialog rounds, each failure shown in a box and recorded in an audit row.
 * Cancelling, an unattended run and the last failure end the process through endLogin.
 */
#include "UsuarioValido.h"

#include "core/AuditRows.h"
#include "core/Dll_Display.h"
#include "core/Globals.h"
#include "core/ProcessEnd.h"
#include "db/AccessDialog.h"
#include "db/DB_Dll.h"
#include "db/SqlLogin.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/prompt/Prompter.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"
#include "platform/util/Clock.h"
#include "platform/util/ErrorLog.h"
#include "platform/util/ProgramSettings.h"
#include "platform/util/RunMode.h"
#include "platform/util/TextRules.h"

namespace {

// The boxes and reasons break their lines with CR LF.
const QString CRLF = QStringLiteral("\r\n");
// The number of dialog rounds allowed after the first failed check, each round being one try.
constexpr int Attempts = 3;

/// The database's own name logs in only with the SQL login password of the settings.
bool isDatabaseLogin(const QString& usuario, const QString& clave) {
    // A blank database name never matches, so this path needs a real database name as the user.
    const QString database = gDB().gDBName;
    if (vb::trim(database).isEmpty() || !vb::equals(database, usuario))
        return false;
    // With no SQL login password in the settings the optional is empty and this login is refused.
    const std::optional<QString> password = SqlLogin::password(database);
    return password && vb::equals(*password, clave);
}

void setAdministrator(bool on) {
    // Both flags are always set together, so they cannot disagree.
    gUserIsAdministrator = on;
    gDB().gEsAdmin = on;
}

/// Why a user's stored password cannot be checked here, in the user's terms: the key setting and the file that
/// holds it. No secret: the key and the stored text are never part of it.
QString unreadableStoredPassword(const QString& usuario) {
    // Only the key's name and the settings file's path go into the text, never the key's value.
    const QString key = QString::fromLatin1(ClsHerramientas::KeySetting);
    const QString conf = ProgramSettings::instance().path();
    const bool hasKey = ProgramSettings::instance().contains(key);
    return QStringLiteral("La contrasena guardada del usuario %1 no se puede descifrar en esta instalacion: ")
               .arg(usuario) +
           (hasKey ? QStringLiteral("se guardo con la clave de cifrado de otra instalacion (o fue alterada), y la "
                                    "clave %1 de %2 es otra.")
                   : QStringLiteral("la clave de cifrado %1 no esta en %2."))
               .arg(key, conf) +
           CRLF +
           QStringLiteral("Todas las instalaciones que usan la misma base de datos deben tener la misma clave: copie "
                          "la linea %1 del EM_Tavelin.conf de la instalacion donde se guardo la contrasena a %2.")
               .arg(key, conf);
}

/// Tells the person (a box) and the error log that the stored password cannot be decoded here.
void tellUnreadableStoredPassword(const QString& usuario) {
    const QString reason = unreadableStoredPassword(usuario);
    // An unattended run's boxes go to the log by themselves. The line comes first, as the box says it does; the box
    // has no answer but OK.
    if (!runmode::unattended())
        errorlog::append(errorlog::tempLogPath(),
                         errorlog::formatLine(Clock::instance().now(), QStringLiteral("- UsuarioValido"), reason,
                                              QStringLiteral("Respondio : "), errorlog::ownAnswerWord(mb::Ok)));
    // With no temporary folder the path is empty, and the box then leaves out the sentence about
    // the log.
    const QString logged = errorlog::tempLogPath();
    msgBox(logged.isEmpty() ? reason
                            : reason + CRLF + QStringLiteral("Quedo anotado en el registro de errores: ") + logged,
           mb::Critical, QStringLiteral("Atencion!"));
}

// Marked noreturn because the process ends with a start-up failure. checkLogin therefore needs no
// return after its last call.
[[noreturn]] void endLogin(const QString& reason) {
    endProcess(ExitStatus::StartupFailed, QStringLiteral("VerificaConexion"), reason);
}

} // namespace

bool UsuarioValido(const QString& Usuario, const QString& Clave) {
    return checkUser(Usuario, Clave) == UserCheck::Accepted;
}

UserCheck checkUser(const QString& Usuario, const QString& Clave) {
    // This path returns before the users table is read and leaves the administrator flags as they
    // were.
    if (isDatabaseLogin(Usuario, Clave)) {
        gUsuarioSistema = Usuario;
        return UserCheck::Accepted;
    }
    DB_Dll& db = gDB();
    const ClsHerramientas& h = ClsHerramientas::instance();
    // The name is quoted trimmed, while gUsuarioSistema keeps the name exactly as given.
    QString statement = QStringLiteral("SELECT * FROM TA_USUARIOS WHERE NOMBRE = ") +
                        db.SQLValue(Variant(vb::trim(Usuario))) +
                        QStringLiteral(" AND (SISTEMA = 'rk512tw' OR SISTEMA = 'ORVO')");
    Recordset rs;
    db.AbrirRecordset(statement, rs, &db.gCnn(), ado::OpenForwardOnly, ado::LockReadOnly, -1, true);
    UserCheck result = UserCheck::Refused;
    bool administrator = false;
    // A recordset that did not open, or has no row, leaves the result Refused and administrator
    // false.
    if (rs.state() == ado::StateOpen && !rs.eof()) {
        // The user is set as soon as the row is found, even when the password then fails.
        gUsuarioSistema = Usuario;
        const ClsHerramientas::StoredText stored =
            h.decodeStoredText(h.ValorCampo(rs.value(QStringLiteral("Password"))).toString());
        // Undecodable is tested before comparing, so no password, not even an empty one, can match
        // an undecodable stored text.
        if (!stored.decoded())
            result = UserCheck::StoredPasswordUnreadable;
        else if (vb::equals(stored.text, Clave))
            result = UserCheck::Accepted;
        // Read whatever the outcome, but it only takes effect when the check is Accepted.
        administrator = h.ValorCampo(rs.value(QStringLiteral("Administrador"))).toBool();
    }
    db.CierraRecordset(rs);
    // For example, an administrator's row with a wrong password leaves both flags false.
    setAdministrator(result == UserCheck::Accepted && administrator);
    return result;
}

LoginOutcome checkLogin() {
    UserCheck check = checkUser(gUsuarioSistema, gClaveSistema);
    if (check == UserCheck::Accepted)
        return {};
    // The banner of start-up waits out of the way while the person reads and types.
    const Dll_Display::Aside bannerAside(gDisplay());
    if (check == UserCheck::StoredPasswordUnreadable)
        tellUnreadableStoredPassword(gUsuarioSistema);
    else
        msgBox(QStringLiteral("El usuario o clave en la base de datos es incorrecto!") + CRLF +
                   QStringLiteral("Intentelo nuevamente"),
               mb::Critical, QStringLiteral("Atencion!"));
    DB_Dll& db = gDB();
    for (int attempt = 1; attempt <= Attempts; ++attempt) {
        // The dialog opens with the current database, server, user and password filled in.
        AccessDialog::Values values{db.gDBName, db.gServidor, gUsuarioSistema, gClaveSistema, 0};
        // A run without a person never shows the dialog.
        if (runmode::unattended())
            endLogin(check == UserCheck::StoredPasswordUnreadable
                         ? unreadableStoredPassword(gUsuarioSistema)
                         : QStringLiteral("El usuario %1 no pudo ingresar a la base de datos %2, y en una ejecucion "
                                          "automatica nadie puede escribir otro.")
                               .arg(gUsuarioSistema, db.gDBName));
        if (!AccessDialog::instance().showModal(values))
            endLogin(QStringLiteral("Se cancelo el ingreso del usuario %1 a la base de datos %2.")
                         .arg(gUsuarioSistema, db.gDBName));
        // What the operator confirmed is the user and password from here on.
        gUsuarioSistema = values.TxtUserId;
        gClaveSistema = values.TxtUserPassword;
        check = checkUser(gUsuarioSistema, gClaveSistema);
        if (check == UserCheck::Accepted) {
            // For example, the same database and server, compared by vb::equals, give Accepted.
            // Any other database or server gives Reconnect with the typed names, and the caller
            // connects there.
            if (vb::equals(values.TxtDbName, db.gDBName) && vb::equals(values.TxtServidor, db.gServidor))
                return {};
            return {LoginOutcome::Kind::Reconnect, values.TxtDbName, values.TxtServidor};
        }
        if (check == UserCheck::StoredPasswordUnreadable)
            tellUnreadableStoredPassword(gUsuarioSistema);
        else
            msgBox(QStringLiteral("Usuario o Clave incorrecta"), mb::Information, QStringLiteral("Atencion"));
        QString complement = QStringLiteral("0");
        // Each failed round leaves an audit row recording the failed login attempt.
        RegistraAccionComprobante(QString(), QString(), complement, true, false,
                                  QStringLiteral("Intento de inicio de sesion fallido"), QString(), false);
    }
    // Reached only after Attempts failed rounds.
    msgBox(QStringLiteral("Demasiados intentos para iniciar sesion!") + CRLF +
               QStringLiteral("Comuniquese con el administrador de sistemas"),
           mb::Critical, QStringLiteral("Atencion!"));
    // With Attempts at 3, the reason ends with "en 3 intentos".
    endLogin(QStringLiteral("El usuario %1 no pudo ingresar a la base de datos %2 en %3 intentos.")
                 .arg(gUsuarioSistema, db.gDBName)
                 .arg(Attempts));
}
