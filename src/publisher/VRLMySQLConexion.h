#pragma once

#include <QString>

class Connection;
class Recordset;
class WebCommand;

// The web shop's MySQL connection: opened once per publication, used by the upload for every web
// statement.

/// The web shop connection; created closed on first use, replaced by every AbrirConexionMySQL.
Connection& gCnnMySQL();
/// The command bound to gCnnMySQL by the opening; nothing else uses it.
WebCommand& gCmdMySQL();
/// An empty recordset made by the opening; nothing else uses it.
Recordset& gRsMySQL();

/// The web database's port: 3306, or the value of EM_TAVELIN_MYSQL_PORT when it is a valid port.
int mysqlPort();
/// The connection text for the web database. Every value is brace-quoted, so a ";" or "}" in a
/// password is part of the password and cannot add a keyword.
QString mysqlConnectionText(const QString& server, const QString& database, const QString& user,
                            const QString& password);

/// Opens the web shop connection with the four values (the fifth is not used).
void ConectarMySQL(const QString& servidor, const QString& baseDatos, const QString& usuario, const QString& clave,
                   const QString& extra = QString());
/// Replaces gCnnMySQL, gCmdMySQL and gRsMySQL with new objects and opens the connection (command
/// time-out 40 s). Each step that fails shows the error box: Retry runs it again, Ignore goes on with
/// the next step, any other answer leaves. Returns whether the connection is open at the end. The
/// password never reaches a message or a log.
bool AbrirConexionMySQL(const QString& servidor, const QString& baseDatos, const QString& usuario, const QString& clave,
                        const QString& extra = QString());
