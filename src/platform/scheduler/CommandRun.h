#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>

/// What became of a program run by runCommand.
struct CommandRun {
    enum class End {
        Exited,     ///< the program ran and ended by itself (see exitCode)
        NotStarted, ///< it could not be started (missing, not executable)
        Crashed,    ///< it ended on a signal
        TimedOut,   ///< it ran past the limit and was killed
    };
    End end = End::NotStarted;
    int exitCode = -1;
    QByteArray standardOutput;
    QString standardError; ///< what the program wrote on standard error, trimmed

    /// It ran and ended with status 0.
    bool ok() const { return end == End::Exited && exitCode == 0; }
};

/// Runs `program` with `arguments` (never through a shell), feeding it `input` on standard input, and
/// waits for its end letting events run (WorkGuard::processEvents), so windows stay live. A run longer than
/// `limit` is killed. The caller guards against a second start while it waits (WorkGuard).
CommandRun runCommand(const QString& program, const QStringList& arguments, const QByteArray& input = QByteArray(),
                      std::chrono::milliseconds limit = std::chrono::seconds(60));

/// Runs a command (program and arguments) and waits for its end. False when it could not be started, with
/// "Error al ejecutar el comando" in ErrDevuelto, or when it failed: then ErrDevuelto holds what it said on
/// standard error, or its exit status when it said nothing.
bool EjecutarCmd(const QString& Archivo, const QStringList& arguments, QString& ErrDevuelto,
                 const QByteArray& input = QByteArray());
