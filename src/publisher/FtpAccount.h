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
};
