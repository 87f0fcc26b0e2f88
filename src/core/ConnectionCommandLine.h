#pragma once

#include <QString>

/// The connection command line the suite's programs hand to each other: tokens "@name=value"
/// separated by ";" (server, database, application user and password, additional parameter, cash
/// box). Its form is what the other programs speak, so it keeps it: values go in as they stand,
/// without quoting, and a value cannot hold ";" or "=".
namespace ConnectionCommandLine {

/// What a line says, read token by token: each token's name is found anywhere in the line without
/// regard to case (the first occurrence counts, so "@Usuario" also finds "@UsuarioLogeado"); its value
/// runs to the next ";" or the end of the line, loses every "=" and is trimmed.
struct Values {
    QString parametroAdicional; ///< "@ParametroAdicional"; empty when missing
    QString menu;               ///< "@Menu"; empty when missing
    QString servidor;           ///< "@Server"
    QString dbName;             ///< "@DbName"
    QString usuario;            ///< "@Usuario"
    /// The application user: "@UsuarioLogeado" when present and not blank, else the trimmed user.
    QString usuarioSistema;
    QString password;         ///< "@Password"; empty when missing
    bool hasPassword = false; ///< the line holds "@Password"
    /// The application password the line gives: the stored-password marker "~ ~" when the password
    /// equals the database (letter case ignored), else the password. Only meaningful with hasPassword.
    QString claveSistema;
    QString caja; ///< "@Caja": "1" when missing, empty when present but empty
};

/// The stored-password marker: the password is to be taken from the users table.
inline const QString StoredPasswordMarker = QStringLiteral("~ ~");

/// Reads a line. Never fails: a missing token takes its default.
Values read(const QString& line);
/// Reads a line into the session: gParametroAdicional, gMenu, gUsuarioSistema, gCaja, and
/// gClaveSistema when the line holds a password (otherwise it keeps what it held). Returns the
/// line's values; the server, database, user and password are the caller's to use.
Values apply(const QString& line);

// The lines the program writes. Each is the text that follows the program's path on its command line.

/// The tail a launched suite program gets, beginning with its blank:
/// " ; @server=…; @dbname=…; @usuario=…; @Password=…; @ParametroAdicional=…; orvo@ ; @UsuarioLogeado = …; @Caja=…;"
QString launcherTail(const QString& servidor, const QString& dbName, const QString& usuarioSistema,
                     const QString& claveSistema, const QString& parametro, const QString& caja);
/// The arguments of a desktop shortcut; it never carries a password, and its empty "@Caja" gives an
/// empty cash box when read.
QString shortcutArguments(const QString& servidor, const QString& dbName, const QString& usuario);
/// The arguments of the scheduled publication: the SQL login and the catalogue number with its
/// "|AUTOMATICO" flag. The caller keeps this line (it holds a password) out of the crontab.
QString scheduledTaskArguments(const QString& servidor, const QString& dbName, const QString& usuario,
                               const QString& password, const QString& catalogo);
/// The arguments of the catalogue editor started by the publication window.
QString catalogueEditorArguments(const QString& servidor, const QString& dbName, const QString& usuario,
                                 const QString& password, const QString& catalogo);
/// The line start-up falls back to when the command line is empty, from the INI file's server,
/// database, user and password (the last two already decoded); every "|" is dropped from each.
QString iniFallbackLine(const QString& servidor, const QString& dbName, const QString& usuario,
                        const QString& password);

} // namespace ConnectionCommandLine
