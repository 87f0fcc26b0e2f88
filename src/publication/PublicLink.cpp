/*
 * Produces the public link of a catalogue. In web-catalogue mode, catalogueLink first works out
 * IdWeb and IdBase. publicLinkRequest then gathers the service address, key, database name, public
 * host and CA file, and SolicitarEnlacePublico validates those inputs, calls the service and
 * checks its JSON before putting the public host into the returned link. Otherwise
 * legacyCatalogueLink composes the link from the site, the account code and the catalogue number.
 * Every failure comes back as text for the operator, and catalogueLink turns a RuntimeError raised
 * along the way into such a reason.
 */
#include "PublicLink.h"

#include "CatalogueLinkIds.h"
#include "HostedServers.h"
#include "WindowSteps.h"
#include "core/ConfigStore.h"
#include "core/ProgramLauncher.h"
#include "core/StatisticsDatabase.h"
#include "db/DB_Dll.h"
#include "platform/curl/HttpClient.h"
#include "platform/util/ErrorLog.h"
#include "platform/util/ProgramSettings.h"
#include "platform/util/RuntimeError.h"
#include "platform/util/TextRules.h"
#include "transfer/JSON.h"
#include "transfer/JsonDictionary.h"

#include <QUrl>

namespace {

const QString CrLf = QStringLiteral("\r\n");
// The generic failure line, put before the transport and conversion failures and used when the
// service gives no reason of its own.
const QString NoLink = QStringLiteral("No se pudo obtener el enlace publico del catalogo.");

/// The host (and port) part of an address: what follows "://" up to the next "/".
QString hostOf(const QString& address) {
    const QString text = vb::trim(address);
    const qsizetype scheme = text.indexOf(QStringLiteral("://"));
    if (scheme < 0)
        return QString();
    const qsizetype start = scheme + 3;
    const qsizetype slash = text.indexOf(u'/', start);
    return slash < 0 ? text.mid(start) : text.mid(start, slash - start);
}

/// What the operator reads when the service could not be reached, in his words; libcurl's own text goes
/// to the error log.
QString transportFailure(const CurlError& error, const QString& base) {
    // Each message names the base address tried, so the operator can tell which setting to check.
    const QString where = QStringLiteral(" (") + base + u')';
    QString text;
    switch (error.kind()) {
    case CurlError::Kind::Resolve:
        text = QStringLiteral("No se encontro el servidor del servicio OrvoCore") + where + u'.';
        break;
    case CurlError::Kind::Connect:
        text = QStringLiteral("No se pudo conectar con el servicio OrvoCore") + where + u'.';
        break;
    case CurlError::Kind::Timeout:
        text = QStringLiteral("El servicio OrvoCore no respondio a tiempo") + where + u'.';
        break;
    case CurlError::Kind::TooLarge:
        text = QStringLiteral("El servicio OrvoCore respondio con mas de %1 KB, demasiado para un enlace")
                   .arg(LinkReplyLimit / 1024) +
               where + u'.';
        break;
    case CurlError::Kind::Cancelled:
        text = QStringLiteral("Se cancelo la espera del servicio OrvoCore") + where + u'.';
        break;
    case CurlError::Kind::Tls:
        // Certificate verification failures (peer not verified, CA file unusable) are told apart
        // from other TLS failures, since they point at the CA file setting rather than the
        // connection.
        text =
            error.code == CURLE_PEER_FAILED_VERIFICATION || error.code == CURLE_SSL_CACERT_BADFILE
                ? QStringLiteral("No se pudo verificar el certificado del servicio OrvoCore") + where + u'.'
                : QStringLiteral("No se pudo establecer una conexion segura con el servicio OrvoCore") + where + u'.';
        break;
    case CurlError::Kind::Other:
        text = QStringLiteral("Fallo la comunicacion con el servicio OrvoCore") + where + u'.';
        break;
    }
    const QString detail = errorlog::detailInLog();
    // The pointer to the error log is added only when the log gives one.
    return detail.isEmpty() ? text : text + u' ' + detail;
}

/// Trimmed text of a reply member; a value that has no text form (an object) raises.
QString memberText(const JsonDictionary& reply, const QString& key) {
    // Callers run this inside their attempt wrapper, so a member of the wrong form leaves their
    // variable empty instead of ending the request.
    return vb::trim(reply.item(key).toVariant().toString());
}

} // namespace

