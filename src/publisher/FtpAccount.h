#pragma once

#include <QString>

/// The web shop's FTP account, which the image uploads send with (the settings SHOPCART_SERVER,
/// SHOPCART_USER and SHOPCART_PASS). The caller hands it to each upload: nothing keeps it in between.
struct FtpAccount {
    QString server;   ///< as the settings give it; it may carry a folder ("ftp.shop.com/www")
    QString user;     ///< the FTP user
    QString password; ///< in plain text: it goes into the FTP job only, never into a log or a message

    /// The host the job connects to: the server up to its first "/".
    QString host() const {
        const qsizetype slash = server.indexOf(u'/');
        return slash < 0 ? server : server.left(slash);
    }
    /// A server is named: without one no image is sent (NoFtpServer says why).
    bool configured() const { return !host().trimmed().isEmpty(); }
};

/// Why no image goes to the web shop when no FTP server is configured: the setting to fill in, as the window names
/// it ("Sitio Web", on the tab "Configurar").
inline const QString NoFtpServer = QStringLiteral("no esta configurado el Sitio Web (SHOPCART_SERVER, en Configurar)");
