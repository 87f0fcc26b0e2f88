#pragma once

#include <QString>
#include <functional>
#include <optional>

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
/// by the program; the settings file overrides it key by key. A defaults file that other users can
/// read is said once (error log and standard error) and still used.
///
/// A file that is there but cannot be used (not a regular file, a symbolic link, empty, not
/// readable, not in this form) gives no values at all: no default may stand in for a login or key the file may hold.
/// Callers that need to tell the user ask state(). Writers take a lock beside the file, so programs that change it at
/// the same time lose nothing.
class ProgramSettings {
public:
    static ProgramSettings& instance();

    static constexpr const char* FileName = "EM_Tavelin.conf";
    static constexpr const char* Section = "EM_Tavelin";
    static constexpr const char* DefaultsFileName = "EM_Tavelin.defaults";

    enum class FileState {
        Missing,  ///< no settings file: every value is its default
        Readable, ///< read and in the settings form
        Unusable, ///< there but not readable or damaged
    };

    /// The file's path (found without regard to letter case in the program folder).
    QString path() const;
    /// Whether the file can be used; `reason` says why not (names the file, never a value).
    FileState state(QString* reason = nullptr) const;
    /// The value of the key in the settings file, else in the defaults file, else `def`; the empty
    /// text when the settings file is unusable (the defaults do not stand in for it either).
    QString value(const QString& key, const QString& def = QString()) const;
    /// Whether the settings file or the defaults file holds the key; false when the settings file is
    /// unusable.
    bool contains(const QString& key) const;
    /// The defaults file: beside the executable unless setDefaultsPath named another.
    QString defaultsPath() const;
    /// Reads the defaults from another file (tests); an empty path restores the one beside the executable.
    void setDefaultsPath(const QString& path);
    /// Stores the value, creating the file (mode 0600) when missing. The file is replaced as a
    /// whole through a temporary file, so a failed write leaves the old file. False, and nothing
    /// written, when the key could not be read back as given (empty, "=", a leading "[" or ";",
    /// blanks or control characters around or in it), the value holds a line break or control
    /// character, the file is unusable, or the lock or the write fails.
    bool setValue(const QString& key, const QString& value);
    /// The key's value; when the key is missing, stores make() and returns it, all under the lock, so
    /// programs starting together agree on one value. nullopt when the file is unusable or cannot be
    /// written.
    std::optional<QString> valueOrCreate(const QString& key, const std::function<QString()>& make);

private:
    ProgramSettings() = default;
    /// The key's value in the settings file, else in the defaults file; nullopt when neither holds
    /// it or the settings file is unusable.
    std::optional<QString> lookUp(const QString& key) const;
    QString m_defaultsPath;
};
