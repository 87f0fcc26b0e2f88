#pragma once

#include "platform/curl/HttpRequest.h"

#include <QString>
#include <cstdint>
#include <optional>

// The catalogue's public link: asked of the maker's service (OrvoCore) in web-catalogue mode, composed
// from the site, the account code and the catalogue number otherwise. The service's key and public host
// are program settings (EM_Tavelin.conf over EM_Tavelin.defaults), never part of the code.

namespace linkkeys {
inline const QString ApiKey = QStringLiteral("OrvoCoreApiKey");         ///< key sent as X-Api-Key (secret)
inline const QString PublicHost = QStringLiteral("OrvoCorePublicHost"); ///< host put into every returned link
inline const QString CaFile = QStringLiteral("OrvoCoreCaFile"); ///< certificate authorities trusted for the service
} // namespace linkkeys

/// The most a reply of the link service may hold: its JSON names a link and a message, some hundred bytes.
inline constexpr qsizetype LinkReplyLimit = 64 * 1024;
/// The longest link taken from the service, in characters: a web address of a few thousand at most.
inline constexpr qsizetype MaxLinkLength = 4096;

/// The key sent to the service: the statistics database's ORVOCORE_BACKUP_APIKEY when that database is
/// open and holds one, else the setting OrvoCoreApiKey (trimmed; empty when neither has one).
QString ObtenerApiKey();
/// The host every returned link is given: the setting OrvoCorePublicHost, else the host of the
/// service's address (setting OrvoCoreUrl); empty when neither is set.
QString publicLinkHost();
/// The certificate authorities (a PEM file) the link request trusts in place of the system's: the
/// setting OrvoCoreCaFile; empty: the system's.
QString linkServiceCaFile();

/// What one request for a public link needs.
struct PublicLinkRequest {
    QString base;        ///< scheme, host and port of the service; only https carries the key
    QString baseSetting; ///< the setting the address came from, named when it is refused
    QString apiKey;      ///< never logged or shown
    QString database;    ///< the ERP database's real name
    QString tipo;        ///< "catalogo" or "carrito"
    QString IdWeb;
    int32_t idBase = 0;
    int32_t IdReferencia = 0;
    QString publicHost; ///< see ReemplazarHostPublico
    HttpTimeouts timeouts;
    QString caFile; ///< CA certificates to trust in place of the system's (tests)
};

/// Asks the service for the public link. Waits with the event loop running, so windows stay live, and
/// ends at once when the person asks to stop (the busy banner's "Cancelar"). Gives the link, or an empty
/// text with the reason in `mensajeError`. The key goes only over https: a service address of any other
/// scheme is refused, naming its setting. A reply larger than LinkReplyLimit, and a returned link that is
/// not an absolute http or https address (isWebLink) or is longer than MaxLinkLength, are refused too.
QString SolicitarEnlacePublico(const PublicLinkRequest& request, QString& mensajeError);
/// The address the request goes to; IdWeb is percent-encoded as one path segment.
QString publicLinkAddress(const PublicLinkRequest& request);
/// The failure text for a reply whose status is not 200: the status's own line, up to 250 characters of
/// the body, and the "URL: " line.
QString MensajeErrorEnlace(long status, const QString& statusText, const QString& url, const QString& body);
/// Puts `publicHost` in place of the host and port of a returned link (scheme, path, query and fragment
/// stay). A text without "://", or an empty `publicHost`, comes back trimmed and otherwise unchanged.
QString ReemplazarHostPublico(const QString& url, const QString& publicHost);

/// What the catalogue's public link is made from: the settings as the publication holds them, or as the
/// window's fields show them.
struct CatalogueLinkSettings {
    std::optional<int32_t> catalogue; ///< none reads as catalogue 0
    bool modoCatalogo = false;        ///< catalogue mode (legacy link)
    bool webCatalogue = false;        ///< "Configurar catalogo en web": the service gives the link
    QString publicWebPath;            ///< CATALOGOS-RutaWeb
    QString databaseId;               ///< the configured IdBase (ORVOCORE_IDBASE), used when the path has none
    QString webDatabaseName;          ///< sent as the database's name when the ERP's gDBName is blank
    QString site;                     ///< the web site of the legacy link (SHOPCART_SERVER)
    QString accountCode;              ///< FTP_CODIGOCTA (legacy link)
    HttpTimeouts timeouts;
    QString caFile; ///< CA certificates for the service; empty: the setting OrvoCoreCaFile
};

/// A public link, or why there is none.
struct LinkResult {
    QString link;   ///< empty when none was obtained
    QString reason; ///< why not, in the words shown to the operator; empty when a link was obtained
    bool ok() const { return !link.isEmpty(); }
};

/// The catalogue's public link. In web-catalogue mode it is asked of the service (the catalogue must be
/// above 0, the path must give an IdWeb and an IdBase of 1 or more); otherwise it is the legacy link, made
/// only when the site gives a web address. Every failure comes back as the reason; nothing is shown.
LinkResult catalogueLink(const CatalogueLinkSettings& settings);
/// The request for one public link of type `tipo` ("catalogo", "carrito") with those identifiers.
PublicLinkRequest publicLinkRequest(const CatalogueLinkSettings& settings, const QString& tipo, const QString& IdWeb,
                                    int32_t idBase, int32_t IdReferencia);
/// The service's address as configured: the public web path, else ORVOCORE_URL of the statistics database
/// (only while that database is open), else the built-in address; in `setting` the name of the one it came
/// from.
QString linkServiceAddress(const QString& publicWebPath, QString* setting = nullptr);

/// The legacy link: "https://" + site + "?catalogo=" + the account code's leading number + the
/// catalogue number + the "op" part ("&modo=catalogo" added for catalogue 0 or catalogue mode).
QString legacyCatalogueLink(const QString& site, const QString& accountCode, int32_t idCatalogo, bool modoCatalogo);
