#include "core/Globals.h"
#include "core/ProcessEnd.h"
#include "core/VerificaConexion.h"
#include "core/ui/CoreWindows.h"
#include "core/ui/frmAcceso.h"
#include "db/ui/frmReconectar.h"
#include "lookup/Lib_ClsCons3.h"
#include "lookup/ui/InstallLookupDialogs.h"
#include "platform/prompt/Prompter.h"
#include "platform/prompt_ui/QtPrompter.h"

#include <QApplication>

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

    // What the publication window's load does first; every failure ends the process there.
    gProcessCommandLine = commandLine;
    VerificaConexion(false, QString(), QString(), 3);

    // The publication window is not built yet.
    reportProcessEnd(ExitStatus::EndedForReason, QStringLiteral("EM_Tavelin"),
                     QStringLiteral("la ventana de publicacion del catalogo todavia no esta construida; no se publico "
                                    "nada."));
    return static_cast<int>(ExitStatus::EndedForReason);
}
