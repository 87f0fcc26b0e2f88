#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

/// A read-only INI file, looked up the way the Windows profile reader does it: section and key names
/// ignore letter case and surrounding blanks, values lose their surrounding blanks and one pair of
/// matching quotes, the first section of a name and the first key of a name in it win, lines
/// starting with ";" are comments and lines before the first section or without "=" are ignored.
/// The file is read as UTF-8, or Windows-1252 when its bytes are not valid UTF-8.
class IniFile {
public:
    /// Reads the file; false (and an empty file) when it cannot be read.
    bool load(const QString& path);
    /// Takes the file's text instead of reading it.
    void parse(const QString& text);

    /// The value of the key in the section, or nullopt when the section or the key is missing.
    std::optional<QString> value(const QString& section, const QString& key) const;
    bool hasSection(const QString& section) const;
    QStringList sections() const;
    /// The keys of the first section of that name, in file order.
    QStringList keys(const QString& section) const;

    /// Reads `key` of `section` of the file at `path`, or `def` when the file cannot be read or the
    /// section or key is missing. Trailing blanks of the default are dropped, as the Windows reader does.
    static QString readValue(const QString& path, const QString& section, const QString& key, const QString& def);

private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
    };
    const Section* find(const QString& section) const;
    std::vector<Section> m_sections;
};
