#pragma once

#include <QString>

class Connection;
class Errors;
class Recordset;
class WebCommand;

// The web shop's MySQL connection: opened once per publication, used by the upload for every web
// statement. The connection and its companions are process state (entered with processstate): tests put
// them back as they found them.

/// The web shop connection; created closed on first use, replaced by every AbrirConexionMySQL.
Connection& gCnnMySQL();
/// The command bound to gCnnMySQL by the opening; nothing else uses it.
WebCommand& gCmdMySQL();
/// An empty recordset made by the opening; nothing else uses it.
Recordset& gRsMySQL();

/// The setting that bounds, in seconds, each wait for the web database to answer or to take what is
/// sent; its expiry is a lost link.
inline constexpr const char* WebLinkTimeoutKey = "WebMySqlTimeout";
/// Its default: the 40 s the server may spend on one statement, and a margin for the answer to arrive.
inline constexpr int DefaultWebLinkTimeout = 60;
/// The setting WebMySqlTimeout when it is a positive number of seconds, else DefaultWebLinkTimeout.
int webLinkTimeout();

/// The web database's port: 3306, or the value of EM_TAVELIN_MYSQL_PORT when it is a valid port.
int mysqlPort();
/// The connection text for the web database, with client-side read and write time-outs of
/// webLinkTimeout() seconds. Every value is brace-quoted, so a ";" or "}" in a password is part of the
/// password and cannot add a keyword.
QString mysqlConnectionText(const QString& server, const QString& database, const QString& user,
                            const QString& password);

/// What the web database said of one of its tables when gCnnMySQL was opened.
struct WebTableKind {
    QString engine;             ///< "InnoDB", "MyISAM", ...; empty when the server did not say
    bool transactional = false; ///< its engine rolls back; false when unknown (a view, a missing table)
};
/// The kind of the web table `table` (letter case ignored), as learnt when gCnnMySQL was opened. A table
/// the server did not describe counts as one that cannot roll back: sent row by row, and never said to
/// have kept its previous rows.
WebTableKind webTableKind(const QString& table);

/// Why the web database could not be opened (or reached), in the operator's words, from the connection's errors;
/// empty when the errors say nothing a person could act on.
QString webConnectionFailureCause(const Errors& errors);

/// Opens the web shop connection with the four values (the fifth is not used); whether it is open
/// (AbrirConexionMySQL).
bool ConectarMySQL(const QString& servidor, const QString& baseDatos, const QString& usuario, const QString& clave,
                   const QString& extra = QString());
/// Replaces gCnnMySQL, gCmdMySQL and gRsMySQL with new objects and opens the connection (command
/// time-out 40 s). Each step that fails shows the error box in the operator's terms (the driver's detail goes
/// to KXERR.LOG): Retry runs it again, Ignore goes on with the next step (after an open that failed,
/// without asking again: the command is not bound to a closed connection), any other answer leaves. An open
/// connection then learns the engines of the upload's tables (webTableKind). Returns whether the connection is
/// open at the end. The password never reaches a message or a log.
///
/// While the server is waited for, pending events run (the window repaints, the banner's "Cancelar" works);
/// a cancel (WorkGuard::stopRequested) gives the wait up at once and leaves without a box, the connection
/// closed.
bool AbrirConexionMySQL(const QString& servidor, const QString& baseDatos, const QString& usuario, const QString& clave,
                        const QString& extra = QString());
