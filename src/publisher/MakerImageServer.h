#pragma once

#include <QString>

/// The maker's image FTP server, where the customer's article images are published: host, user and
/// password are settings of the program (ImageFtpServer, ImageFtpUser, ImageFtpPassword); the port is
/// cFTP's default (21, or EM_TAVELIN_FTP_PORT).
struct MakerImageServer {
    QString host;
    QString user;
    QString password;

    static MakerImageServer fromSettings();
    /// The message for a missing host, naming the setting.
    static QString missingHostMessage();
};

/// The customer's folder on that server: account code (FTP_CODIGOCTA) and base Id (ORVOCORE_IDBASE), both
/// trimmed from the configuration.
struct MakerImageAccount {
    QString accountCode;
    QString baseId;

    static MakerImageAccount fromConfiguration();
    bool complete() const { return !accountCode.isEmpty() && !baseId.isEmpty(); }
};
