#pragma once

#include <QString>
#include <cstdint>

// Starting the suite's programs, web modules, the browser and addresses. Every start goes through
// ProcessLauncher with an argument list: programs only from the program folder, addresses only
// through the system's URL handler.

/// The settings key naming the browser that opens web modules in app mode (a path or a program on
/// the PATH). Unset: the first found of microsoft-edge, chromium, google-chrome.
inline constexpr const char* BrowserCommandKey = "BrowserCommand";

/// Starts what a menu entry names, and writes into `result` 1 when a web module, the browser or a web
/// page took it, or the process id of the program started; it is left as it was when nothing started.
/// `parametro` keeps only what follows its first blank (written back). A program entry names an
/// executable of the program folder (a Windows path or ".exe" is read as its bare name, letter case
/// ignored) and gets the connection command line of this session as its one argument. An entry of
/// the local web service ("http://localhost:5055/") opens on the database server instead (written
/// back). Failures go to the error box (Retry, Ignore, Abort) and the usual messages.
void MenuExes(QString& entry, QString& parametro, int32_t& result);
/// Opens the browser on the entry's address ("msedge --app=<address>" opens it in app mode; bare
/// "msedge" opens the browser alone). Without a browser, the address goes to the URL handler. True
/// when something was started. Shows nothing.
bool AbrirEnEdge(const QString& entry);
/// The browser's full path: the setting BrowserCommand, or the first candidate found on the PATH when
/// it is unset; empty when there is none.
QString RutaEdge();
/// Opens an address or document with the system's handler; says so when it is empty or could not be
/// opened (with the handler's code).
void AbrirURL(const QString& address);
/// Whether a text is an address a browser may be given: an absolute "http://" or "https://" address
/// with a host, holding no control character (line breaks, NUL and the like) anywhere.
bool isWebLink(const QString& text);
/// Opens a web address with the system's URL handler, never as a program or a local file. Anything
/// isWebLink refuses is not opened, and the user is told; so is a handler that could not start. True
/// when the handler took the address.
bool openWebLink(const QString& address);
/// Runs a command, shell-execute style (a command with blanks and no quotes is one file name); the
/// window flags have no meaning here. Errors of the launcher reach the caller.
void EjecutaComando(const QString& command, bool minimised);