QString ObtenerApiKey() {
    QString key;
    // The statistics database is read only while it is open. A blank value there falls through to
    // the program setting just as a missing one does.
    if (gDBEstadisticas().gOpenFlag)
        key = vb::trim(CfgKX(QStringLiteral("ORVOCORE_BACKUP_APIKEY")));
    if (key.isEmpty())
        key = vb::trim(ProgramSettings::instance().value(linkkeys::ApiKey));
    return key;
}

QString publicLinkHost() {
    const QString host = vb::trim(ProgramSettings::instance().value(linkkeys::PublicHost));
    if (!host.isEmpty())
        return host;
    // The host name alone: a port of the service's address is not the public site's.
    const QString service = hostOf(ProgramSettings::instance().value(QStringLiteral("OrvoCoreUrl")));
    const qsizetype colon = service.lastIndexOf(u':');
    // "h:8443" becomes "h". A bracketed IPv6 host such as "[::1]:8443" is returned whole, since
    // its last ':' may belong to the address.
    return colon < 0 || service.startsWith(u'[') ? service : service.left(colon);
}

QString linkServiceCaFile() {
    return vb::trim(ProgramSettings::instance().value(linkkeys::CaFile));
}

QString publicLinkAddress(const PublicLinkRequest& r) {
    const QString segment = QString::fromLatin1(QUrl::toPercentEncoding(vb::trim(r.IdWeb)));
    return r.base + QStringLiteral("/api/public-links/") + vb::lower(vb::trim(r.tipo)) + u'/' + segment + u'/' +
           QString::number(r.idBase) + u'/' + QString::number(r.IdReferencia);
}

QString MensajeErrorEnlace(long status, const QString& statusText, const QString& url, const QString& body) {
    // A 300-character body is cut to 250 characters plus "...", so the message stays readable.
    QString detail = vb::trim(body);
    if (detail.size() > 250)
        detail = detail.left(250) + QStringLiteral("...");
    QString text;
    switch (status) {
    case 400:
        text = QStringLiteral("OrvoCore rechazo la solicitud del enlace publico (HTTP 400).");
        break;
    case 401:
        text = QStringLiteral("OrvoCore rechazo la autenticacion para el enlace publico (HTTP 401).");
        break;
    case 403:
        text = QStringLiteral("OrvoCore no autorizo este IdWeb/IdBase para el enlace publico (HTTP 403).");
        break;
    case 404:
        text = QStringLiteral("No se encontro el endpoint de enlaces publicos en OrvoCore (HTTP 404).");
        break;
    case 500:
        text = QStringLiteral("OrvoCore devolvio un error interno al generar el enlace publico (HTTP 500).");
        break;
    // An unlisted status keeps the server's own status text, e.g. "HTTP 502 Bad Gateway".
    default:
        text = QStringLiteral("No se pudo obtener el enlace publico del catalogo. HTTP ") + QString::number(status) +
               u' ' + vb::trim(statusText);
        break;
    }
    if (!detail.isEmpty())
        text += CrLf + detail;
    // The URL line is always added. It holds no key, because the key travels only in a header.
    return text + CrLf + QStringLiteral("URL: ") + url;
}

QString ReemplazarHostPublico(const QString& url, const QString& publicHost) {
    const QString text = vb::trim(url);
    const qsizetype scheme = text.indexOf(QStringLiteral("://"));
    // Any case that cannot be rewritten returns the trimmed URL as given.
    if (text.isEmpty() || scheme < 0 || vb::trim(publicHost).isEmpty())
        return text;
    const qsizetype start = scheme + 3;
    const qsizetype slash = text.indexOf(u'/', start);
    return text.left(start) + vb::trim(publicHost) + (slash < 0 ? QString() : text.mid(slash));
}

