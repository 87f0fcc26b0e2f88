#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

/// Facts about this machine and session, and the launcher of programs and documents.
class ClsEquipo {
public:
    /// The process-wide instance, made on first use. Owners that keep their own may construct one.
    static ClsEquipo& instance();

    QString NombreEquipo() const;
    /// The login name of the user running the program.
    QString NombreUsuarioSesion() const;
    /// The user's own temporary folder, without a trailing "/".
    QString CarpetaTemporal() const;
    /// Starts a program or opens a document or address, shell-execute style, without a shell:
    /// an address ("scheme://...", "mailto:", "www.") or a document is handed to xdg-open; an
    /// executable file, or a program found on the PATH, is started with `params` split into
    /// arguments the way a command line is (quotes group, nothing is expanded). A file name between
    /// double quotes loses them. `window`, `verb` and `show` have no meaning here.
    /// The result keeps the shell-execute contract: above 32 when something was started (the process
    /// id when it is above 32, else 33), 2 when the file or program does not exist, 0 when it could
    /// not be started.
    /// Processes start through ProcessLauncher.
    qint64 EjecutarProceso(QObject* window, const QString& verb, const QString& file, const QString& params,
                           const QString& folder, int show) const;
    /// Opens an address or an existing document with the system's handler (xdg-open), never running
    /// it as a program. Same results as EjecutarProceso (2 for a missing document or an empty text).
    qint64 openWithHandler(const QString& target) const;
};
