#pragma once

#include <QString>

/// The program's start-up, run once from the publication window's load before it shows anything: the busy
/// banner, the connection command line (`LineaComando`, or the process's own line when it is empty; with
/// `UltimoValor`, an empty line falls back to the INI file's connection), the ERP connection on gDB (the
/// connection dialog first when the line names no server or user), the statistics database and the command
/// time-out, the lookup object and its default definitions file "consultas.klb", the frequently used
/// settings, the user check with up to three attempts in the login dialog, and the access record. A non-blank
/// `ConnString` is used as the connection text as given; `lCursor` is the cursor location.
///
/// When it returns, the session state (gDB, gUsuarioSistema, gParametroAdicional, gCaja, ...) holds what the
/// rest of the run uses. Every other way out ends the process with status 2 (ExitStatus::StartupFailed) and
/// its reason in KXERR.LOG and on standard error: no connection, the login cancelled or refused three times,
/// unusable settings, or a failing step. A failing step whose error is numbered 5 (invalid call or argument)
/// is passed over instead, except in the user check, which never counts as passed on an error.
void VerificaConexion(bool UltimoValor, const QString& LineaComando, QString ConnString, long lCursor);

/// The user and password of the INI file's connection when the file names none: settings whose values come
/// from the defaults file.
struct IniFallbackLogin {
    static constexpr const char* UserKey = "IniFallbackUser";
    static constexpr const char* PasswordKey = "IniFallbackPassword";
};