QString SolicitarEnlacePublico(const PublicLinkRequest& r, QString& mensajeError) {
    // Cleared first so that a returned link always comes with an empty message.
    mensajeError.clear();
    // The checks run in this order and the first one that fails is the one reported, so a missing
    // base hides every later gap.
    if (r.base.isEmpty()) {
        mensajeError =
            QStringLiteral("No esta configurada la URL base de OrvoCore (ORVOCORE_API_BASE / ORVOCORE_URL).");
        return QString();
    }
    if (!r.base.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive)) {
        // The key would travel in the clear to whoever answers that address.
        mensajeError = QStringLiteral("La direccion de OrvoCore no usa https (") +
                       (r.baseSetting.isEmpty() ? QStringLiteral("direccion del servicio") : r.baseSetting) +
                       QStringLiteral(": ") + r.base +
                       QStringLiteral("): la credencial solo se envia cifrada. Configure una direccion https://.");
        return QString();
    }
    if (r.apiKey.isEmpty()) {
        mensajeError = QStringLiteral(
            "No esta configurada la credencial de OrvoCore (ORVOCORE_BACKUP_APIKEY / ORVOCORE_API_KEY).");
        return QString();
    }
    if (vb::trim(r.database).isEmpty()) {
        mensajeError = QStringLiteral("No esta disponible el nombre real de la base activa.");
        return QString();
    }
    if (vb::trim(r.tipo).isEmpty()) {
        mensajeError = QStringLiteral("Falta el tipo de recurso publico.");
        return QString();
    }
    if (vb::trim(r.IdWeb).isEmpty()) {
        mensajeError = QStringLiteral("Falta IdWeb para solicitar el enlace publico.");
        return QString();
    }
    // Both identifiers must be 1 or more. Zero and negative values are treated as missing.
    if (r.idBase <= 0) {
        mensajeError = QStringLiteral("Falta IdBase para solicitar el enlace publico.");
        return QString();
    }
    if (r.IdReferencia <= 0) {
        mensajeError = QStringLiteral("Falta Id de referencia para solicitar el enlace publico.");
        return QString();
    }

    HttpRequest request;
    request.url = publicLinkAddress(r);
    // The key and the database name go in headers, never in the URL that error messages and the
    // log repeat.
    request.headers = {{"Accept", "application/json"},
                       {"X-Api-Key", r.apiKey.toUtf8()},
                       {"X-Orvo-Database", vb::trim(r.database).toUtf8()}};
    request.timeouts = r.timeouts;
    request.caFile = r.caFile;
    // The event loop keeps running during the wait, so the banner's cancel can end it.
    request.wait = HttpWait::EventLoop;
    // A larger reply ends as a TooLarge transport error, which transportFailure reports with this
    // limit in KB.
    request.maxReplyBytes = LinkReplyLimit;
    const HttpResult result = HttpClient::send(request);
    if (!result.ok()) {
        // A cancelled wait is still returned as a failure, but it is not written to the log.
        if (result.error().kind() != CurlError::Kind::Cancelled) // the person's own stop is no failure to look into
            logWindowFailure(QStringLiteral("SolicitarEnlacePublico"),
                             NoLink + u' ' + request.url + QStringLiteral(": ") + result.error().message());
        mensajeError = NoLink + CrLf + transportFailure(result.error(), r.base);
        return QString();
    }
    const HttpReply& reply = result.reply();
    // Only 200 counts. Any other status, even another 2xx, is reported through MensajeErrorEnlace.
    if (reply.status != 200) {
        mensajeError = MensajeErrorEnlace(reply.status, reply.statusText, request.url, reply.text());
        return QString();
    }
    const QString body = vb::trim(reply.text());
    if (body.isEmpty()) {
        mensajeError = QStringLiteral("OrvoCore respondio sin datos.");
        return QString();
    }
    const JsonValue parsed = JSON::LeerJSON(body);
    // A bare scalar or unparsable text is refused here. An array passes this check but then fails
    // as a reply without "ok".
    if (!parsed.isObject() && !parsed.isArray()) {
        mensajeError = QStringLiteral("OrvoCore devolvio un JSON invalido.");
        return QString();
    }

    // An array holds none of the keys: it reads as a reply that did not say ok.
    Variant ok;
    QString urlPublica;
    QString message;
    if (parsed.isObject()) {
        const JsonDictionary& d = parsed.object();
        // Each member is read on its own and a RuntimeError is swallowed, so one odd member does
        // not hide the others (for example an unreadable "url" still lets "message" explain the
        // failure).
        const auto attempt = [](const auto& read) {
            try {
                read();
            } catch (const RuntimeError&) {
            }
        };
        attempt([&] { ok = d.item(QStringLiteral("ok")).toVariant(); });
        attempt([&] { urlPublica = memberText(d, QStringLiteral("url")); });
        // "message" wins over "error"; "error" is read only when "message" is absent or blank.
        if (d.exists(QStringLiteral("message")))
            attempt([&] { message = memberText(d, QStringLiteral("message")); });
        if (message.isEmpty() && d.exists(QStringLiteral("error")))
            attempt([&] { message = memberText(d, QStringLiteral("error")); });
    }
    bool succeeded = false;
    // A missing "ok" leaves succeeded false, so the reply is handled as a failure that carries its
    // message.
    if (!ok.isEmpty()) {
        try {
            // A value of "ok" with no boolean form raises, and that is reported as a failure with
            // its description.
            succeeded = ok.toBool();
        } catch (const RuntimeError& e) {
            mensajeError = NoLink + CrLf + e.info().description;
            return QString();
        }
    }
    if (succeeded) {
        if (urlPublica.isEmpty()) {
            mensajeError = QStringLiteral("OrvoCore no devolvio una URL publica valida.");
            return QString();
        }
        // The link is shown, printed, opened and copied to the customers: only a web address is taken, whatever
        // the host becomes, and only one of a web address's length.
        const QString link = ReemplazarHostPublico(urlPublica, r.publicHost);
        // Both the link as sent and the rewritten one must fit, because the public host can
        // lengthen it.
        if (urlPublica.size() > MaxLinkLength || link.size() > MaxLinkLength) {
            mensajeError = QStringLiteral("OrvoCore no devolvio una URL publica valida: el enlace tiene mas de %1 "
                                          "caracteres.")
                               .arg(MaxLinkLength);
            return QString();
        }
        // The rewritten link is checked as well, so a public host setting cannot turn a web
        // address into something else.
        if (!isWebLink(urlPublica) || !isWebLink(link)) {
            mensajeError = QStringLiteral("OrvoCore no devolvio una URL publica valida: el enlace no es una "
                                          "direccion web (http o https).");
            return QString();
        }
        return link;
    }
    // A reply that does not say ok gives the service's own message when it sent one.
    mensajeError =
        message.isEmpty() ? QStringLiteral("OrvoCore no indico exito al obtener el enlace publico.") : message;
    return QString();
}

