#pragma once

#include <QString>

/// The program's own settings file "EM_Tavelin.conf" in the program folder: the secrets and
/// built-in values that do not belong in the code (logins, keys, host names). The file is created
/// readable and writable by its owner only, and kept so on every write. Values are read afresh on
/// every call, so a changed file or program folder is seen at once.
///
/// Form: one section "[EM_Tavelin]" of key=value lines; keys ignore letter case. Values are written
/// between double quotes so that leading and trailing blanks survive.
class ProgramSettings {
public:
    static ProgramSettings& instance();

    static constexpr const char* FileName = "EM_Tavelin.conf";
    static constexpr const char* Section = "EM_Tavelin";

    /// The file's path (found without regard to letter case in the program folder).
    QString path() const;
    /// The value of the key, or `def` when the file or the key is missing.
    QString value(const QString& key, const QString& def = QString()) const;
    bool contains(const QString& key) const;
    /// Stores the value, creating the file (mode 0600) when missing. The file is replaced as a
    /// whole through a temporary file, so a failed write leaves the old file. A value holding a line
    /// break cannot be stored; false then, and false when the file cannot be written.
    bool setValue(const QString& key, const QString& value);

private:
    ProgramSettings() = default;
};
