// Opening the connection: server databases (with the connection dialog and the administrator
// test) and local files.
#include "DB_Dll.h"

#include "db/AccessDialog.h"
#include "db/SessionVariables.h"
#include "platform/korvex/ClsDialogo.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/prompt/Prompter.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"
#include "platform/util/ProgramFolder.h"
#include "platform/util/TextRules.h"

namespace {

const QString CR = QStringLiteral("\r");
const QString CRLF = QStringLiteral("\r\n");

// The hints name the server and login this object tried (for gDB, its own; for a connection being
// registered, the one typed).
QString connectionErrorText(const AdoError& e, const DB_Dll& db) {
    return QStringLiteral(" Estado de Sql: ") + e.sqlState + CR + QStringLiteral("Numero de Error: ") +
           QString::number(e.number) + CR + QStringLiteral("Descripcion: ") + e.description + CR +
           QStringLiteral("Codigo Nativo: ") + QString::number(e.nativeError) + CR + CRLF +
           QStringLiteral("Nombre de Proceso: ") + paths::executableName() + CR + CRLF + CRLF +
           QStringLiteral("1. Verifique el Usuario, contraseña y base de datos") + CRLF +
           QStringLiteral("2. Verifique el nombre del servidor, quizas necesite agregarle el nombre de la instancia, "
                          "por ejemplo : ") +
           db.gServidor + QStringLiteral("\\KORVEX") + CRLF +
           QStringLiteral("3. Verifique si el inicio de sesion para el usuario ") + db.gUsuario +
           QStringLiteral(" existe") + CRLF + CRLF + CRLF + QStringLiteral(" - Desea Intentarlo Nuevamente??? ");
}

// The local file could not be found or opened: Jet's states, and what the SQLite backend reports
// for a missing or unreadable file, or one that is no (sound) database.
bool localFileUnusable(const AdoError& e) {
    static const QStringList jetStates{QStringLiteral("3024"), QStringLiteral("3051"), QStringLiteral("3044")};
    return jetStates.contains(e.sqlState) ||
           (e.source == QStringLiteral("SQLite") &&
            (e.nativeError == adoerr::NativeCannotOpenDb || e.number == adoerr::FileDamaged));
}

} // namespace

// Creates the connection on first use, and every later call returns that same object, so the
// timeout and cursor settings made on it stay in place for later opens.
Connection& DB_Dll::gCnn() {
    if (!m_cnn)
        m_cnn = std::make_unique<Connection>();
    return *m_cnn;
}

// Starts the dialog from the current database, server, system user and password. On accept, the
// typed values go into gDBName, gServidor, gUsuario and gUserPassWord, and the provider is chosen
// from the platform combo. The result is gOpenFlag, so a cancel both clears the flag and tells the
// caller to stop. The dialog is unloaded after either outcome.
bool DB_Dll::accessDialogStep() {
    AccessDialog& dialog = AccessDialog::instance();
    AccessDialog::Values values{gDBName, gServidor, gUsuarioSistema, gClaveSistema, 0};
    if (dialog.showModal(values)) {
        gOpenFlag = true;
        gDBName = values.TxtDbName;
        gServidor = values.TxtServidor;
        gUsuario = values.TxtUserId;
        gUserPassWord = values.TxtUserPassword;
        if (values.CboPlataformaDB > 0) {
            gProveedor = QStringLiteral("OraOLEDB.Oracle.1");
            // The '#' is added only when absent, so repeated passes through the dialog do not
            // stack it.
            if (!gServidor.contains(u'#'))
                gServidor += u'#';
        } else {
            gProveedor = mainObject().pSQLOLEDB();
        }
    } else {
        gOpenFlag = false;
    }
    dialog.unload();
    return gOpenFlag;
}

// Leaves gEsAdmin untouched when the database name is blank or the database has no TA_USUARIOS
// table. With MuestraError false, the user counts as an administrator without the table being
// read.
void DB_Dll::administratorTest(bool MuestraError) {
    if (vb::trim(gDBName).isEmpty())
        return;
    // The default database is set first, so the table lookup that follows runs against the named
    // database.
    gCnn().setDefaultDatabase(gDBName);
    if (!mainObject().ExisteTablaDB(QStringLiteral("TA_USUARIOS")))
        return;
    if (!MuestraError) {
        gEsAdmin = true;
        return;
    }
    const Variant administrador =
        DatosTabla(QStringLiteral("ta_usuarios"), gUsuarioSistema, QStringLiteral("Administrador"),
                   QStringLiteral("nombre"), Variant(8), QString(), true, false);
    // The column is a BIT: it reads as a Boolean ("True"), or as 1 where it is stored as a number.
    gEsAdmin = vb::equals(vb::trim(administrador.toString()), QStringLiteral("True")) ||
               vb::val(administrador.toString()) == 1;
}

