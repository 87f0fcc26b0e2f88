#pragma once

#include <QString>
#include <QStringList>

/// The task file of a scheduled publication: the command line the scheduled run starts with (the SQL
/// login and the catalogue number with its "|AUTOMATICO" flag), kept in the program folder readable by
/// its owner only, with the password encrypted by Codificar. The crontab line only names the file.
namespace ScheduledTaskFile {

/// Writes the task file for a run with this login and catalogue, replacing any earlier one as a whole
/// (mode 0600). False, with the reason in `error`, when it could not be written or the password could
/// not be encrypted.
bool write(const QString& path, const QString& servidor, const QString& dbName, const QString& usuario,
           const QString& password, const QString& catalogo, QString* error);

/// What reading a task file gave.
struct Contents {
    bool ok = false;
    QString commandLine; ///< the run's command line, password decrypted
    QString error;       ///< why the file cannot be used (names the file, never a value)
};

/// The command line a run starts with, from the program's arguments.
struct CommandLine {
    QString text;  ///< the arguments joined by one blank, or the task file's command line
    QString error; ///< why the task file named cannot be used; empty when all is well
};

/// The arguments joined by one blank, as the suite reads a command line; when they are the scheduled
/// task option and a file, that task file's command line (read as read() does).
CommandLine commandLineFromArguments(const QStringList& arguments);

/// Reads a task file. A file that is not a regular file of this user, or that other users can read or
/// write, is refused, as is one whose password this program's key cannot decrypt.
Contents read(const QString& path);

} // namespace ScheduledTaskFile
