#pragma once

#include <QString>

/// Whether the user may enter: a known user of the suite (TA_USUARIOS, program family 'rk512tw' or
/// 'ORVO') whose stored password, decoded, equals `Clave` without regard to letter case, or the ERP
/// database's own name with the SQL login password of the settings. A found user becomes
/// gUsuarioSistema. The administrator flag (gUserIsAdministrator and gDB().gEsAdmin) is the user's row
/// only when the check succeeds, False when it fails; the database's own login leaves it as it is. A stored
/// password that cannot be decoded (changed, or made with another key) matches nothing, not even an
/// empty one. A failure to read the users raises.
bool UsuarioValido(const QString& Usuario, const QString& Clave);

/// How the user check ended.
enum class UserCheck {
    Accepted,
    Refused, ///< no such user, or another password
    /// The user's stored password cannot be decoded with this program folder's key (ClaveCodificacion):
    /// it was stored by an installation with another key, or changed. No password can match it here.
    StoredPasswordUnreadable,
};
/// UsuarioValido, saying why a user was not accepted.
UserCheck checkUser(const QString& Usuario, const QString& Clave);

/// How the user check of start-up ended when it did not end the program.
struct LoginOutcome {
    enum class Kind {
        Accepted,  ///< the user may enter on this connection
        Reconnect, ///< accepted in the dialog, which names another database or server: connect there
    };
    Kind kind = Kind::Accepted;
    QString dbName; ///< with Reconnect: the database the dialog names
    QString server; ///< with Reconnect: the server the dialog names
};

/// Start-up's user check: UsuarioValido of gUsuarioSistema and gClaveSistema, and when it fails the
/// message and up to three attempts in the connection and login dialog, each failure with its box and
/// audit row. A stored password this installation cannot decode is told as such (the key setting and
/// KXERR.LOG named), never as a wrong password. The busy banner steps aside while the person is asked.
/// Cancelling the dialog (an unattended run has none) and a third failure end the process with a start-up
/// failure and its reason.
LoginOutcome checkLogin();
