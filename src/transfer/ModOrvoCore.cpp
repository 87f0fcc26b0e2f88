/*
 * Opens a web module of the service from a menu entry, signed on with a one-time ticket.
 * AbrirModuloWeb pulls the address out of the entry's --app= argument, splits it into base and
 * module, and fills a TicketData from the logged-on user and the ERP connection. AbrirConTicket
 * trims and checks that data, SolicitarTicket posts it as a form to <base>/api/vb6/auth-ticket,
 * and the ticket it returns is percent-encoded into <base>/vb6/consume?t=… and handed to
 * AbrirEdgeApp. A 428 reply makes AbrirModuloWeb ask once for the base Id through PedirIdBase,
 * which stores it in TA_CONFIGURACION, and then try again. makeOpener and installOpener plug
 * AbrirModuloWeb into the launcher's WebModuleOpener seam.
 */
#include "ModOrvoCore.h"

#include "core/ConfigStore.h"
#include "core/Globals.h"
#include "core/ProgramLauncher.h"
#include "core/WebModule.h"
#include "db/DB_Dll.h"
#include "platform/curl/HttpClient.h"
#include "platform/korvex/ClsEquipo.h"
#include "platform/prompt/Prompter.h"
#include "platform/recordset/Connection.h"
#include "platform/util/Clock.h"
#include "platform/util/ErrorLog.h"
#include "platform/util/ProcessLauncher.h"
#include "platform/util/ProgramFolder.h"
#include "platform/util/ProgramSettings.h"
#include "platform/util/RuntimeError.h"
#include "platform/util/TextRules.h"
#include "platform/util/Variant.h"

#include <algorithm>

