#include "core/Globals.h"
#include "core/ProcessEnd.h"
#include "core/StartupMode.h"
#include "core/VerificaConexion.h"
#include "core/ui/CoreWindows.h"
#include "core/ui/frmAcceso.h"
#include "db/ui/DbWindows.h"
#include "lookup/Lib_ClsCons3.h"
#include "lookup/ui/InstallLookupDialogs.h"
#include "platform/prompt_ui/QtPrompter.h"
#include "platform/util/ErrorLog.h"
#include "platform/util/RunMode.h"
#include "transfer/ModOrvoCore.h"
#include "transfer/ui/frmMainFTP.h"

#include <QApplication>
#include <cstdio>

// The executable stays thin: it picks the run mode and the prompt face and hands over to the
// libraries.
int main(int argc, char** argv) {
    // The original reads its command line as one text.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const QString commandLine = args.join(u' ');
    const StartupMode mode = chooseStartupMode(commandLine, DisplayEnvironment::current());
    if (!mode.refusal.isEmpty()) {
        errorlog::append(errorlog::tempLogPath(), mode.refusal);
        std::fputs(("EM_Tavelin: " + mode.refusal + u'\n').toUtf8().constData(), stderr);
        return static_cast<int>(ExitStatus::StartupFailed);
    }
    if (!mode.qtPlatform.isEmpty())
        qputenv("QT_QPA_PLATFORM", mode.qtPlatform);

    QApplication app(argc, argv);
    runmode::set(mode.runMode);
    installPromptFace(mode.runMode);
    installDbWindows();
    installCoreWindows();
    installLookupService();
    installLookupDialogs();
    installFtpWindow();
    ModOrvoCore::installOpener();
    // Only a person can answer the connection dialog.
    if (mode.runMode == RunMode::Interactive)
        installAccessDialog();

    // What the publication window's load does first; every failure ends the process there.
    gProcessCommandLine = commandLine;
    VerificaConexion(false, QString(), QString(), 3);

    // The publication window is not built yet.
    reportProcessEnd(ExitStatus::EndedForReason, QStringLiteral("EM_Tavelin"),
                     QStringLiteral("la ventana de publicacion del catalogo todavia no esta construida; no se publico "
                                    "nada."));
    return static_cast<int>(ExitStatus::EndedForReason);
}
