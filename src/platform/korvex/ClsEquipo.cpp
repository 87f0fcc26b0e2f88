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
    static ClsEquipo machine;
    return machine;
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
    constexpr qint64 NotFound = 2; // the shell's "file not found"
    const Launcher& launcher = ClsEquipo::launcher().get();
    const QString dir = paths::toUnixPath(folder.trimmed());
    auto launch = [&](const QString& program, const QStringList& args) -> qint64 {
        const qint64 pid = launcher(program, args, dir);
        return pid <= 0 ? 0 : std::max<qint64>(pid, 33);
    };
    QString target = file.trimmed();
    if (target.size() >= 2 && target.front() == u'"' && target.back() == u'"')
        target = target.mid(1, target.size() - 2).trimmed();
    if (target.isEmpty())
        return NotFound;
    if (isAddress(target)) {
        const QString url = target.startsWith(QStringLiteral("www."), Qt::CaseInsensitive)
                                ? QStringLiteral("http://") + target
                                : target;
        return launch(QStringLiteral("xdg-open"), {url});
    }
    const QString path = paths::toUnixPath(target);
    const QStringList args = QProcess::splitCommand(params);
    const QFileInfo info(path);
    if (path.contains(u'/')) {
        if (!info.exists())
            return NotFound;
        if (info.isFile() && info.isExecutable())
            return launch(info.absoluteFilePath(), args);
        return launch(QStringLiteral("xdg-open"), {info.absoluteFilePath()});
    }
    const QString program = QStandardPaths::findExecutable(path);
    if (!program.isEmpty())
        return launch(program, args);
    const QString local = dir.isEmpty() ? path : dir + u'/' + path;
    if (QFileInfo::exists(local))
        return launch(QStringLiteral("xdg-open"), {QFileInfo(local).absoluteFilePath()});
    return NotFound;
}

Seam<ClsEquipo::Launcher>& ClsEquipo::launcher() {
    static Seam<Launcher> seam([] { return std::make_unique<Launcher>(startDetached); });
    return seam;
}
