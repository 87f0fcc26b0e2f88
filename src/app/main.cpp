#include "platform/prompt/Prompter.h"

#include <QApplication>
#include <cstdio>

// The executable stays thin: it picks the run mode and the prompt face and hands over to the
// libraries. The publication window is not built yet, so for now it only says so.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    const QString commandLine = args.join(u' ');
    if (commandLine.contains(QStringLiteral("|AUTOMATICO"), Qt::CaseInsensitive))
        runmode::setUnattended(true);
    std::fputs("EM_Tavelin: la ventana de publicacion todavia no esta construida en esta version.\n", stderr);
    return 2;
}