namespace ModOrvoCore {

namespace {

const QString Crlf = QStringLiteral("\r\n");
// Title of every message box raised here.
const QString Title = QStringLiteral("OrvoCore");
const QString IdBaseKey = QStringLiteral("ORVOCORE_IDBASE");
// At most this many characters of a non-2xx reply body go into the error text.
constexpr int ReplyLimit = 500;
// The most a ticket reply may hold: a ticket, or the service's explanation, is a short text.
constexpr qsizetype TicketReplyLimit = 64 * 1024;
// The code returned when the browser is missing or did not start; every success code here is above
// 32, so callers test for > 32.
constexpr int32_t ShellNotFound = 2;

// Trimmed, so a setting that holds only blanks counts as no number.
QString supportNumber() {
    return vb::trim(ProgramSettings::instance().value(QString::fromLatin1(SupportWhatsAppKey)));
}

/// "<lead> o escribinos por WhatsApp al <n><tail>"; without a number set, the sentence ends after the
/// administrator, so no message points at a number that is not there.
QString askSupport(const QString& lead, const QString& tail) {
    const QString number = supportNumber();
    if (number.isEmpty())
        return lead + u'.';
    return lead + QStringLiteral(" o escribinos por WhatsApp al ") + number + tail;
}

/// Raises when the last statement on the ERP connection failed; the statement runner itself keeps such
/// failures in the connection's errors collection.
void raiseOnStatementError() {
    // Only the first error is raised, with its own number and description; any later ones in the
    // collection are not reported.
    const Errors& errors = gDB().gCnn().errors();
    if (errors.isEmpty())
        return;
    const AdoError& first = errors.item(0);
    throw RuntimeError(first.number, first.description);
}

/// Why a ticket request got no reply, in the operator's words. curl's own text is the error log's (see
/// SolicitarTicket).
QString requestFailure(const CurlError& e) {
    switch (e.kind()) {
    case CurlError::Kind::Resolve:
        return QStringLiteral("No se encontro el servidor de OrvoCore.");
    case CurlError::Kind::Connect:
        return QStringLiteral("No se pudo conectar con el servidor de OrvoCore.");
    case CurlError::Kind::Timeout:
        return QStringLiteral("El servidor de OrvoCore no respondio a tiempo.");
    case CurlError::Kind::TooLarge:
        // The limit is shown in KB, so 64 * 1024 bytes reads as 64.
        return QStringLiteral("OrvoCore respondio con mas de %1 KB, demasiado para un ticket.")
            .arg(TicketReplyLimit / 1024);
    case CurlError::Kind::Cancelled:
        return QStringLiteral("Se cancelo la espera de OrvoCore.");
    case CurlError::Kind::Tls:
        // Among TLS failures, a rejected peer certificate or an unreadable CA file gets the
        // certificate wording; any other TLS code gets the general secure-connection wording.
        return e.code == CURLE_PEER_FAILED_VERIFICATION || e.code == CURLE_SSL_CACERT_BADFILE
                   ? QStringLiteral("No se pudo verificar el certificado del servidor de OrvoCore.")
                   : QStringLiteral("No se pudo establecer una conexion segura con el servidor de OrvoCore.");
    case CurlError::Kind::Other:
        break;
    }
    // Kind::Other breaks out of the switch and lands on this generic line.
    return QStringLiteral("Fallo la comunicacion con el servidor de OrvoCore.");
}

// Writes one byte as % followed by two upper-case hex digits: 0xC3 becomes %C3, and 10 becomes
// %0A.
void appendEncoded(QString& out, uint32_t byte) {
    out += u'%';
    out += QStringLiteral("%1").arg(byte, 2, 16, QChar(u'0')).toUpper();
}

} // namespace

// Built on first use with default RequestOptions; requestOptions() reads whatever value the seam
// currently holds.
Seam<RequestOptions>& requestOptionsSeam() {
    static Seam<RequestOptions> seam([] { return std::make_unique<RequestOptions>(); });
    return seam;
}

// Walks the UTF-16 code units and writes the UTF-8 bytes of each character. Unreserved ASCII is
// kept as is, a blank becomes %20 and other ASCII one %XX. Units below 0x800 take two bytes, a
// valid surrogate pair four, and anything else three.
QString UrlEncode(const QString& text) {
    QString out;
    out.reserve(text.size() * 3);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' ||
            c == u'.' || c == u'_' || c == u'~') {
            out += QChar(c);
        } else if (c == u' ') {
            out += QStringLiteral("%20");
        } else if (c < 0x80) {
            appendEncoded(out, c);
        } else if (c < 0x800) {
            // Example: é is 0xE9 = 233; 0xC0 + 233/64 gives 0xC3 and 0x80 + 233%64 gives 0xA9, so
            // the output is %C3%A9.
            appendEncoded(out, 0xC0 + c / 64);
            appendEncoded(out, 0x80 + c % 64);
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            // A character beyond the 16-bit range travels as its four UTF-8 bytes, as the service reads it.
            const uint32_t cp = QChar::surrogateToUcs4(c, text.at(i + 1).unicode());
            // Example: U+1F600 gives 0xF0 + 0, 0x80 + 0x1F, 0x80 + 0x18 and 0x80 + 0, which is
            // %F0%9F%98%80.
            appendEncoded(out, 0xF0 + (cp >> 18));
            appendEncoded(out, 0x80 + ((cp >> 12) & 0x3F));
            appendEncoded(out, 0x80 + ((cp >> 6) & 0x3F));
            appendEncoded(out, 0x80 + (cp & 0x3F));
            // Skips the low surrogate that was just consumed.
            ++i;
        } else {
            // Also reached by a lone surrogate, which is written as the three bytes of its own
            // unit. Example: € (0x20AC) gives 0xE0 + 2, 0x80 + 130%64 and 0x80 + 44, which is
            // %E2%82%AC.
            appendEncoded(out, 0xE0 + c / 4096);
            appendEncoded(out, 0x80 + (c / 64) % 64);
            appendEncoded(out, 0x80 + c % 64);
        }
    }
    return out;
}

QString ExtraerUrlApp(const QString& command) {
    const QString key = QStringLiteral("--app=");
    // inStr is 1-based, with 0 meaning not found, as the checks here use it; hence the at - 1 when
    // slicing.
    const int at = vb::inStr(command, key);
    if (at == 0)
        return QString();
    QString rest = vb::trim(command.mid(at - 1 + key.size()));
    if (rest.isEmpty())
        return QString();
    qsizetype end = -1;
    if (rest.front() == u'"' || rest.front() == u'\'') {
        const QChar quote = rest.front();
        rest = rest.mid(1);
        end = rest.indexOf(quote);
    } else {
        end = rest.indexOf(u' ');
    }
    if (end >= 0)
        rest = rest.left(end);
    return vb::trim(rest);
}