// A blank ConnString builds the text from the current fields. When PideParametrosSQL is set, the
// dialog's values replace even a given ConnString. gOpenFlag starts true and is cleared only on
// the failure paths below.
void DB_Dll::OpenServerADODB(bool PideParametrosSQL, long lCursor, const QString& ConnString, bool ValidaAdmin,
                             bool MuestraError) {
    bool closedForReopen = false;
    gOpenFlag = true;
    if (gProveedor.isEmpty())
        gProveedor = pSQLOLEDB();
    gConnString = vb::trim(ConnString).isEmpty() ? serverConnectionString() : ConnString;
    if (PideParametrosSQL) {
        if (!accessDialogStep())
            return;
        gConnString = serverConnectionString();
    }

    bool opened = false;
    // Each pass either returns or retries. A retry comes after the single close on the first catch
    // branch, or after the operator answers Yes and accepts the dialog.
    for (;;) {
        try {
            // opened keeps a retry from opening again a connection that has already opened.
            if (!opened) {
                Connection& cnn = gCnn();
                cnn.setConnectionTimeout(3);
                cnn.setCursorLocation(static_cast<int>(lCursor));
                cnn.open(gConnString, QString(), QString(), -1);
                opened = true;
            }
            // Without admin validation, every user that connects counts as an administrator.
            if (!ValidaAdmin) {
                gEsAdmin = true;
                return;
            }
            administratorTest(MuestraError);
            return;
        } catch (const RuntimeError& e) {
            // An open connection is closed once and opened again, without a message.
            if (e.number() == 3705 && !closedForReopen) {
                closedForReopen = true;
                try {
                    gCnn().close();
                } catch (const RuntimeError&) {
                }
                continue;
            }
            // When messages are not wanted, every failure other than the first close-and-reopen
            // ends with gOpenFlag false.
            if (!MuestraError) {
                gOpenFlag = false;
                return;
            }
            // A retry is offered only when the connection collected provider errors. Any other
            // failure gets a plain message.
            if (!gCnn().errors().isEmpty()) {
                const AdoError first = gCnn().errors().item(0);
                const int answer = msgBox(connectionErrorText(first, *this), mb::YesNo + mb::Critical,
                                          QStringLiteral(" Error de Conexion a Base de Datos"));
                if (answer != mb::Yes) {
                    gOpenFlag = false;
                    return;
                }
                // The errors are cleared so that, on the next failure, item(0) describes that
                // failure and not this one.
                gCnn().errors().clear();
                AccessDialog::instance().hide();
                if (!accessDialogStep())
                    return;
                gConnString = serverConnectionString();
                continue;
            }
            msgBox(e.description(), mb::OkOnly);
            // A connection that never opened is not open, whatever failed on the way.
            if (!opened)
                gOpenFlag = false;
            return;
        }
    }
}

// gDBName takes whatever the dialog holds, even after a cancel. The return value is false only
// when the dialog was cancelled.
bool DB_Dll::localFileStep() {
    ClsDialogo& dialog = CmdDlg();
    dialog.Titulo = QStringLiteral("Buscar Base de Datos");
    dialog.Filtro = QStringLiteral("Base de Datos SQLite |*.sqlite;*.db");
    dialog.MostrarAbrir();
    gDBName = dialog.NombreArchivo;
    return !dialog.Cancelado;
}

void DB_Dll::OpenLocalADODB(const QString& ConnString, const QString& CadenaID, const QString& CadenaPWD) {
    for (;;) {
        // A file is asked for only while gDBName is blank, so a name that is already set is tried
        // first.
        if (vb::trim(gDBName).isEmpty() && !localFileStep())
            return;
        // A non-empty ConnString is used as given on every pass. Only an empty one is rebuilt from
        // the chosen file and the credentials.
        const QString text = ConnString.isEmpty() ? localConnectionString(CadenaID, CadenaPWD) : ConnString;
        try {
            gCnn().open(text, QString(), QString(), -1);
            // gConnString changes only after a successful open, so a failed attempt leaves the
            // previous text in place.
            gConnString = text;
            return;
        } catch (const RuntimeError& e) {
            if (!gCnn().errors().isEmpty()) {
                const AdoError first = gCnn().errors().item(0);
                // An unusable file leads to another file choice and a new attempt. Cancelling that
                // choice returns without a message.
                if (localFileUnusable(first)) {
                    if (!localFileStep())
                        return;
                    continue;
                }
                if (first.sqlState == QStringLiteral("3031")) {
                    // SQLite files carry no database password to ask for.
                    msgBox(QStringLiteral("La base de datos local pide una contraseña y este programa no abre "
                                          "bases locales protegidas con contraseña."),
                           mb::Critical);
                    return;
                }
            }
            msgBox(QString::number(e.number()) + QStringLiteral("  ") + e.description(), mb::Critical);
            return;
        }
    }
}
