#include "core/ui/CoreWindows.h"
#include "core/ui/frmAcceso.h"
#include "db/ui/frmReconectar.h"
#include "lookup/Lib_ClsCons3.h"
#include "lookup/ui/InstallLookupDialogs.h"
#include "platform/prompt/Prompter.h"
#include "platform/prompt_ui/QtPrompter.h"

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
    const bool unattended = commandLine.contains(QStringLiteral("|AUTOMATICO"), Qt::CaseInsensitive);
    // A scheduled run has no screen: it never waits for one.
    if (unattended && qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    runmode::setUnattended(unattended);
    if (unattended)
        Prompter::install(std::make_unique<UnattendedPrompter>());
    else
        Prompter::install(std::make_unique<QtPrompter>());
    installReconnectWindow();
    installCoreWindows();
    installLookupService();
    installLookupDialogs();
    // Only a person can answer the connection dialog.
    if (!unattended)
        installAccessDialog();

    // The start-up (connection and login) is not built yet, so the publication window cannot open.
    std::fputs("EM_Tavelin: el arranque (conexion y acceso) todavia no esta construido; no se publico nada.\n", stderr);
    return 2;
}
