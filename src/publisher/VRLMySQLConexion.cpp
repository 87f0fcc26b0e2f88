#include "VRLMySQLConexion.h"

#include "WebCommand.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/prompt/Prompter.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"
#include "platform/util/RuntimeError.h"

#include <memory>

namespace {

constexpr int DefaultPort = 3306;
constexpr int CommandTimeout = 40;
/// ADO's adUseNone, which the web connection asks for; every cursor is a client one here anyway.
constexpr int CursorLocationNone = 1;

struct WebObjects {
    std::unique_ptr<Connection> connection = std::make_unique<Connection>();
    std::unique_ptr<WebCommand> command = std::make_unique<WebCommand>();
    std::unique_ptr<Recordset> recordset = std::make_unique<Recordset>();
};

WebObjects& objects() {
    static WebObjects o;
    return o;
}

QString braced(const QString& value) {
    QString v = value;
    v.replace(u'}', QStringLiteral("}}"));
    return u'{' + v + u'}';
}

} // namespace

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

QString mysqlConnectionText(const QString& server, const QString& database, const QString& user,
                            const QString& password) {
    return QStringLiteral("DRIVER={MySQL ODBC 3.51 Driver};DATABASE=%1;SERVER=%2;UID=%3;PWD=%4;PORT=%5;OPTION=3;")
        .arg(braced(database), braced(server), braced(user), braced(password))
        .arg(mysqlPort());
}

void ConectarMySQL(const QString& servidor, const QString& baseDatos, const QString& usuario, const QString& clave,
                   const QString&) {
    AbrirConexionMySQL(servidor, baseDatos, usuario, clave, QString());
}

bool AbrirConexionMySQL(const QString& servidor, const QString& baseDatos, const QString& usuario, const QString& clave,
                        const QString&) {
    WebObjects& o = objects();
    for (int paso = 1; paso <= 7; ++paso) {
        try {
            switch (paso) {
            case 1:
                // The previous connection is released (closed) here; what it sent stays in the web database.
                o.connection = std::make_unique<Connection>();
                break;
            case 2:
                o.command = std::make_unique<WebCommand>();
                break;
            case 3:
                o.recordset = std::make_unique<Recordset>();
                break;
            case 4:
                o.connection->setCommandTimeout(CommandTimeout);
                break;
            case 5:
                o.connection->setCursorLocation(CursorLocationNone);
                break;
            case 6:
                o.connection->open(mysqlConnectionText(servidor, baseDatos, usuario, clave));
                break;
            case 7:
                o.command->setActiveConnection(*o.connection);
                break;
            }
        } catch (const RuntimeError& e) {
            const int answer = ClsHerramientas::instance().MostrarError(e.info());
            if (answer == mb::Retry)
                --paso;
            else if (answer != mb::Ignore)
                break;
        }
    }
    return o.connection->state() == ado::StateOpen;
}
