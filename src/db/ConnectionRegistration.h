#pragma once

#include <QString>

// Testing a typed connection and registering it in "BASES.TXT". Every test opens a connection of its
// own: the program's open connection (gDB) keeps its connection, parameters and state.

/// True when a connection with these values opened. It is closed again at once; failures are
/// told only by the result.
bool ExisteBaseDeDatos(const QString& Servidor, const QString& Dbname, const QString& Usuario, const QString& Password,
                       const QString& Proveedor);

/// Tests the typed connection and, when it opens, appends it to "BASES.TXT" under `clave`, as the
/// button "Registrar" does once the key was found new. The first test logs in with the ERP's SQL
/// login of the settings, the second with the typed user and password (and the usual connection
/// error box). A connection that opens with neither is told to the operator and nothing is written.
/// After a registration the optional tool "ODBC" of the program folder gets the connection. Returns
/// true when the list of saved connections is to be read again.
bool registrarConexion(const QString& clave, const QString& servidor, const QString& dbName, const QString& usuario,
                       const QString& password);

/// Starts the optional tool "ODBC" (or "ODBC.exe", any letter case) of the program folder, when there
/// is one, with the one argument "Server=<servidor>;DB=<dbName>;", and does not wait for it.
void startOdbcTool(const QString& servidor, const QString& dbName);

/// Runs a command line (its words as the program and its arguments; no shell) and waits for it to
/// end, keeping the window live. False, with "Error al ejecutar el comando" in ErrDevuelto, when it
/// could not be started.
bool EjecutarCmdRegDB(const QString& Archivo, QString& ErrDevuelto);
