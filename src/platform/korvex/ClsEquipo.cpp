#include "ClsEquipo.h"

#include "platform/util/ProgramFolder.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

namespace {
qint64 startDetached(const QString& program, const QStringList& args, const QString& folder) {
    qint64 pid = 0;
    return QProcess::startDetached(program, args, folder, &pid) ? pid : 0;
}

ClsEquipo::Launcher& launcherSlot() {
    static ClsEquipo::Launcher launcher;
    return launcher;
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
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

QString ClsEquipo::CarpetaTemporal() const {
    return paths::tempFolder();
}

qint64 ClsEquipo::EjecutarProceso(QObject*, const QString&, const QString& file, const QString& params,
                                  const QString& folder, int) const {
    const Launcher& launch = launcherSlot() ? launcherSlot() : Launcher(startDetached);
    const QString target = file.trimmed();
    if (target.isEmpty())
        return 0;
    const QString dir = paths::toUnixPath(folder.trimmed());
    if (isAddress(target)) {
        const QString url = target.startsWith(QStringLiteral("www."), Qt::CaseInsensitive)
                                ? QStringLiteral("http://") + target
                                : target;
        return launch(QStringLiteral("xdg-open"), {url}, dir);
    }
    const QString path = paths::toUnixPath(target);
    const QStringList args = QProcess::splitCommand(params);
    const QFileInfo info(path);
    if (path.contains(u'/')) {
        if (!info.exists())
            return 0;
        if (info.isFile() && info.isExecutable())
            return launch(info.absoluteFilePath(), args, dir);
        return launch(QStringLiteral("xdg-open"), {info.absoluteFilePath()}, dir);
    }
    const QString program = QStandardPaths::findExecutable(path);
    if (!program.isEmpty())
        return launch(program, args, dir);
    const QString local = dir.isEmpty() ? path : dir + u'/' + path;
    if (QFileInfo::exists(local))
        return launch(QStringLiteral("xdg-open"), {QFileInfo(local).absoluteFilePath()}, dir);
    return 0;
}

ClsEquipo::Launcher ClsEquipo::setLauncher(Launcher launcher) {
    Launcher previous = std::move(launcherSlot());
    launcherSlot() = std::move(launcher);
    return previous;
}
