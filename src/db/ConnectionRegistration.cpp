#include "ConnectionRegistration.h"

#include "db/AccessDialog.h"
#include "db/DB_Dll.h"
#include "db/SavedConnections.h"
#include "db/SqlLogin.h"
#include "platform/prompt/Prompter.h"
#include "platform/recordset/AdoConstants.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/ConnectionText.h"
#include "platform/util/ProcessLauncher.h"
#include "platform/util/ProgramFolder.h"
#include "platform/util/RuntimeError.h"
#include "platform/util/TextRules.h"
#include "platform/util/WorkGuard.h"

#include <QFileInfo>
#include <QProcess>

namespace {

/// While a registration runs, the dialog that started it is on screen: the second test's error box
/// must not show it a second time, so its "try again" ends the test instead.
class AccessDialogSuspended {
public:
    AccessDialogSuspended() : m_override(AccessDialog::seam(), std::unique_ptr<AccessDialog>()) {}

private:
    SeamOverride<AccessDialog> m_override;
};

/// The second test: the typed user and password, through the database class's opening with its
/// error box, on an object of its own.
bool opensWithTypedLogin(const QString& servidor, const QString& dbName, const QString& usuario,
                         const QString& password) {
    AccessDialogSuspended suspended;
    DB_Dll probe;
    probe.gServidor = servidor;
    probe.gDBName = dbName;
    probe.gUsuario = usuario;
    probe.gUserPassWord = password;
    // The administrator test belongs to a session; this object has none.
    probe.OpenServerADODB(false, ado::UseClient, QString(), false, true);
    const bool opened = probe.gOpenFlag && probe.gCnn().state() == ado::StateOpen;
    try {
        if (probe.gCnn().state() == ado::StateOpen)
            probe.gCnn().close();
    } catch (const RuntimeError&) {
    }
    return opened;
}

/// Errors of a registration step after which it simply goes on (a connection already closed, a
/// service already running or stopped).
bool carriesOn(int32_t number) {
    return number == 3704 || number == -2147023840 || number == 1056 || number == 440 || number == 20480;
}

} // namespace

bool ExisteBaseDeDatos(const QString& Servidor, const QString& Dbname, const QString& Usuario, const QString& Password,
                       const QString& Proveedor) {
    const QString text =
        QStringLiteral("PROVIDER=") + Proveedor + QStringLiteral(";Server=") + ConnectionText::textValue(Servidor) +
        QStringLiteral(";Database =") + ConnectionText::textValue(Dbname) + QStringLiteral(";UId=") +
        ConnectionText::textValue(Usuario) + QStringLiteral(";Pwd=") + ConnectionText::textValue(Password) + u';';
    Connection cnn;
    cnn.setConnectionTimeout(gDB().gCnn().connectionTimeout());
    try {
        cnn.open(text, QString(), QString(), -1);
        cnn.close();
        return true;
    } catch (const RuntimeError&) {
        return false;
    }
}

bool registrarConexion(const QString& clave, const QString& servidor, const QString& dbName, const QString& usuario,
                       const QString& password) {
    const QString database = vb::upper(dbName);
    const std::optional<QString> sqlUser = SqlLogin::user(database);
    const std::optional<QString> sqlPassword = SqlLogin::password(database);
    try {
        const bool opened = (sqlUser && sqlPassword &&
                             ExisteBaseDeDatos(servidor, database, *sqlUser, *sqlPassword, gDB().pSQLOLEDB())) ||
                            opensWithTypedLogin(servidor, dbName, usuario, password);
        if (!opened) {
            msgBox(QStringLiteral("NO SE PUDO CONECTAR AL SERVIDOR ") + servidor +
                       QStringLiteral(" VERIFIQUE EL NOMBRE DE USUARIO Y PASSWORD INGRESADO"),
                   mb::Information, QStringLiteral("AVISO AL OPERADOR"));
            return false;
        }
        // The line keeps the database name as user and password, whichever login opened.
        GrabarBaseEnArchivo(clave, dbName, dbName, dbName, servidor);
    } catch (const RuntimeError& e) {
        if (!carriesOn(e.number())) {
            const QString number = e.number() >= 0 ? u' ' + QString::number(e.number()) : QString::number(e.number());
            msgBox(QStringLiteral("SQL Server start failed.  \rSQL-DMO error:  ") + number + u' ' + e.description(),
                   mb::OkOnly, defaultPromptTitle());
        }
    }
    startOdbcTool(servidor, dbName);
    return true;
}

void startOdbcTool(const QString& servidor, const QString& dbName) {
    const QString folder = paths::programFolder();
    for (const char* name : {"ODBC", "ODBC.exe"}) {
        const QFileInfo tool(paths::findCaseBlind(folder, QString::fromLatin1(name)));
        if (tool.isFile()) {
            ProcessLauncher::instance().startDetached(
                tool.absoluteFilePath(),
                {QStringLiteral("Server=") + servidor + QStringLiteral(";DB=") + dbName + u';'}, folder);
            return;
        }
    }
}

bool EjecutarCmdRegDB(const QString& Archivo, QString& ErrDevuelto) {
    QStringList words = QProcess::splitCommand(Archivo);
    QProcess process;
    if (!words.isEmpty())
        process.start(paths::toUnixPath(words.takeFirst()), words);
    if (!process.waitForStarted()) {
        ErrDevuelto = QStringLiteral("Error al ejecutar el comando");
        return false;
    }
    while (process.state() != QProcess::NotRunning) {
        WorkGuard::processEvents();
        process.waitForFinished(50);
    }
    return true;
}
