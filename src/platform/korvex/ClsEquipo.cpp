/*
 * Reports the host name, the login name and the temp folder, and starts programs or opens files
 * and addresses detached through ProcessLauncher. Results are mapped to shell-execute codes.
 * EjecutarProceso and openWithHandler both strip enclosing quotes and send addresses to xdg-open.
 * For anything else, EjecutarProceso tries in turn a path containing a slash, a program on the
 * PATH, and a file of that name in the working folder.
 */
#include "ClsEquipo.h"

#include "platform/util/ProcessLauncher.h"
#include "platform/util/ProgramFolder.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

namespace {
constexpr qint64 NotFound = 2; // the shell's "file not found"

// The shell-execute contract: above 32 when something was started (the process id when it is above
// 32, else 33), 0 when it could not be started.
qint64 launch(const QString& program, const QStringList& args, const QString& folder) {
    const qint64 pid = ProcessLauncher::instance().startDetached(program, args, folder);
    // pid 12 gives 33 and pid 4000 stays 4000, so a started process never reads as a low error
    // code. A pid of 0 or below gives 0.
    return pid <= 0 ? 0 : std::max<qint64>(pid, 33);
}

QString unquoted(const QString& file) {
    QString target = file.trimmed();
    // "  \"a b.txt\" " becomes a b.txt. A lone or unmatched quote is kept.
    if (target.size() >= 2 && target.front() == u'"' && target.back() == u'"')
        target = target.mid(1, target.size() - 2).trimmed();
    return target;
}

bool isAddress(const QString& s) {
    static const QStringList prefixes = {QStringLiteral("http://"), QStringLiteral("https://"),
                                         QStringLiteral("ftp://"),  QStringLiteral("mailto:"),
                                         QStringLiteral("www."),    QStringLiteral("file://")};
    for (const QString& p : prefixes) {
        if (s.startsWith(p, Qt::CaseInsensitive))
            return true;
    }
    return false;
}
} // namespace

ClsEquipo& ClsEquipo::instance() {
    static ClsEquipo equipo;
    return equipo;
}

QString ClsEquipo::NombreEquipo() const {
    return QSysInfo::machineHostName();
}

QString ClsEquipo::NombreUsuarioSesion() const {
    // The password database is asked first. The USER variable is used only when that lookup yields
    // no name.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

QString ClsEquipo::CarpetaTemporal() const {
    return paths::tempFolder();
}

qint64 ClsEquipo::EjecutarProceso(QObject*, const QString&, const QString& file, const QString& params,
                                  const QString& folder, int) const {
    const QString dir = paths::toUnixPath(folder.trimmed());
    const QString target = unquoted(file);
    if (target.isEmpty())
        return NotFound;
    if (isAddress(target))
        return openWithHandler(target);
    const QString path = paths::toUnixPath(target);
    const QStringList args = QProcess::splitCommand(params);
    const QFileInfo info(path);
    // A slash makes the text a path, which must exist. A regular executable file runs with the
    // split params. Anything else, such as a directory or a document, goes to xdg-open and the
    // params are dropped.
    if (path.contains(u'/')) {
        if (!info.exists())
            return NotFound;
        if (info.isFile() && info.isExecutable())
            return launch(info.absoluteFilePath(), args, dir);
        return launch(QStringLiteral("xdg-open"), {info.absoluteFilePath()}, dir);
    }
    // A bare name is searched on the PATH before it is looked for as a file in the working folder.
    const QString program = QStandardPaths::findExecutable(path);
    if (!program.isEmpty())
        return launch(program, args, dir);
    const QString local = dir.isEmpty() ? path : dir + u'/' + path;
    if (QFileInfo::exists(local))
        return launch(QStringLiteral("xdg-open"), {QFileInfo(local).absoluteFilePath()}, dir);
    return NotFound;
}

qint64 ClsEquipo::openWithHandler(const QString& file) const {
    const QString target = unquoted(file);
    if (target.isEmpty())
        return NotFound;
    if (isAddress(target)) {
        const QString url = target.startsWith(QStringLiteral("www."), Qt::CaseInsensitive)
                                ? QStringLiteral("http://") + target
                                : target;
        return launch(QStringLiteral("xdg-open"), {url}, QString());
    }
    // Text that is not an address is treated as a file path. A missing file returns 2 instead of
    // starting xdg-open.
    const QFileInfo info(paths::toUnixPath(target));
    if (!info.exists())
        return NotFound;
    return launch(QStringLiteral("xdg-open"), {info.absoluteFilePath()}, QString());
}