QString UrlBase(const QString& url) {
    const int at = vb::inStr(url, QStringLiteral("://"));
    if (at == 0)
        return QString();
    const qsizetype slash = url.indexOf(u'/', at - 1 + 3);
    return slash >= 0 ? url.left(slash) : url;
}

QString ModuloDesdeUrl(const QString& url) {
    const QString base = UrlBase(url);
    if (base.isEmpty())
        return QString();
    QString rest = url.mid(base.size());
    if (rest.startsWith(u'/'))
        rest.remove(0, 1);
    if (const qsizetype q = rest.indexOf(u'?'); q >= 0)
        rest.truncate(q);
    if (const qsizetype h = rest.indexOf(u'#'); h >= 0)
        rest.truncate(h);
    return vb::trim(rest);
}

QString MensajeErrorTicket(long status, const QString& urlLlamada, const QString& serverBaseUrl, const QString& modulo,
                           const QString& servidor, const QString& baseDatos, const QString& usuarioSistema,
                           const QString& respuesta) {
    // Picks one hint from the status: 5xx as a range, and any status not listed gets the generic
    // hint.
    QString pista;
    if (status == 400)
        pista = QStringLiteral("La solicitud llego a OrvoCore, pero algun dato enviado no es valido. Revisar nombres "
                               "de campos y modulo.");
    else if (status == 401 || status == 403)
        pista = QStringLiteral("OrvoCore rechazo las credenciales o permisos. Revisar usuario/clave del sistema y "
                               "credenciales SQL.");
    else if (status == 404)
        pista = QStringLiteral("No existe el endpoint en esa URL. Revisar serverBaseUrl, puerto y que OrvoCore tenga "
                               "publicado POST /api/vb6/auth-ticket.");
    else if (status == 405)
        pista = QStringLiteral("El endpoint existe, pero no acepta POST. Revisar la ruta /api/vb6/auth-ticket en "
                               "OrvoCore.");
    else if (status == 428)
        pista =
            QStringLiteral("Falta configurar Cfg(\"ORVOCORE_IDBASE\") en este equipo (Id de la base en ORVO_CENTRAL).");
    else if (status >= 500 && status <= 599)
        pista = QStringLiteral("OrvoCore recibio la solicitud pero fallo del lado servidor. Revisar logs de OrvoCore.");
    else
        pista = QStringLiteral("Revisar respuesta HTTP y logs de OrvoCore.");

    QStringList lines{QStringLiteral("No se pudo obtener el ticket de OrvoCore."),
                      QString(),
                      QStringLiteral("HTTP: ") + QString::number(status),
                      QStringLiteral("URL llamada: ") + urlLlamada,
                      QStringLiteral("URL base: ") + serverBaseUrl,
                      QStringLiteral("Modulo: ") + modulo,
                      QStringLiteral("Servidor/Base SQL: ") + servidor + QStringLiteral(" / ") + baseDatos,
                      QStringLiteral("Usuario sistema: ") + usuarioSistema,
                      QString(),
                      QStringLiteral("Pista: ") + pista};
    // Lines are joined with CRLF, and the blank entries show as empty lines between groups; the
    // reply is added only when it is not blank.
    QString text = lines.join(Crlf);
    if (!vb::trim(respuesta).isEmpty())
        text += Crlf + Crlf + QStringLiteral("Respuesta OrvoCore:") + Crlf + respuesta;
    return text;
}

