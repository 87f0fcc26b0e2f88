#include "QtEnvironment.h"

#include "platform/util/Clock.h"
#include "platform/util/ErrorLog.h"
#include "platform/util/ProgramFolder.h"

#include <QtGlobal>
#include <cstdio>

namespace qtenv {

void provideRuntimeFolder() {
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const QByteArray tmpdir = qgetenv("TMPDIR").trimmed();
    const QString base = tmpdir.isEmpty() ? QStringLiteral("/tmp") : paths::tempFolder();
    // Private means this user's only, mode 0700: what Qt asks of a runtime folder.
    const QString folder = paths::privateTempFolder(base);
    if (!folder.isEmpty())
        qputenv("XDG_RUNTIME_DIR", folder.toLocal8Bit());
}

namespace {
void toErrorLog(QtMsgType type, const QMessageLogContext&, const QString& text) {
    // A message raised while its line is written would come back here.
    thread_local bool writing = false;
    if (writing)
        return;
    writing = true;
    errorlog::append(errorlog::tempLogPath(),
                     errorlog::formatLine(Clock::instance().now(), QStringLiteral("- Qt"), text, QString(), QString()));
    if (type == QtFatalMsg) {
        const QByteArray out = (QStringLiteral("EM_Tavelin: Qt: ") + text + u'\n').toUtf8();
        std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stderr);
        std::fflush(stderr);
    }
    writing = false;
}
} // namespace

void sendQtMessagesToErrorLog() {
    qInstallMessageHandler(toErrorLog);
}

} // namespace qtenv
