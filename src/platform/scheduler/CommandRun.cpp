#include "platform/scheduler/CommandRun.h"

#include "platform/util/WorkGuard.h"

#include <QProcess>
#include <QTimer>

namespace {
/// How long the program is waited for between two passes of the events.
constexpr int PollMs = 25;
} // namespace

CommandRun runCommand(const QString& program, const QStringList& arguments, const QByteArray& input,
                      std::chrono::milliseconds limit) {
    CommandRun run;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    bool done = false;
    bool timedOut = false;
    QObject::connect(&process, &QProcess::finished, [&] { done = true; });
    QObject::connect(&process, &QProcess::errorOccurred, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            done = true;
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&] {
        timedOut = true;
        process.kill();
    });

    process.start();
    // Whatever the program does not read is dropped when it ends; closing the channel tells it where the
    // input ends.
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    deadline.start(limit);
    // Events run through the one guard while the program runs, so a window closed meanwhile closes once the work
    // has ended; between passes the wait is the program's own.
    while (!done && !(process.state() == QProcess::NotRunning && process.error() == QProcess::FailedToStart)) {
        WorkGuard::processEvents();
        if (!done)
            process.waitForFinished(PollMs);
    }
    deadline.stop();

    if (process.error() == QProcess::FailedToStart) {
        run.end = CommandRun::End::NotStarted;
        run.standardError = process.errorString();
        return run;
    }
    run.standardOutput = process.readAllStandardOutput();
    run.standardError = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    run.exitCode = process.exitCode();
    if (timedOut)
        run.end = CommandRun::End::TimedOut;
    else if (process.exitStatus() == QProcess::CrashExit)
        run.end = CommandRun::End::Crashed;
    else
        run.end = CommandRun::End::Exited;
    return run;
}

bool EjecutarCmd(const QString& Archivo, const QStringList& arguments, QString& ErrDevuelto, const QByteArray& input) {
    const CommandRun run = runCommand(Archivo, arguments, input);
    switch (run.end) {
    case CommandRun::End::NotStarted:
        ErrDevuelto = QStringLiteral("Error al ejecutar el comando");
        return false;
    case CommandRun::End::TimedOut:
        ErrDevuelto = QStringLiteral("El comando no termino a tiempo: ") + Archivo;
        return false;
    case CommandRun::End::Crashed:
        ErrDevuelto = QStringLiteral("El comando termino de forma anormal: ") + Archivo;
        return false;
    case CommandRun::End::Exited:
        break;
    }
    if (run.exitCode == 0)
        return true;
    ErrDevuelto = !run.standardError.isEmpty()
                      ? run.standardError
                      : QStringLiteral("El comando termino con el codigo ") + QString::number(run.exitCode);
    return false;
}
