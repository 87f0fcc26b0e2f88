#pragma once

#include <QString>

/// What registering a scheduled publication needs besides the running program's connection.
struct ScheduledTaskRequest {
    QString nombre;                              ///< the task name ("Nombre")
    QString parametros;                          ///< the catalogue number ("Parametros"), a whole number
    QString executable;                          ///< the program cron starts, by absolute path
    QString crontab = QStringLiteral("crontab"); ///< the crontab program
};

/// The outcome of a registration, in words for the user.
struct ScheduledTaskOutcome {
    bool ok = false;
    QString message; ///< the completion message, or why nothing (or not all) was registered
};

/// Registers the unattended publication of a catalogue: writes the task file "TAREA_<name>.txt" in the
/// program folder (the running program's server and database, the user logged on to the system with his
/// password encrypted, and the catalogue with "|AUTOMATICO"), then replaces the task's entry in the user's crontab with
/// a line that starts the program on that file at every start of the machine. A name that cannot stay on one line, or a
/// catalogue that is not a whole number, is refused before anything is written.
ScheduledTaskOutcome registrarTareaProgramada(const ScheduledTaskRequest& request);

/// The task file and lock file of a task name, in the program folder.
QString scheduledTaskFile(const QString& nombre);
QString scheduledTaskLockFile(const QString& nombre);
