#pragma once

#include <QString>
#include <QStringList>

// The desktop shortcut that starts this program on a connection ("Crear Acceso Directo"): a
// "<title>.desktop" file in the user's desktop folder.

/// Creates the shortcut for the server, database and user as they stand in the dialog's boxes (the
/// password is never written into it), and tells the operator how it went: an existing shortcut of
/// the same name is left alone and said so; the first failing step is shown and ends the work.
void CmdLineaComando(const QString& servidor, const QString& dbName, const QString& usuario);

/// The program's icon file, beside the executable: what the shortcut's Icon key names.
QString programIcon();
/// The user's desktop folder.
QString desktopFolder();
/// The value of a desktop entry's Exec key for a program and its arguments: each one quoted and
/// escaped as the Desktop Entry format asks, so that a launcher hands them over unchanged.
QString desktopExec(const QStringList& commandLine);
