/*
 * Parses INI text into an ordered list of sections, each holding its entries in file order, and
 * answers lookups by a linear scan in which stripped names compare through vb::equals. load reads
 * the file with paths::readTextFile and hands the text to parse. Both clear the stored sections
 * first, so a failed load leaves nothing behind. find returns the first section of a matching name
 * and value the first matching key in it, so later duplicates are kept but never returned.
 * readValue wraps load and value for a one-off read.
 */
#include "IniFile.h"

#include "ProgramFolder.h"
#include "TextRules.h"

namespace {
// The Windows reader strips blanks and tabs around names and values.
QString strip(QStringView s) {
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && (s[b] == u' ' || s[b] == u'\t'))
        ++b;
    // Trailing carriage returns are dropped too, because parse splits on LF alone and a CRLF line
    // would otherwise keep its "\r".
    while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t' || s[e - 1] == u'\r'))
        --e;
    return s.mid(b, e - b).toString();
}

QString unquote(const QString& v) {
    // Both ends must carry the same quote mark, so "'a\"" is kept as it is, and a lone quote
    // character (size 1) is left alone.
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        return v.mid(1, v.size() - 2);
    return v;
}
} // namespace

bool IniFile::load(const QString& path) {
    m_sections.clear();
    QString text;
    if (!paths::readTextFile(path, &text))
        return false;
    parse(text);
    return true;
}

void IniFile::parse(const QString& text) {
    m_sections.clear();
    Section* current = nullptr;
    const auto lines = QStringView(text).split(u'\n');
    for (QStringView raw : lines) {
        const QString line = strip(raw);
        if (line.isEmpty() || line.front() == u';')
            continue;
        if (line.front() == u'[') {
            const qsizetype close = line.indexOf(u']');
            // With no "]", mid(1, -1) takes the rest of the line; "[Main] x" gives "Main".
            const QString name = strip(QStringView(line).mid(1, close < 0 ? -1 : close - 1));
            m_sections.push_back(Section{name, {}});
            // current points into m_sections and may dangle after a later push_back, but it is
            // reset to the new back at each section line before any use.
            current = &m_sections.back();
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (!current || eq < 0)
            continue;
        // The key is the text before the first "=", so "a=b=c" gives key "a" and value "b=c".
        current->entries.push_back(
            Entry{strip(QStringView(line).left(eq)), unquote(strip(QStringView(line).mid(eq + 1)))});
    }
}

const IniFile::Section* IniFile::find(const QString& section) const {
    const QString name = strip(section);
    for (const Section& s : m_sections) {
        if (vb::equals(s.name, name))
            return &s;
    }
    return nullptr;
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const {
    const Section* s = find(section);
    if (!s)
        return std::nullopt;
    const QString k = strip(key);
    for (const Entry& e : s->entries) {
        if (vb::equals(e.key, k))
            return e.value;
    }
    return std::nullopt;
}

bool IniFile::hasSection(const QString& section) const {
    return find(section) != nullptr;
}

QStringList IniFile::sections() const {
    QStringList out;
    for (const Section& s : m_sections)
        out << s.name;
    return out;
}

QStringList IniFile::keys(const QString& section) const {
    QStringList out;
    if (const Section* s = find(section)) {
        for (const Entry& e : s->entries)
            out << e.key;
    }
    return out;
}

QString IniFile::readValue(const QString& path, const QString& section, const QString& key, const QString& def) {
    IniFile ini;
    if (ini.load(path)) {
        if (auto v = ini.value(section, key))
            return *v;
    }
    // Only the default is right-trimmed; a found value comes back as parsed.
    return vb::rtrim(def);
}
