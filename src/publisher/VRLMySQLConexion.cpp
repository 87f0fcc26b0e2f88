#include "VRLMySQLConexion.h"

#include "WebCommand.h"
#include "core/TratamientoErrores.h"
#include "platform/prompt/Prompter.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"
#include "platform/util/ProgramSettings.h"
#include "platform/util/RuntimeError.h"
#include "platform/util/Seam.h"
#include "platform/util/TextRules.h"
#include "platform/util/WorkGuard.h"

#include <QHash>
#include <memory>

namespace {

constexpr int DefaultPort = 3306;
constexpr int CommandTimeout = 40;
/// ADO's adUseNone, which the web connection asks for; every cursor is a client one here anyway.
constexpr int CursorLocationNone = 1;

struct WebObjects {
    std::shared_ptr<Connection> connection = std::make_shared<Connection>();
    std::shared_ptr<WebCommand> command = std::make_shared<WebCommand>();
    std::shared_ptr<Recordset> recordset = std::make_shared<Recordset>();
    QHash<QString, WebTableKind> tables; ///< by lower-case name, as the open connection learnt them
};

WebObjects& objects() {
    static WebObjects o;
    // Shared with the snapshots, which put the objects back (a connection a test opened is released with them).
    [[maybe_unused]] static const bool entered =
        processstate::addVariables(o.connection, o.command, o.recordset, o.tables);
    return o;
}

QString braced(const QString& value) {
    QString v = value;
    v.replace(u'}', QStringLiteral("}}"));
    return u'{' + v + u'}';
}

/// Asks the web database which engine holds each table the upload writes, and whether it rolls back.
QHash<QString, WebTableKind> learnTables(Connection& connection) {
    QHash<QString, WebTableKind> tables;
    try {
        Recordset rs = connection.execute(QStringLiteral(
            "SELECT t.TABLE_NAME, t.ENGINE, e.TRANSACTIONS FROM information_schema.TABLES t LEFT JOIN "
            "information_schema.ENGINES e ON e.ENGINE = t.ENGINE WHERE t.TABLE_SCHEMA = DATABASE() AND t.TABLE_NAME "
            "IN ('cuentas','catalogos','rubros','vendedores','clientes','articulos','precios')"));
        for (; rs.state() == ado::StateOpen && !rs.eof(); rs.moveNext()) {
            WebTableKind kind;
            kind.engine = rs.field(1).value().toString();
            kind.transactional = rs.field(2).value().toString().compare(u"YES", Qt::CaseInsensitive) == 0;
            tables.insert(rs.field(0).value().toString().toLower(), kind);
        }
    } catch (const RuntimeError& e) {
        // Nothing learnt: every table is then written as one that cannot roll back, which is slower but
        // never duplicates a row or claims a rollback.
        logSkippedStep(QStringLiteral("AbrirConexionMySQL"), QStringLiteral("information_schema"), e.info());
        tables.clear();
    }
    return tables;
}

/// While the web database is waited for, the window repaints and the banner's "Cancelar" works; a cancel gives
/// the wait up at once.
bool keepWaitingForTheWeb() {
    WorkGuard::processEvents();
    return !WorkGuard::stopRequested();
}

/// The sentence the operator reads when step `paso` of the opening failed.
QString openingFailure(int paso, const QString& server, const QString& database, const Errors& errors) {
    if (paso != 6)
        return QStringLiteral("No se pudo preparar la conexion con la base de datos de la tienda web");
    QString text = QStringLiteral("No se pudo conectar con la base de datos de la tienda web (servidor %1, base %2)")
                       .arg(vb::trim(server), vb::trim(database));
    const QString cause = webConnectionFailureCause(errors);
    return cause.isEmpty() ? text : text + QStringLiteral(": ") + cause;
}

} // namespace