QString SolicitarTicket(const TicketData& data, bool& requiereIdBase, QString& mensajeError) {
    // serverBaseUrl arrives without a trailing /, because AbrirConTicket chops it, so the path
    // joins with a single slash.
    const QString endpoint = data.serverBaseUrl + QStringLiteral("/api/vb6/auth-ticket");
    // Every value is percent-encoded, so an & or = inside a password cannot split the form fields.
    QString body = QStringLiteral("servidor=") + UrlEncode(data.servidor) + QStringLiteral("&baseDatos=") +
                   UrlEncode(data.baseDatos) + QStringLiteral("&usuarioSql=") + UrlEncode(data.usuarioSql) +
                   QStringLiteral("&passwordSql=") + UrlEncode(data.passwordSql) + QStringLiteral("&usuarioSistema=") +
                   UrlEncode(data.usuarioSistema) + QStringLiteral("&passwordSistema=") +
                   UrlEncode(data.passwordSistema) + QStringLiteral("&modulo=") + UrlEncode(data.modulo);
    if (!vb::trim(data.nombreSesion).isEmpty())
        body += QStringLiteral("&nombreSesion=") + UrlEncode(data.nombreSesion);
    if (!vb::trim(data.idBaseCentral).isEmpty())
        body += QStringLiteral("&idBaseCentral=") + UrlEncode(data.idBaseCentral);

    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = endpoint;
    request.headers = {{"Accept", "text/plain"}};
    request.contentType = "application/x-www-form-urlencoded; charset=utf-8";
    // toLatin1 loses nothing here, because UrlEncode leaves only ASCII.
    request.body = body.toLatin1(); // plain ASCII after the encoding
    request.timeouts = requestOptions().timeouts;
    request.caFile = requestOptions().caFile;
    request.wait = HttpWait::Blocking;
    // A larger reply fails as CurlError::Kind::TooLarge, which requestFailure reports together
    // with the limit.
    request.maxReplyBytes = TicketReplyLimit;

    const HttpResult result = HttpClient::send(request);
    // No HTTP reply at all, only a transport failure; requiereIdBase is left as the caller set it.
    if (!result.ok()) {
        // The box says what happened in the operator's words; curl's own text goes to the error log.
        errorlog::append(errorlog::tempLogPath(),
                         errorlog::formatLine(Clock::instance().now(), QStringLiteral("- SolicitarTicket"),
                                              QStringLiteral("No se pudo solicitar el ticket a OrvoCore (") + endpoint +
                                                  QStringLiteral("): ") + result.error().message(),
                                              QString(), QString()));
        QStringList lines{QStringLiteral("No se pudo solicitar el ticket a OrvoCore."),
                          QStringLiteral("URL: ") + endpoint, QStringLiteral("Modulo: ") + data.modulo,
                          QStringLiteral("Base: ") + data.servidor + QStringLiteral(" / ") + data.baseDatos,
                          QStringLiteral("Detalle: ") + requestFailure(result.error())};
        if (const QString logged = errorlog::detailInLog(); !logged.isEmpty())
            lines << logged;
        mensajeError = lines.join(Crlf);
        return QString();
    }
    const HttpReply& reply = result.reply();
    // Any status outside 200–299 is an error. Only 428 marks that the service wants the base Id,
    // and AbrirModuloWeb answers that by asking for it.
    if (reply.status < 200 || reply.status >= 300) {
        requiereIdBase = reply.status == 428;
        // Trimmed first, then cut to ReplyLimit characters.
        const QString answer = vb::trim(reply.text()).left(ReplyLimit);
        mensajeError = MensajeErrorTicket(reply.status, endpoint, data.serverBaseUrl, data.modulo, data.servidor,
                                          data.baseDatos, data.usuarioSistema, answer);
        return QString();
    }
    // The trimmed body of a 2xx reply is the ticket. A blank body comes back as empty text with
    // mensajeError untouched, and AbrirConTicket then supplies its own message.
    return vb::trim(reply.text());
}

int32_t AbrirEdgeApp(const QString& url) {
    const QString argument = QStringLiteral("--app=") + url;
    const QString browser = RutaEdge();
    if (!browser.isEmpty()) {
        // The whole --app=<url> is passed as a single entry of the argument list.
        const qint64 pid = ProcessLauncher::instance().startDetached(browser, {argument}, QString());
        // A started process id is clamped to the range 33..INT32_MAX, so callers always read it as
        // success (above 32); a pid of 0 or below means the start failed.
        return pid > 0 ? static_cast<int32_t>(std::clamp<qint64>(pid, 33, INT32_MAX)) : ShellNotFound;
    }
    // A browser the setting names but that is not there is a missing program, as the shell reports it; with
    // no setting and no app-mode browser the address goes to the URL handler.
    if (!vb::trim(ProgramSettings::instance().value(QString::fromLatin1(BrowserCommandKey))).isEmpty())
        return ShellNotFound;
    // The handler's result counts as started only above 32, and is capped at INT32_MAX.
    const qint64 code = ClsEquipo::instance().openWithHandler(url);
    return code > 32 ? static_cast<int32_t>(std::min<qint64>(code, INT32_MAX)) : ShellNotFound;
}

