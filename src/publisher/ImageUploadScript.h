#pragma once

#include <QDate>
#include <QString>

/// What the image upload script carries, fixed when it is written.
struct ImageUploadScriptValues {
    QString executableName; ///< the program that wrote it
    QDate serverDate;       ///< the ERP server's date when it was written
    QString folder;         ///< the local image folder (a trailing "/" is dropped)
    QString accountCode;    ///< IDCLIENTE
    QString baseId;         ///< IDBASE
    QString host;           ///< the maker's image FTP server
    int port = 21;
    QString user;
    QString password;
};

/// The name of the script in the program folder.
inline const QString ImageUploadScriptName = QStringLiteral("subir_imagenes_articulos.sh");

/// The text of the POSIX shell script that uploads a local image folder and its "thumbs4" subfolder to
/// the customer's folders on the maker's image server with curl, without the program: jpg, jpeg, png,
/// webp and bmp files in any letter case, skipping names that start with "TMP_", creating the remote
/// folders, counting what was sent. Its arguments override the folder, IDCLIENTE and IDBASE. Values are
/// shell-quoted and go into URLs percent-encoded; the FTP login reaches curl as a config on its standard
/// input, never in a URL or an argument.
QString imageUploadScript(const ImageUploadScriptValues& values);

/// "Generar script": writes the script for the configured folder, account code and base Id into the
/// program folder (UTF-8, LF, mode 0700, replacing an earlier one) and says where. Missing data or a
/// missing server host end it with their message; the path written is returned (empty when none was).
QString generarScriptImagenes();
