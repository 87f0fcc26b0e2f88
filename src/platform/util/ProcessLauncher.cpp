#include "ProcessLauncher.h"

#include <QProcess>

namespace {
std::unique_ptr<ProcessLauncher>& slot() {
    static std::unique_ptr<ProcessLauncher> current = std::make_unique<ProcessLauncher>();
    return current;
}
} // namespace

qint64 ProcessLauncher::startDetached(const QString& program, const QStringList& arguments, const QString& folder) {
    qint64 pid = 0;
    return QProcess::startDetached(program, arguments, folder, &pid) ? pid : 0;
}

ProcessLauncher& ProcessLauncher::instance() {
    return *slot();
}

std::unique_ptr<ProcessLauncher> ProcessLauncher::install(std::unique_ptr<ProcessLauncher> launcher) {
    auto previous = std::move(slot());
    slot() = launcher ? std::move(launcher) : std::make_unique<ProcessLauncher>();
    return previous;
}
