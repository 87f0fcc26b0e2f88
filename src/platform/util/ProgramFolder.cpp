#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <sys/stat.h>
#include <unistd.h>

namespace paths {

QString programFolder() {
    const QByteArray home = qgetenv("EM_TAVELIN_HOME");
    QString folder = home.isEmpty() ? QCoreApplication::applicationDirPath() : QString::fromLocal8Bit(home);
    if (folder.isEmpty())
        folder = QDir::currentPath();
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
    const uid_t uid = getuid();
    const QString folder = QStringLiteral("/tmp/em_tavelin-%1").arg(uid);
    const QByteArray native = QFile::encodeName(folder);
    if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return QDir::tempPath();
    struct stat st {};
    // Someone else's folder, or one others can write into, is not ours to use.
    if (lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != uid || (st.st_mode & 0077) != 0)
        return QDir::tempPath() + QStringLiteral("/em_tavelin-%1-unsafe").arg(uid);
    return folder;
}

QString toUnixPath(const QString& path) {
    QString p = path;
    p.replace(u'\\', u'/');
    return p;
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

QString decodeText(const QByteArray& bytes) {
    QByteArray b = bytes;
    if (b.startsWith("\xEF\xBB\xBF"))
        b.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(b);
    if (!utf8.hasError())
        return text;
    // Windows-1252: Latin-1 except for the 0x80-0x9F block.
    static const char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString out;
    out.reserve(b.size());
    for (char c : b) {
        const unsigned char u = static_cast<unsigned char>(c);
        out += (u >= 0x80 && u <= 0x9F) ? QChar(high[u - 0x80]) : QChar(u);
    }
    return out;
}

bool readTextFile(const QString& path, QString* text) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return false;
    if (text)
        *text = decodeText(bytes);
    return true;
}

} // namespace paths