QString legacyCatalogueLink(const QString& site, const QString& accountCode, int32_t idCatalogo, bool modoCatalogo) {
    // The account code and the catalogue number are joined without a separator: account "12" and
    // catalogue 7 give "catalogo=127".
    const QString account = vb::numberToText(vb::val(vb::trim(accountCode)));
    QString link = QStringLiteral("https://") + vb::trim(site) + QStringLiteral("?catalogo=") + account +
                   QString::number(idCatalogo) + QStringLiteral("&op=articulos&idrubro=ALL");
    // Catalogue 0 always gets catalogue mode, whatever modoCatalogo says.
    if (idCatalogo == 0 || modoCatalogo)
        link += QStringLiteral("&modo=catalogo");
    return link;
}

QString linkServiceAddress(const QString& publicWebPath, QString* setting) {
    QString base = vb::trim(publicWebPath);
    // This name is reported as the source unless a later fallback replaces it.
    QString from = QStringLiteral("CATALOGOS-RutaWeb");
    // The statistics database is asked only when it is open.
    if (base.isEmpty() && gDBEstadisticas().gOpenFlag) {
        base = vb::trim(CfgKX(QStringLiteral("ORVOCORE_URL")));
        from = QStringLiteral("ORVOCORE_URL");
    }
    if (base.isEmpty()) {
        // The last resort: base is never left empty by the configured sources alone.
        base = builtInServiceUrl();
        from = QStringLiteral("OrvoCoreUrl");
    }
    // The setting name is optional, so callers that only need the address pass nothing.
    if (setting)
        *setting = from;
    return base;
}

