#pragma once

#include <QString>
#include <optional>
#include <vector>

/// One line of the saved connections file.
struct SavedConnection {
    QString clave;    ///< "DATABASE / SERVER": the key the list shows and lookups compare
    QString dbName;   ///< the database as typed
    QString usuario;  ///< the database name again: the line never keeps the typed user
    QString password; ///< as stored: encrypted by Codificar
    QString servidor; ///< the server as typed, instance and ":port" included
};

/// The saved connections file "BASES.TXT" in the program folder: one line per connection registered
/// on this machine, five comma-separated fields ended by CR LF. The file only grows.
///
/// It is read as a stream of comma-delimited fields, five per connection: blanks around a field are
/// dropped, a field between double quotes may hold commas, and a line end ends a field as a comma
/// does (blank lines are passed over). The writer quotes a value that holds a comma and refuses one
/// that holds a double quote or a line break, so one connection never shifts the next.
namespace SavedConnections {

inline constexpr const char* FileName = "BASES.TXT";

/// The file's path, found in the program folder without regard to letter case.
QString path();
/// The server text names a local database folder ("sqlite:<folder>"): no platform, no port.
bool isLocalFolder(const QString& servidor);
/// Where the ":port" of a server text begins: its first ":", or -1. A local database folder
/// ("sqlite:<folder>") has no port: its own ":" is part of its name.
qsizetype portSeparator(const QString& servidor);
/// The key of a connection: the database upper-cased and trimmed, " / ", the server upper-cased and
/// trimmed, cut before its port.
QString key(const QString& dbName, const QString& servidor);
/// The server part of a key (what `key` puts after " / ").
QString serverPart(const QString& servidor);
/// Every connection of the file, in its order (duplicates kept); none when there is no file. Raises
/// RuntimeError when the file is there but cannot be read.
std::vector<SavedConnection> read(const QString& file);
/// The first connection whose trimmed key equals `nombre` trimmed, letter case counting.
std::optional<SavedConnection> find(const std::vector<SavedConnection>& connections, const QString& nombre);
/// Whether a value can be written as one field (no double quote, no line break).
bool canSave(const QString& value);

} // namespace SavedConnections

/// Appends one connection to "BASES.TXT", creating it when missing: the five trimmed fields, the
/// password encrypted by Codificar. After a last line without its line end, the new line starts
/// with a lone carriage return. Raises RuntimeError when a value cannot be saved (canSave), the
/// password cannot be encrypted, or the file cannot be written.
void GrabarBaseEnArchivo(const QString& clave, const QString& dbName, const QString& usuario, const QString& password,
                         const QString& servidor);
