#include "core/Globals.h"
#include "core/ProcessEnd.h"
#include "core/QtEnvironment.h"
#include "core/ScheduledTaskFile.h"
#include "core/StartupMode.h"
#include "core/VerificaConexion.h"
#include "core/ui/CoreWindows.h"
#include "core/ui/frmAcceso.h"
#include "db/ui/DbWindows.h"
#include "platform/prompt_ui/QtPrompter.h"
#include "platform/prompt_ui/QtTranslations.h"
#include "platform/scheduler/ScheduledRunLine.h"
#include "platform/util/ErrorLog.h"
#include "platform/util/ProgramFolder.h"
#include "platform/util/RunMode.h"
#include "platform/util/RunTrace.h"
#include "publication/ui/FrmSubirWeb.h"
#include "suitecontrols/lookup/Lib_ClsCons3.h"
#include "suitecontrols/lookup/ui/InstallLookupDialogs.h"
#include "transfer/ModOrvoCore.h"
#include "transfer/ui/frmMainFTP.h"

#include <QApplication>
#include <cstdio>

// The executable stays thin: it picks the run mode and the prompt face and hands over to the
// libraries.
int main(int argc, char** argv) {
    runtrace::mark("start");
    // The original reads its command line as one text.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // A scheduled run reads its command line from its task file once the program folder is known; it is
    // unattended whatever the file says.
    const bool scheduled = !args.isEmpty() && args.first() == ScheduledTaskOption;
    const StartupMode mode =
        chooseStartupMode(scheduled ? QStringLiteral("|AUTOMATICO") : args.join(u' '), DisplayEnvironment::current());
    if (!mode.refusal.isEmpty()) {
        errorlog::append(errorlog::tempLogPath(), mode.refusal);
        std::fputs(("EM_Tavelin: " + mode.refusal + u'\n').toUtf8().constData(), stderr);
        return static_cast<int>(ExitStatus::StartupFailed);
    }
    if (!mode.qtPlatform.isEmpty())
        qputenv("QT_QPA_PLATFORM", mode.qtPlatform);
    qtenv::provideRuntimeFolder();
    // Unattended, standard error carries only the program's reasons.
    if (mode.runMode == RunMode::Unattended)
        qtenv::sendQtMessagesToErrorLog();

    QApplication app(argc, argv);
    installSpanishQtTexts();
    runmode::set(mode.runMode);
    installPromptFace(mode.runMode);
    // Without a screen an unattended run keeps the silent windows: nobody could see the real ones.
    if (mode.runMode == RunMode::Interactive || QApplication::platformName() != QLatin1String("offscreen")) {
        installDbWindows();
        installCoreWindows();
        installFtpWindow();
    }
    installLookupService();
    installLookupDialogs();
    ModOrvoCore::installOpener();
    // Only a person can answer the connection dialog.
    if (mode.runMode == RunMode::Interactive)
        installAccessDialog();

    // The publication window's load carries the start-up (every failure there ends the process), the
    // settings and, unattended, the publication.
    const ScheduledTaskFile::CommandLine commandLine = ScheduledTaskFile::commandLineFromArguments(args);
    if (!commandLine.error.isEmpty()) {
        reportProcessEnd(ExitStatus::StartupFailed, QStringLiteral("EM_Tavelin"), commandLine.error);
        return static_cast<int>(ExitStatus::StartupFailed);
    }
    gProcessCommandLine = commandLine.text;
    FrmSubirWeb window({paths::executableName(), [] { VerificaConexion(false, QString(), QString(), 3); }});
    window.Form_Load();
    // An unattended run never shows the window: it ends with what its publication gave.
    if (mode.runMode == RunMode::Unattended)
        window.endUnattendedRun();
    window.show();
    return app.exec();
}
