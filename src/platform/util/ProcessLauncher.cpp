/*
 * Starts programs detached through QProcess and keeps one launcher in a process-wide Seam built on
 * first use.
 */
#include "ProcessLauncher.h"

#include <QProcess>

qint64 ProcessLauncher::startDetached(const QString& program, const QStringList& arguments, const QString& folder) {
    qint64 pid = 0;
    return QProcess::startDetached(program, arguments, folder, &pid) ? pid : 0;
}

Seam<ProcessLauncher>& ProcessLauncher::seam() {
    static Seam<ProcessLauncher> seam([] { return std::make_unique<ProcessLauncher>(); });
    return seam;
}
