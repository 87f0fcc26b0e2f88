#pragma once

#include <QString>
#include <optional>

/// The activity bar's style lookup in the suite's settings file "rk512tw.ini", with the routines it
/// uses for reading that file, the command line and the environment. The file is only read, afresh
/// on every call; a missing file, section or key gives the defaults.
namespace ModUtilNetBar {

/// The settings file the bar reads.
inline constexpr const char* IniFileName = "rk512tw.ini";

/// The style 1 to 5 for a user and a database (empty: the current ones): the first style section
/// that answers, then the logged-on user's "…Styles" section, then "UtilNetBar_<db>", else code 4.
int16_t ObtenerEstiloBarra(const QString& user, const QString& database);
/// The first style section of the file that holds a usable "Styles" value, trying the user, the
/// computer and the database in a fixed order, then any section whose name ends in "Styles".
QString BuscarSeccionEstilo(const QString& file, const QString& user, const QString& database);
/// The "Styles" value of the section as a whole number 0 to 99, or -1 (no section, no value, out of range).
int16_t LeerNumeroEstilo(const QString& file, const QString& section);
/// The first section of the file whose name ends in "Styles" (any case), as written; empty when none.
QString BuscarSeccionStyles(const QString& file);
/// A stored style code to a style: 0 → 1, 2 → 3, 3 → 4, 4 → 5, anything else → 2.
int16_t MapearEstilo(int code);
/// One value of the settings file; the default when the file, section or key is missing or the value
/// is empty.
QString LeerIni(const QString& file, const QString& section, const QString& key, const QString& def);
/// Where a settings file is: a bare name lies in the program folder (found without regard to letter
/// case); a path is used as given, "\" read as "/". Empty for an empty name.
QString RutaIni(const QString& file);
/// The folder trimmed and ending in "/" ("\" read as "/"); empty stays empty.
QString NormalizarCarpeta(const QString& path);
/// $USERNAME, else the login user, else "DEFAULT".
QString UsuarioActual();
/// The database named by "@dbname=" on the command line, else $VTQ_DBNAME, $GDBNAME or $DBNAME,
/// else "DEFAULT".
QString BaseDeDatosActual();
/// The value of "key=" on the program's command line: up to the next ";", trimmed, one pair of
/// enclosing double quotes removed, letter case kept. Empty when the key is absent or not
/// followed by "=".
QString ParametroLineaComando(const QString& key);

/// The program's command line: its arguments joined by one blank.
QString commandLine();
/// Replaces the command line the routines read (tests); nullopt goes back to the real one.
void setCommandLine(std::optional<QString> line);

} // namespace ModUtilNetBar
