#pragma once

#include <QString>

/// The program's own settings file "EM_Tavelin.conf" in the program folder: the secrets and
/// built-in values that do not belong in the code (logins, keys, host names). The file is created
/// readable and writable by its owner only, and kept so on every write. Values are read afresh on
/// every call, so a changed file or program folder is seen at once.
///
/// Form: one section "[EM_Tavelin]" of key=value lines; keys ignore letter case. Values are written
/// between double quotes so that leading and trailing blanks survive.
///
/// Built-in values that must exist without a settings file (a secret's default) come from the
/// defaults file "EM_Tavelin.defaults" beside the executable, in the same form and never written
/// by the program; the settings file overrides it key by key.
class ProgramSettings {
public:
    static ProgramSettings& instance();

    static constexpr const char* FileName = "EM_Tavelin.conf";
    static constexpr const char* Section = "EM_Tavelin";
    static constexpr const char* DefaultsFileName = "EM_Tavelin.defaults";

    /// The file's path (found without regard to letter case in the program folder).
    QString path() const;
    /// The value of the key in the settings file, else in the defaults file, else `def`.
    QString value(const QString& key, const QString& def = QString()) const;
    /// Whether the settings file or the defaults file holds the key.
    bool contains(const QString& key) const;
    /// The defaults file: beside the executable unless setDefaultsPath named another.
    QString defaultsPath() const;
    /// Reads the defaults from another file (tests); an empty path restores the one beside the executable.
    void setDefaultsPath(const QString& path);
    /// Stores the value, creating the file (mode 0600) when missing. The file is replaced as a
    /// whole through a temporary file, so a failed write leaves the old file. A value holding a line
    /// break cannot be stored; false then, and false when the file cannot be written.
    bool setValue(const QString& key, const QString& value);

private:
    ProgramSettings() = default;
    QString m_defaultsPath;
};
