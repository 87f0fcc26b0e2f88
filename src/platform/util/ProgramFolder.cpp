#include "ProgramFolder.h"

#include "StderrNotice.h"
#include "TextDecoding.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace paths {

QString programFolder() {
    const QByteArray home = qgetenv("EM_TAVELIN_HOME");
    QString folder = home.isEmpty() ? QCoreApplication::applicationDirPath() : QString::fromLocal8Bit(home);
    if (folder.isEmpty())
        folder = QDir::currentPath();
    // A relative EM_TAVELIN_HOME is taken from the folder the program started in: every path built on the
    // program folder must name the same files whichever routine resolves it.
    folder = QDir::cleanPath(QDir(folder).absolutePath());
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

QString programFolderWithSlash() {
    const QString f = programFolder();
    return f.endsWith(u'/') ? f : f + u'/';
}

QString executableName() {
    if (QCoreApplication::instance())
        return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return QStringLiteral("EM_Tavelin");
}

QString tempFolder() {
    const QByteArray tmpdir = qgetenv("TMPDIR").trimmed(); // blank counts as unset
    if (!tmpdir.isEmpty()) {
        QString f = QString::fromLocal8Bit(tmpdir);
        while (f.size() > 1 && f.endsWith(u'/'))
            f.chop(1);
        return f;
    }
    return privateTempFolder(QStringLiteral("/tmp"));
}

namespace {
void tellOnce(const QString& text) {
    if (stderrnotice::firstTime(text))
        stderrnotice::say(text);
}

// Whether the folder at `native` is this user's own, not a link, and closed to everyone else; an
// own folder left open (made by hand) is closed first.
bool ownPrivateFolder(const QByteArray& native, QString* why) {
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        *why = errno == ELOOP || errno == ENOTDIR ? QStringLiteral("no es una carpeta")
                                                  : QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat st {};
    bool ok = fstat(fd, &st) == 0;
    if (ok && st.st_uid != getuid()) {
        *why = QStringLiteral("es de otro usuario");
        ok = false;
    } else if (ok && (st.st_mode & 0077) != 0 && fchmod(fd, 0700) != 0) {
        *why = QStringLiteral("otros usuarios pueden entrar");
        ok = false;
    }
    ::close(fd);
    return ok;
}
} // namespace

QString privateTempFolder(const QString& base) {
    const uid_t uid = getuid();
    const QString folder = base + QStringLiteral("/em_tavelin-%1").arg(uid);
    const QByteArray native = QFile::encodeName(folder);
    QString why;
    if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        why = QString::fromLocal8Bit(std::strerror(errno));
    else if (ownPrivateFolder(native, &why))
        return folder;
    // The name is held by someone else: a folder of our own with a name nobody can guess, once per run.
    static QHash<QString, QString> replacements;
    if (const auto kept = replacements.constFind(base); kept != replacements.cend())
        return *kept;
    QByteArray tmpl = native + "-XXXXXX";
    if (!mkdtemp(tmpl.data())) {
        tellOnce(QStringLiteral("no hay una carpeta temporal segura: \"%1\" %2 y no se puede crear otra en \"%3\" "
                                "(%4); el registro de errores no se escribe.")
                     .arg(folder, why, base, QString::fromLocal8Bit(std::strerror(errno))));
        return QString();
    }
    const QString made = QFile::decodeName(tmpl);
    tellOnce(QStringLiteral("la carpeta temporal \"%1\" %2; se usa \"%3\".").arg(folder, why, made));
    replacements.insert(base, made);
    return made;
}

QString toUnixPath(const QString& path) {
    QString p = path;
    p.replace(u'\\', u'/');
    return p;
}

QString underProgramFolder(const QString& configured) {
    // Only the configured text is read with Windows separators: the program folder is joined to it afterwards.
    const QString p = toUnixPath(configured);
    return p.startsWith(u'/') ? p : programFolderWithSlash() + p;
}

QString folderWithSlash(const QString& folder) {
    QString p = folder;
    if (p.isEmpty())
        return p;
    while (p.size() > 1 && p.endsWith(u'/') && p[p.size() - 2] == u'/')
        p.chop(1);
    return p.endsWith(u'/') ? p : p + u'/';
}

QString findCaseBlind(const QString& folder, const QString& name) {
    const QString f = folder.endsWith(u'/') ? folder : folder + u'/';
    if (QFileInfo::exists(f + name))
        return f + name;
    const QDir dir(folder);
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& e : entries) {
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return f + e;
    }
    return f + name;
}

QString programFile(const QString& name) {
    return findCaseBlind(programFolder(), name);
}

bool readTextFile(const QString& path, QString* text) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return false;
    if (text)
        *text = textcodec::decode(bytes);
    return true;
}

} // namespace paths