bool AbrirConTicket(const TicketData& data, bool& requiereIdBase, QString& mensajeError) {
    // Both outputs are reset first, so the caller sees only this attempt's outcome.
    mensajeError.clear();
    requiereIdBase = false;
    try {
        // A copy, so the trimming below leaves the caller's data as it was.
        TicketData sent = data;
        sent.serverBaseUrl = vb::trim(data.serverBaseUrl);
        if (sent.serverBaseUrl.endsWith(u'/'))
            sent.serverBaseUrl.chop(1);
        sent.modulo = vb::trim(data.modulo);

        // Checked in this order, and the first blank field gives its message before any request is
        // sent. Fields other than the base URL and the module are tested trimmed but sent as
        // given.
        const std::pair<const QString*, const char*> checks[] = {
            {&sent.serverBaseUrl, "Falta serverBaseUrl."},
            {&sent.modulo, "Falta modulo."},
            {&sent.servidor, "Falta servidor SQL."},
            {&sent.baseDatos, "Falta base de datos."},
            {&sent.usuarioSql, "Falta usuario SQL."},
            {&sent.passwordSql, "Falta clave SQL."},
            {&sent.usuarioSistema, "Falta usuario del sistema."},
            {&sent.passwordSistema, "Falta clave del sistema."},
        };
        for (const auto& [value, text] : checks) {
            if (vb::trim(*value).isEmpty()) {
                mensajeError = QString::fromUtf8(text);
                return false;
            }
        }

        const QString ticket = SolicitarTicket(sent, requiereIdBase, mensajeError);
        if (ticket.isEmpty()) {
            // SolicitarTicket leaves mensajeError empty when a 2xx reply carried a blank body.
            if (mensajeError.isEmpty())
                mensajeError = QStringLiteral("OrvoCore no devolvio ticket.");
            return false;
        }
        const QString url = sent.serverBaseUrl + QStringLiteral("/vb6/consume?t=") + UrlEncode(ticket);
        const int32_t code = AbrirEdgeApp(url);
        // Above 32 is AbrirEdgeApp's success range; 2 means the browser was missing or did not
        // start.
        if (code > 32)
            return true;
        mensajeError = QStringLiteral("No se pudo abrir OrvoCore en modo app de Edge.") + Crlf +
                       QStringLiteral("URL: ") + url + Crlf + QStringLiteral("Comando: msedge --app=") + url + Crlf +
                       QStringLiteral("Codigo ShellExecute: ") + QString::number(code);
        return false;
    } catch (const RuntimeError& e) {
        mensajeError = QStringLiteral("No se pudo abrir OrvoCore.") + Crlf + e.description();
        return false;
    }
}

bool PedirIdBase() {
    const QString prompt =
        QStringList{
            QStringLiteral("Este equipo todavia no tiene configurado el Id de base de OrvoCore SaaS."), QString(),
            QStringLiteral("Es el numero que identifica esta base en ORVO_CENTRAL (Admin > Bases dentro de "
                           "OrvoCore)."),
            QString(),
            askSupport(QStringLiteral("Si no lo sabes, consultale al administrador del sistema"), QStringLiteral("."))}
            .join(Crlf);
    // A cancelled box gives no value and is treated the same as an empty answer.
    const QString answer = vb::trim(Prompter::instance()
                                        .inputBox(prompt, QStringLiteral("OrvoCore - Falta un dato de configuracion"))
                                        .value_or(QString()));
    if (answer.isEmpty()) {
        msgBox(QStringLiteral("No se configuro el Id de base.") + Crlf +
                   askSupport(QStringLiteral("Consultale al administrador del sistema"),
                              QStringLiteral(" para poder abrir este modulo.")),
               mb::Information, Title);
        return false;
    }
    if (!Variant(answer).isNumeric()) {
        msgBox(QStringLiteral("El Id de base tiene que ser un numero.") + Crlf +
                   askSupport(QStringLiteral("Consultale al administrador del sistema"), QStringLiteral(".")),
               mb::Exclamation, Title);
        return false;
    }
    try {
        // Inside the try block, so a RuntimeError from the conversion is reported the same way as
        // a save failure.
        const int32_t n = Variant(answer).toInt32();
        if (n <= 0) {
            msgBox(QStringLiteral("El Id de base no es valido."), mb::Exclamation, Title);
            return false;
        }
        // Rebuilt from the integer, so the SQL text holds only digits, whatever was typed: 007 is
        // stored as 7.
        const QString value = QString::number(n);
        DB_Dll& db = gDB();
        long affected = 0;
        // The insert creates the row when it is absent, and the update then sets VALOR whether the
        // row is new or already existed.
        QString insert = QStringLiteral("IF NOT EXISTS(SELECT 1 FROM TA_CONFIGURACION WHERE CLAVE = 'ORVOCORE_IDBASE') "
                                        "INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', "
                                        "'ORVOCORE_IDBASE', '") +
                         value + QStringLiteral("')");
        db.EjecutaConsultaSQL(insert, affected);
        // Failures from EjecutaConsultaSQL only land in the connection's errors; raising here
        // stops the update from running after a failed insert.
        raiseOnStatementError();
        affected = 0;
        QString update = QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = '") + value +
                         QStringLiteral("' WHERE CLAVE = 'ORVOCORE_IDBASE'");
        db.EjecutaConsultaSQL(update, affected);
        raiseOnStatementError();
    } catch (const RuntimeError& e) {
        msgBox(QStringLiteral("No se pudo guardar el Id de base.") + Crlf + e.description(), mb::Critical, Title);
        return false;
    }
    return true;
}