PublicLinkRequest publicLinkRequest(const CatalogueLinkSettings& s, const QString& tipo, const QString& IdWeb,
                                    int32_t idBase, int32_t IdReferencia) {
    PublicLinkRequest r;
    // linkServiceAddress also fills baseSetting, so a refused address can name where it came from.
    r.base = ObtenerBaseUrl(linkServiceAddress(s.publicWebPath, &r.baseSetting));
    r.apiKey = ObtenerApiKey();
    r.database = vb::trim(gDB().gDBName);
    // The ERP's open database name comes first; the configured web name is used only when that is
    // blank.
    if (r.database.isEmpty())
        r.database = vb::trim(s.webDatabaseName);
    r.tipo = tipo;
    r.IdWeb = IdWeb;
    r.idBase = idBase;
    r.IdReferencia = IdReferencia;
    r.publicHost = publicLinkHost();
    r.timeouts = s.timeouts;
    // A CA file given with the settings (as tests do) wins over the program setting.
    r.caFile = s.caFile.isEmpty() ? linkServiceCaFile() : s.caFile;
    return r;
}

LinkResult catalogueLink(const CatalogueLinkSettings& s) {
    LinkResult result;
    try {
        // No catalogue reads as 0. The legacy link accepts 0, but web mode below refuses it.
        const int32_t IdCatalogo = s.catalogue.value_or(0);
        if (!s.webCatalogue) {
            // A link "Ver Catalogo" would refuse is never offered: the reason names the setting to fill in.
            const QString link = legacyCatalogueLink(s.site, s.accountCode, IdCatalogo, s.modoCatalogo);
            // An empty site is reported first, with the setting to fill in, before the composed
            // link is checked as a web address.
            if (vb::trim(s.site).isEmpty())
                result.reason = QStringLiteral("No esta configurado el Sitio Web (SHOPCART_SERVER, en Configurar): "
                                               "no se puede armar el enlace publico del catalogo.");
            else if (!isWebLink(link))
                result.reason = QStringLiteral("El Sitio Web configurado (SHOPCART_SERVER, en Configurar) no forma "
                                               "una direccion web: ") +
                                link;
            else
                result.link = link;
            return result;
        }
        if (IdCatalogo <= 0) {
            result.reason = QStringLiteral("Debe seleccionar un catalogo valido antes de generar el enlace publico.");
            return result;
        }
        // IdWeb is derived from CATALOGOS-RutaWeb, and IdBase from that path or, failing that,
        // from the configured databaseId.
        const QString IdWeb = ObtenerIdWeb(s.publicWebPath);
        if (vb::trim(IdWeb).isEmpty()) {
            result.reason = QStringLiteral("No se pudo determinar el IdWeb a partir de la ruta publica configurada en "
                                           "CATALOGOS-RutaWeb.");
            return result;
        }
        const int32_t IdBase = ObtenerIdBase(s.publicWebPath, s.databaseId);
        if (IdBase < 1) {
            result.reason =
                QStringLiteral("No se pudo determinar el IdBase del catalogo. Verifique la configuracion IDBASE.");
            return result;
        }
        QString mensajeError;
        const QString url = SolicitarEnlacePublico(
            publicLinkRequest(s, QStringLiteral("catalogo"), IdWeb, IdBase, IdCatalogo), mensajeError);
        // An empty link with no message still gets the generic NoLink reason, so a failed
        // LinkResult always explains itself.
        if (vb::trim(url).isEmpty())
            result.reason = vb::trim(mensajeError).isEmpty() ? NoLink : mensajeError;
        else
            result.link = url;
    } catch (const RuntimeError& e) {
        // Any RuntimeError raised while working out the link replaces the whole result, so no
        // half-filled link is returned.
        result = LinkResult{QString(), NoLink + CrLf + e.info().description};
    }
    return result;
}
