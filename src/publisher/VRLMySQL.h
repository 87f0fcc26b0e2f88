#pragma once

#include <QString>

// The publisher module's shared texts. The main window fills them when it loads and on every save of
// its site settings; the image uploads read them (and change two of them, see their comments).

/// The local image folder, absolute (a relative setting is taken under the program folder).
extern QString gRutaImagenes;
/// The web shop's FTP server as the settings give it (the uploads cut it at its first "/").
extern QString gFtpServidor;
/// The web shop's FTP user.
extern QString gFtpUsuario;
/// The web shop's FTP password, in plain text: it goes into job strings only, never into a log or a
/// message.
extern QString gFtpClave;