bool AbrirModuloWeb(const QString& command, bool mostrarMensajes) {
    const QString url = ExtraerUrlApp(command);
    // "directo=1" anywhere in the address marks a direct link. Without it, or without a base and a
    // module, false leaves the entry untouched.
    if (url.isEmpty() || !vb::contains(url, QStringLiteral("directo=1")))
        return false;
    const QString base = UrlBase(url);
    const QString modulo = ModuloDesdeUrl(url);
    if (base.isEmpty() || modulo.isEmpty())
        return false;

    // From here on the entry is handled, whatever happens.
    try {
        TicketData data;
        data.serverBaseUrl = base;
        data.modulo = modulo;
        data.usuarioSistema = gUsuarioSistema;
        data.passwordSistema = gClaveSistema;
        // The executable name, the user and the machine name, joined by |.
        data.nombreSesion =
            paths::executableName() + u'|' + gUsuarioSistema + u'|' + ClsEquipo::instance().NombreEquipo();
        bool retried = false;
        // At most two rounds: the second one runs only after a 428 and a base Id that was stored.
        for (;;) {
            // Read again on each round, after PedirIdBase may have stored a new value.
            data.idBaseCentral = vb::trim(Cfg(IdBaseKey));
            const DB_Dll& db = gDB();
            data.servidor = db.gServidor;
            data.baseDatos = db.gDBName;
            data.usuarioSql = db.gUsuario;
            data.passwordSql = db.gUserPassWord;
            bool requiereIdBase = false;
            QString mensajeError;
            if (AbrirConTicket(data, requiereIdBase, mensajeError))
                return true;
            // Any failure other than a first 428 ends here; true is still returned, because the
            // entry has been handled.
            if (!requiereIdBase || retried) {
                if (mostrarMensajes)
                    msgBox(mensajeError, mb::Critical, Title);
                return true;
            }
            retried = true;
            // PedirIdBase has already told the user why it stopped, so no second box is shown.
            if (!PedirIdBase())
                return true;
        }
    } catch (const RuntimeError& e) {
        if (mostrarMensajes)
            msgBox(QStringLiteral("No se pudo abrir OrvoCore.") + Crlf + e.description(), mb::Critical, Title);
        return true;
    }
}

namespace {
// Adapts the free function to the launcher's WebModuleOpener interface.
class OrvoCoreOpener : public WebModuleOpener {
public:
    bool AbrirModuloWeb(const QString& entry, bool showMessages) override {
        return ModOrvoCore::AbrirModuloWeb(entry, showMessages);
    }
};
} // namespace

std::unique_ptr<WebModuleOpener> makeOpener() {
    return std::make_unique<OrvoCoreOpener>();
}

void installOpener() {
    WebModuleOpener::seam().install(makeOpener());
}

} // namespace ModOrvoCore
