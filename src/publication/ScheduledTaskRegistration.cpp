#include "publication/ScheduledTaskRegistration.h"

#include "core/ScheduledTaskFile.h"
#include "db/DB_Dll.h"
#include "db/SessionVariables.h"
#include "platform/scheduler/CrontabScheduler.h"
#include "platform/scheduler/ScheduledRunLine.h"
#include "platform/util/ProgramFolder.h"

#include <QRegularExpression>

namespace {
QString taskFileBase(const QString& nombre) {
    return paths::programFolderWithSlash() + QStringLiteral("TAREA_") + taskFileStem(nombre);
}
} // namespace

QString scheduledTaskFile(const QString& nombre) {
    return taskFileBase(nombre) + QStringLiteral(".txt");
}

QString scheduledTaskLockFile(const QString& nombre) {
    return taskFileBase(nombre) + QStringLiteral(".lock");
}

ScheduledTaskOutcome registrarTareaProgramada(const ScheduledTaskRequest& request) {
    if (!fitsOneCronLine(request.nombre))
        return {false,
                QStringLiteral("El nombre de la tarea no puede estar vacio ni tener saltos de linea o caracteres "
                               "de control.")};
    // Anything after the number would end up inside "@ParametroAdicional" and could cut off "|AUTOMATICO".
    const QString catalogo = request.parametros.trimmed();
    static const QRegularExpression wholeNumber(QStringLiteral("^[0-9]+$"));
    if (!wholeNumber.match(catalogo).hasMatch())
        return {false, QStringLiteral("El catalogo de la tarea debe ser un numero entero.")};

    // Cron passes on nothing of this program's environment: the run gets the program folder and the ports this
    // program publishes through (a shop behind a tunnel), so it publishes where the window does.
    const QString taskFile = scheduledTaskFile(request.nombre);
    ScheduledRun run;
    run.executable = request.executable;
    run.taskFile = taskFile;
    run.lockFile = scheduledTaskLockFile(request.nombre);
    carryEnvironment(run);
    if (const QString name = variableNotOnOneLine(run); !name.isEmpty())
        return {false, QStringLiteral("La variable de entorno ") + name +
                           QStringLiteral(" tiene saltos de linea o caracteres de control: no cabe en la linea de la "
                                          "tarea.")};

    // crontab would refuse the whole table in words of its own; the program folder's path, which the command holds
    // several times (the task's files, EM_TAVELIN_HOME), is what makes it long, and only the person can change it.
    const QString line = scheduledRunLine(run);
    if (const qsizetype bytes = cronCommandBytes(line); bytes > CronCommandLimit)
        return {false, QStringLiteral("No se pudo registrar la tarea %1: su orden en el crontab ocuparia %2 bytes y "
                                      "crontab no acepta mas de %3. La orden lleva varias veces la ruta de la carpeta "
                                      "del programa, de %4 bytes, y el nombre de la tarea: instale el programa en una "
                                      "carpeta de ruta mas corta o use un nombre de tarea mas corto.")
                           .arg(request.nombre, QString::number(bytes), QString::number(CronCommandLimit),
                                QString::number(paths::programFolder().toUtf8().size()))};

    // The run logs in as the running program did: its server and database, and the user logged on to the
    // system (the SQL login comes from the settings, as for every start).
    const DB_Dll& db = gDB();
    QString error;
    if (!ScheduledTaskFile::write(taskFile, db.gServidor, db.gDBName, gUsuarioSistema, gClaveSistema, catalogo, &error))
        return {false, error};

    const CrontabScheduler::Result result = CrontabScheduler(request.crontab).replaceEntry(request.nombre, line);
    if (!result.ok())
        return {false, QStringLiteral("No se pudo registrar la tarea ") + request.nombre + QStringLiteral(": ") +
                           result.message};
    return {true,
            QStringLiteral("Proceso ejecutado. Por favor verifique con \"crontab -l\" la tarea ") + request.nombre};
}
