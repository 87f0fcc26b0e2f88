#pragma once

#include <QString>

/// The suite's INI reader.
class ClsIni {
public:
    /// The process-wide instance, made on first use. Owners that keep their own may construct one.
    static ClsIni& instance();
    /// The value of `key` in `section` of the INI file, or `def` when the file, the section or the
    /// key is missing (see IniFile for the reading rules). A bare file name is looked for, without
    /// regard to letter case, in the program folder; a path is used as given ("\" read as "/").
    QString ObtenerValorIni(const QString& file, const QString& section, const QString& key, const QString& def) const;
};
