#include "ProgramSettings.h"

#include "IniFile.h"
#include "ProgramFolder.h"
#include "TextRules.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString section() {
    return QString::fromLatin1(ProgramSettings::Section);
}

// Writes the bytes to path through a private temporary file in the same folder, then renames it.
bool writePrivate(const QString& path, const QByteArray& bytes) {
    QByteArray tmpl = QFile::encodeName(path) + ".XXXXXX";
    const int fd = mkstemp(tmpl.data()); // mkstemp creates the file with mode 0600
    if (fd < 0)
        return false;
    bool ok = fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    qsizetype done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += ok ? n : 0;
    }
    ok = ok && fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok)
        ok = ::rename(tmpl.constData(), QFile::encodeName(path).constData()) == 0;
    if (!ok)
        ::unlink(tmpl.constData());
    return ok;
}
} // namespace

ProgramSettings& ProgramSettings::instance() {
    static ProgramSettings settings;
    return settings;
}

QString ProgramSettings::path() const {
    return paths::programFile(QString::fromLatin1(FileName));
}

QString ProgramSettings::defaultsPath() const {
    if (!m_defaultsPath.isEmpty())
        return m_defaultsPath;
    const QString folder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (folder.isEmpty())
        return QString(); // no executable to stand beside: no defaults
    return paths::findCaseBlind(folder, QString::fromLatin1(DefaultsFileName));
}

void ProgramSettings::setDefaultsPath(const QString& path) {
    m_defaultsPath = path;
}

QString ProgramSettings::value(const QString& key, const QString& def) const {
    IniFile ini;
    if (ini.load(path())) {
        if (auto v = ini.value(section(), key))
            return *v;
    }
    IniFile defaults;
    if (defaults.load(defaultsPath())) {
        if (auto v = defaults.value(section(), key))
            return *v;
    }
    return def;
}

bool ProgramSettings::contains(const QString& key) const {
    IniFile ini;
    IniFile defaults;
    return (ini.load(path()) && ini.value(section(), key).has_value()) ||
           (defaults.load(defaultsPath()) && defaults.value(section(), key).has_value());
}

bool ProgramSettings::setValue(const QString& key, const QString& value) {
    const QString k = vb::trim(key);
    if (k.isEmpty() || k.contains(u'=') || k.contains(u'\n') || k.contains(u'\r') || k.startsWith(u'[') ||
        k.startsWith(u';') || value.contains(u'\n') || value.contains(u'\r'))
        return false;
    const QString file = path();
    QString text;
    QStringList lines;
    if (paths::readTextFile(file, &text)) {
        lines = text.split(u'\n');
        for (QString& l : lines) {
            if (l.endsWith(u'\r'))
                l.chop(1);
        }
        while (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast();
    } else if (QFileInfo::exists(file)) {
        return false; // there but unreadable: never overwrite what we cannot read
    }
    const QString entry = k + QStringLiteral("=\"") + value + u'"';
    // Find our section and, in it, the key's first line; the rest of the file stays as it is.
    qsizetype sectionAt = -1;
    qsizetype sectionEnd = lines.size();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString t = lines[i].trimmed();
        if (t.startsWith(u'[')) {
            if (sectionAt >= 0) {
                sectionEnd = i;
                break;
            }
            const qsizetype close = t.indexOf(u']');
            if (vb::equals(t.mid(1, close < 0 ? -1 : close - 1).trimmed(), section()))
                sectionAt = i;
        }
    }
    bool replaced = false;
    if (sectionAt >= 0) {
        for (qsizetype i = sectionAt + 1; i < sectionEnd; ++i) {
            const QString t = lines[i].trimmed();
            const qsizetype eq = t.indexOf(u'=');
            if (!t.startsWith(u';') && eq > 0 && vb::equals(t.left(eq).trimmed(), k)) {
                lines[i] = entry;
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            qsizetype at = sectionEnd;
            while (at > sectionAt + 1 && lines[at - 1].trimmed().isEmpty())
                --at;
            lines.insert(at, entry);
        }
    } else {
        if (!lines.isEmpty())
            lines << QString();
        lines << u'[' + section() + u']' << entry;
    }
    return writePrivate(file, (lines.join(u'\n') + u'\n').toUtf8());
}
