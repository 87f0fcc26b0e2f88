#include "UsuarioValido.h"

#include "core/AuditRows.h"
#include "core/Globals.h"
#include "core/ProcessEnd.h"
#include "db/AccessDialog.h"
#include "db/DB_Dll.h"
#include "db/SqlLogin.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/prompt/Prompter.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"
#include "platform/util/RunMode.h"
#include "platform/util/TextRules.h"

namespace {

const QString CRLF = QStringLiteral("\r\n");
constexpr int Attempts = 3;

/// The database's own name logs in only with the SQL login password of the settings.
bool isDatabaseLogin(const QString& usuario, const QString& clave) {
    const QString database = gDB().gDBName;
    if (vb::trim(database).isEmpty() || !vb::equals(database, usuario))
        return false;
    const std::optional<QString> password = SqlLogin::password(database);
    return password && vb::equals(*password, clave);
}

void setAdministrator(bool on) {
    gUserIsAdministrator = on;
    gDB().gEsAdmin = on;
}

[[noreturn]] void endLogin(const QString& reason) {
    endProcess(ExitStatus::StartupFailed, QStringLiteral("VerificaConexion"), reason);
}

} // namespace

bool UsuarioValido(const QString& Usuario, const QString& Clave) {
    if (isDatabaseLogin(Usuario, Clave)) {
        gUsuarioSistema = Usuario;
        return true;
    }
    DB_Dll& db = gDB();
    const ClsHerramientas& h = ClsHerramientas::instance();
    QString statement = QStringLiteral("SELECT * FROM TA_USUARIOS WHERE NOMBRE = ") +
                        db.SQLValue(Variant(vb::trim(Usuario))) +
                        QStringLiteral(" AND (SISTEMA = 'rk512tw' OR SISTEMA = 'ORVO')");
    Recordset rs;
    db.AbrirRecordset(statement, rs, &db.gCnn(), ado::OpenForwardOnly, ado::LockReadOnly, -1, true);
    bool valid = false;
    bool administrator = false;
    if (rs.state() == ado::StateOpen && !rs.eof()) {
        gUsuarioSistema = Usuario;
        const std::optional<QString> stored =
            h.decodeStored(h.ValorCampo(rs.value(QStringLiteral("Password"))).toString());
        valid = stored && vb::equals(*stored, Clave);
        administrator = h.ValorCampo(rs.value(QStringLiteral("Administrador"))).toBool();
    }
    db.CierraRecordset(rs);
    setAdministrator(valid && administrator);
    return valid;
}

LoginOutcome checkLogin() {
    if (UsuarioValido(gUsuarioSistema, gClaveSistema))
        return {};
    msgBox(QStringLiteral("El usuario o clave en la base de datos es incorrecto!") + CRLF +
               QStringLiteral("Intentelo nuevamente"),
           mb::Critical, QStringLiteral("Atencion!"));
    DB_Dll& db = gDB();
    for (int attempt = 1; attempt <= Attempts; ++attempt) {
        AccessDialog::Values values{db.gDBName, db.gServidor, gUsuarioSistema, gClaveSistema, 0};
        // A run without a person never shows the dialog.
        if (runmode::unattended())
            endLogin(QStringLiteral("El usuario %1 no pudo ingresar a la base de datos %2, y en una ejecucion "
                                    "automatica nadie puede escribir otro.")
                         .arg(gUsuarioSistema, db.gDBName));
        if (!AccessDialog::instance().showModal(values))
            endLogin(QStringLiteral("Se cancelo el ingreso del usuario %1 a la base de datos %2.")
                         .arg(gUsuarioSistema, db.gDBName));
        // What the operator confirmed is the user and password from here on.
        gUsuarioSistema = values.TxtUserId;
        gClaveSistema = values.TxtUserPassword;
        if (UsuarioValido(gUsuarioSistema, gClaveSistema)) {
            if (vb::equals(values.TxtDbName, db.gDBName) && vb::equals(values.TxtServidor, db.gServidor))
                return {};
            return {LoginOutcome::Kind::Reconnect, values.TxtDbName, values.TxtServidor};
        }
        msgBox(QStringLiteral("Usuario o Clave incorrecta"), mb::Information, QStringLiteral("Atencion"));
        QString complement = QStringLiteral("0");
        RegistraAccionComprobante(QString(), QString(), complement, true, false,
                                  QStringLiteral("Intento de inicio de sesion fallido"), QString(), false);
    }
    msgBox(QStringLiteral("Demasiados intentos para iniciar sesion!") + CRLF +
               QStringLiteral("Comuniquese con el administrador de sistemas"),
           mb::Critical, QStringLiteral("Atencion!"));
    endLogin(QStringLiteral("El usuario %1 no pudo ingresar a la base de datos %2 en %3 intentos.")
                 .arg(gUsuarioSistema, db.gDBName)
                 .arg(Attempts));
}
