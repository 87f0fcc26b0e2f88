#pragma once

#include "platform/curl/HttpRequest.h"
#include "platform/util/Seam.h"

#include <QString>
#include <cstdint>
#include <memory>

class WebModuleOpener;

// Opening a web module of OrvoCore (the maker's web service) from a menu entry of the suite, signed on
// with a one-time ticket so that the user does not log in again on the web. An entry such as
// msedge --app="https://host:8080/ventas/pedidos?directo=1" asks for it: the module asks the service
// for a ticket with the ERP connection and the logged-on user, then opens
// "<base>/vb6/consume?t=<ticket>" in the app-mode browser.
//
// The request carries the SQL and the system passwords, which the service needs: it goes only to the
// address the entry names, an https address is verified, redirects are never followed, and no
// password, ticket or body reaches a log or a message.
namespace ModOrvoCore {

/// The settings key of the support WhatsApp number the base-Id prompt and its messages give.
inline constexpr const char* SupportWhatsAppKey = "SoporteWhatsApp";

/// What one ticket request sends, and where.
struct TicketData {
    QString serverBaseUrl; ///< scheme, "://", host and optional port
    QString modulo;        ///< the module path, without its leading "/"
    QString servidor;
    QString baseDatos;
    QString usuarioSql;
    QString passwordSql;
    QString usuarioSistema;
    QString passwordSistema;
    QString nombreSesion;  ///< sent when not blank
    QString idBaseCentral; ///< sent when not blank
};

/// How the ticket request waits and whom it trusts for https (tests shorten the waits and trust a test CA).
struct RequestOptions {
    HttpTimeouts timeouts; ///< 5 s resolve, 5 s connect, 10 s send, 30 s receive
    QString caFile;        ///< empty: the system's certificate authorities
};
/// The options of this run's ticket requests (the defaults unless another value is installed).
Seam<RequestOptions>& requestOptionsSeam();
inline const RequestOptions& requestOptions() {
    return requestOptionsSeam().get();
}

/// True when the entry is a direct web-module link ("--app=" address holding "directo=1" with a base and a
/// module) and has been handled: opened, or its failure shown in a box titled "OrvoCore" when
/// `mostrarMensajes`. False, having done nothing, for any other entry.
bool AbrirModuloWeb(const QString& command, bool mostrarMensajes);
/// Asks for the Id of this base at the service and stores it as ORVOCORE_IDBASE; true when stored. Every
/// other outcome has been told to the user.
bool PedirIdBase();
/// Checks the data, gets the ticket and opens the module; true when the browser was started.
/// `requiereIdBase` is set when the service asked for the base Id (HTTP 428); `mensajeError` says why it
/// failed otherwise.
bool AbrirConTicket(const TicketData& data, bool& requiereIdBase, QString& mensajeError);
/// The ticket request: the trimmed body of a 2xx reply, or empty text with `mensajeError` set.
QString SolicitarTicket(const TicketData& data, bool& requiereIdBase, QString& mensajeError);
/// The text for a reply whose status is not 2xx (no password in it).
QString MensajeErrorTicket(long status, const QString& urlLlamada, const QString& serverBaseUrl, const QString& modulo,
                           const QString& servidor, const QString& baseDatos, const QString& usuarioSistema,
                           const QString& respuesta);
/// Starts the app-mode browser (setting BrowserCommand, else the first found of microsoft-edge, chromium,
/// google-chrome) on the URL, given as one argument; with no browser at all the URL goes to the URL
/// handler. Above 32 when started; 2 when the browser is missing or could not start.
int32_t AbrirEdgeApp(const QString& url);
/// Percent-encoding of the text's UTF-8 form: letters, digits and "-._~" stay, a blank is "%20".
QString UrlEncode(const QString& text);
/// The address after "--app=" (up to its closing quote when quoted, else up to the first blank), trimmed.
QString ExtraerUrlApp(const QString& command);
/// The scheme, "://", host and port of a URL; empty without "://".
QString UrlBase(const QString& url);
/// The path after the base, without its leading "/", cut before "?" and "#".
QString ModuloDesdeUrl(const QString& url);

/// The opener the program launcher offers its browser entries to.
std::unique_ptr<WebModuleOpener> makeOpener();
/// Installs that opener for the program launcher.
void installOpener();

} // namespace ModOrvoCore