QString webConnectionFailureCause(const Errors& errors) {
    for (const AdoError& e : errors) {
        if (e.sqlState == u"28000" || e.nativeError == adoerr::NativeLoginFailed)
            return QStringLiteral("el servidor no acepto el usuario o la clave");
        switch (e.nativeError) {
        case 1044:
            return QStringLiteral("el usuario no tiene permiso sobre esa base de datos");
        case 1049:
            return QStringLiteral("el servidor no tiene esa base de datos");
        case 2002:
        case 2003:
            return QStringLiteral("el servidor no acepta conexiones (esta apagado, o el puerto no es el de la base de "
                                  "datos)");
        case 2005:
            return QStringLiteral("no se encontro un servidor con ese nombre");
        case 2006:
        case 2013:
            return QStringLiteral("el servidor no respondio a tiempo");
        default:
            break;
        }
        if (e.sqlState == u"HYT00" || e.sqlState == u"HYT01")
            return QStringLiteral("el servidor no respondio a tiempo");
    }
    return QString();
}

WebTableKind webTableKind(const QString& table) {
    return objects().tables.value(table.toLower());
}

Connection& gCnnMySQL() {
    return *objects().connection;
}

WebCommand& gCmdMySQL() {
    return *objects().command;
}

Recordset& gRsMySQL() {
    return *objects().recordset;
}

int mysqlPort() {
    bool ok = false;
    const int port = qEnvironmentVariable("EM_TAVELIN_MYSQL_PORT").trimmed().toInt(&ok);
    return ok && port > 0 && port < 65536 ? port : DefaultPort;
}

int webLinkTimeout() {
    bool ok = false;
    const int seconds = vb::trim(ProgramSettings::instance().value(QLatin1String(WebLinkTimeoutKey))).toInt(&ok);
    return ok && seconds > 0 ? seconds : DefaultWebLinkTimeout;
}

QString mysqlConnectionText(const QString& server, const QString& database, const QString& user,
                            const QString& password) {
    // The driver waits for the server without end unless told otherwise: a host that froze, or a network
    // that drops packets without a reset, would hold the run (and its lock) for ever.
    return QStringLiteral("DRIVER={MySQL ODBC 3.51 Driver};DATABASE=%1;SERVER=%2;UID=%3;PWD=%4;PORT=%5;OPTION=3;"
                          "READ_TIMEOUT=%6;WRITE_TIMEOUT=%6;")
        .arg(braced(database), braced(server), braced(user), braced(password))
        .arg(mysqlPort())
        .arg(webLinkTimeout());
}

bool ConectarMySQL(const QString& servidor, const QString& baseDatos, const QString& usuario, const QString& clave,
                   const QString&) {
    return AbrirConexionMySQL(servidor, baseDatos, usuario, clave, QString());
}

bool AbrirConexionMySQL(const QString& servidor, const QString& baseDatos, const QString& usuario, const QString& clave,
                        const QString&) {
    WebObjects& o = objects();
    for (int paso = 1; paso <= 7; ++paso) {
        try {
            switch (paso) {
            case 1:
                // The previous connection is released (closed) here; what it sent stays in the web database.
                o.connection = std::make_shared<Connection>();
                o.tables.clear();
                break;
            case 2:
                o.command = std::make_shared<WebCommand>();
                break;
            case 3:
                o.recordset = std::make_shared<Recordset>();
                break;
            case 4:
                o.connection->setCommandTimeout(CommandTimeout);
                break;
            case 5:
                o.connection->setCursorLocation(CursorLocationNone);
                break;
            case 6:
                // The driver blocks until the server answers or its time-outs pass: the wait runs on a thread of
                // its own, so the window stays alive and a cancel ends it at once.
                if (!o.connection->openWhile(keepWaitingForTheWeb,
                                             mysqlConnectionText(servidor, baseDatos, usuario, clave)))
                    return false;
                break;
            case 7:
                // After "Omitir" on an open that failed there is no connection to bind the command to: that cause
                // has been asked about once, and is not asked about again.
                if (o.connection->state() != ado::StateOpen)
                    return false;
                o.command->setActiveConnection(*o.connection);
                break;
            }
        } catch (const RuntimeError& e) {
            // A cancel asked while the server was waited for has been answered already: nothing more to ask.
            if (WorkGuard::stopRequested())
                return false;
            const int answer =
                reportFailure(QStringLiteral("AbrirConexionMySQL"),
                              openingFailure(paso, servidor, baseDatos, o.connection->errors()), e.info());
            if (answer == mb::Retry)
                --paso;
            else if (answer != mb::Ignore)
                break;
        }
    }
    if (o.connection->state() != ado::StateOpen)
        return false;
    o.tables = learnTables(*o.connection);
    return true;
}
