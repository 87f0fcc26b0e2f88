#include "ProgramSettings.h"

#include "Clock.h"
#include "ErrorLog.h"
#include "IniFile.h"
#include "ProgramFolder.h"
#include "Seam.h"
#include "StderrNotice.h"
#include "TextDecoding.h"
#include "TextRules.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString section() {
    return QString::fromLatin1(ProgramSettings::Section);
}

/// Far larger than any settings file the program writes.
constexpr qint64 LargestFile = 1 << 20;
/// How long a writer waits for another program's write to finish.
constexpr auto LockWait = std::chrono::seconds(10);

struct FileText {
    ProgramSettings::FileState state = ProgramSettings::FileState::Missing;
    QString text;
    QString reason;
    mode_t mode = 0; ///< the file's permission bits, when it was read
};

// The settings file may only be an ordinary file with something in it; the defaults file, never
// written, is read wherever its name leads.
enum class Strictness { SettingsFile, DefaultsFile };

QString errnoText(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

bool isControl(QChar c) {
    return (c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7f;
}

// A line the program could have written: blank, a comment, a section or a key=value pair.
bool settingsLine(QStringView raw) {
    const QString line = raw.trimmed().toString();
    if (std::any_of(line.begin(), line.end(), isControl))
        return false;
    return line.isEmpty() || line.startsWith(u';') || line.startsWith(u'[') || line.indexOf(u'=') > 0;
}

// Reads the settings file without following anything but an ordinary file: a folder, a device or a
// pipe in its place is not read (nor waited on), and a file that is not in the settings form is
// reported, never taken for an empty one. The settings file is not read through a symbolic link (a
// write would put a file of its own in the link's place), and an empty one is damaged: a cut-short
// write leaves it so, and it must not get a new key in place of the one it held.
FileText readSettingsFile(const QString& path, Strictness strictness = Strictness::SettingsFile) {
    FileText out;
    const auto unusable = [&out](const QString& why) {
        out.state = ProgramSettings::FileState::Unusable;
        out.reason = why;
        return out;
    };
    const QString name = QStringLiteral("El archivo de configuracion \"%1\" ").arg(path);
    const bool strict = strictness == Strictness::SettingsFile;
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (strict ? O_NOFOLLOW : 0));
    if (fd < 0) {
        if (errno == ENOENT)
            return out;
        if (errno == ELOOP && strict)
            return unusable(name + QStringLiteral("es un enlace simbolico; debe ser un archivo comun."));
        return unusable(name + QStringLiteral("no se puede leer (%1).").arg(errnoText(errno)));
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return unusable(name + QStringLiteral("no se puede leer (%1).").arg(errnoText(errno)));
    if (S_ISDIR(st.st_mode))
        return unusable(name + QStringLiteral("es una carpeta."));
    if (!S_ISREG(st.st_mode))
        return unusable(name + QStringLiteral("no es un archivo comun."));
    if (st.st_size > LargestFile)
        return unusable(name + QStringLiteral("no se puede usar: es demasiado grande."));
    QByteArray bytes;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return unusable(name + QStringLiteral("no se puede leer (%1).").arg(errnoText(errno)));
        if (n == 0)
            break;
        bytes.append(buffer, n);
        if (bytes.size() > LargestFile)
            return unusable(name + QStringLiteral("no se puede usar: es demasiado grande."));
    }
    if (bytes.contains('\0'))
        return unusable(name + QStringLiteral("no se puede usar: no es texto."));
    if (strict && bytes.trimmed().isEmpty())
        return unusable(name + QStringLiteral("no se puede usar: esta vacio."));
    out.mode = st.st_mode & 07777;
    out.text = textcodec::decode(bytes);
    const auto lines = QStringView(out.text).split(u'\n');
    if (!std::all_of(lines.begin(), lines.end(), settingsLine))
        return unusable(name + QStringLiteral("no se puede usar: tiene lineas que no son ajustes."));
    out.state = ProgramSettings::FileState::Readable;
    return out;
}

// Holds the lock beside the settings file for as long as it lives. Waits a bounded time for
// another program's write; held() tells whether the lock was taken.
class WriteLock {
public:
    explicit WriteLock(const QString& settingsPath) {
        const QString lockPath = QFileInfo(settingsPath).absolutePath() + u'/' +
                                 QString::fromLatin1(ProgramSettings::FileName) + QStringLiteral(".lock");
        m_fd = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd < 0)
            return;
        const auto deadline = std::chrono::steady_clock::now() + LockWait;
        while (flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > deadline) {
                ::close(m_fd);
                m_fd = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ~WriteLock() {
        if (m_fd >= 0)
            ::close(m_fd); // closing releases the lock
    }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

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

// A key that reads back as written: the reader strips blanks and tabs around keys and takes lines
// starting with "[" or ";" for sections and comments.
bool storableKey(const QString& k) {
    return !k.isEmpty() && k.trimmed() == k && !k.contains(u'=') && !k.startsWith(u'[') && !k.startsWith(u';') &&
           std::none_of(k.begin(), k.end(), isControl);
}

bool storableValue(const QString& v) {
    return std::none_of(v.begin(), v.end(), isControl);
}

// The file's text with the key set to the value; the rest of the file stays as it is.
QString withValue(const QString& text, const QString& key, const QString& value) {
    QStringList lines = text.split(u'\n');
    for (QString& l : lines) {
        if (l.endsWith(u'\r'))
            l.chop(1);
    }
    while (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    const QString entry = key + QStringLiteral("=\"") + value + u'"';
    // Find our section and, in it, the key's first line.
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
    if (sectionAt >= 0) {
        for (qsizetype i = sectionAt + 1; i < sectionEnd; ++i) {
            const QString t = lines[i].trimmed();
            const qsizetype eq = t.indexOf(u'=');
            if (!t.startsWith(u';') && eq > 0 && vb::equals(t.left(eq).trimmed(), key)) {
                lines[i] = entry;
                return lines.join(u'\n') + u'\n';
            }
        }
        qsizetype at = sectionEnd;
        while (at > sectionAt + 1 && lines[at - 1].trimmed().isEmpty())
            --at;
        lines.insert(at, entry);
    } else {
        if (!lines.isEmpty())
            lines << QString();
        lines << u'[' + section() + u']' << entry;
    }
    return lines.join(u'\n') + u'\n';
}

// The defaults hold secrets. Other users of the machine reading them is said once per file, in the error log
// and on standard error, and nothing stops: an unattended run goes on.
void warnIfOthersCanRead(const QString& path, mode_t mode) {
    if ((mode & S_IROTH) == 0 || !stderrnotice::firstTime(QStringLiteral("defaults readable:") + path))
        return;
    const QString message = QStringLiteral("El archivo \"%1\" guarda contrasenas y claves, y otros usuarios de este "
                                           "equipo pueden leerlo: dejelo legible solo por su propietario (chmod 600).")
                                .arg(path);
    errorlog::append(errorlog::tempLogPath(),
                     errorlog::formatLine(Clock::instance().now(), QStringLiteral("- Configuracion"), message,
                                          QStringLiteral("Aviso"), QString()));
    stderrnotice::say(message);
}
} // namespace

ProgramSettings& ProgramSettings::instance() {
    static ProgramSettings settings;
    [[maybe_unused]] static const bool entered = processstate::addVariables(settings.m_defaultsPath);
    return settings;
}

QString ProgramSettings::path() const {
    return paths::programFile(QString::fromLatin1(FileName));
}

ProgramSettings::FileState ProgramSettings::state(QString* reason) const {
    FileText f = readSettingsFile(path());
    if (reason)
        *reason = f.reason;
    return f.state;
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

std::optional<QString> ProgramSettings::lookUp(const QString& key) const {
    const FileText f = readSettingsFile(path());
    if (f.state == FileState::Unusable)
        return std::nullopt;
    IniFile ini;
    ini.parse(f.text);
    if (auto v = ini.value(section(), key))
        return v;
    const QString defaultsFile = defaultsPath();
    if (defaultsFile.isEmpty())
        return std::nullopt;
    const FileText d = readSettingsFile(defaultsFile, Strictness::DefaultsFile);
    if (d.state == FileState::Readable)
        warnIfOthersCanRead(defaultsFile, d.mode);
    IniFile defaults;
    defaults.parse(d.state == FileState::Readable ? d.text : QString());
    return defaults.value(section(), key);
}

QString ProgramSettings::value(const QString& key, const QString& def) const {
    if (state() == FileState::Unusable)
        return QString();
    return lookUp(key).value_or(def);
}

bool ProgramSettings::contains(const QString& key) const {
    return lookUp(key).has_value();
}

bool ProgramSettings::setValue(const QString& key, const QString& value) {
    const QString k = vb::trim(key);
    if (!storableKey(k) || !storableValue(value))
        return false;
    const QString file = path();
    const WriteLock lock(file);
    if (!lock.held())
        return false;
    const FileText f = readSettingsFile(file);
    if (f.state == FileState::Unusable)
        return false; // never overwrite what we cannot read
    return writePrivate(file, withValue(f.text, k, value).toUtf8());
}

std::optional<QString> ProgramSettings::valueOrCreate(const QString& key, const std::function<QString()>& make) {
    const QString k = vb::trim(key);
    if (!storableKey(k))
        return std::nullopt;
    const QString file = path();
    const WriteLock lock(file);
    if (!lock.held())
        return std::nullopt;
    const FileText f = readSettingsFile(file);
    if (f.state == FileState::Unusable)
        return std::nullopt;
    IniFile ini;
    ini.parse(f.text);
    if (auto kept = ini.value(section(), k))
        return kept;
    const QString made = make();
    if (!storableValue(made) || !writePrivate(file, withValue(f.text, k, made).toUtf8()))
        return std::nullopt;
    return made;
}
