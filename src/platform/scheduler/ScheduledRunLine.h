#pragma once

#include <QString>

/// The program's option that starts a scheduled run from a task file (the file holds the run's command line).
inline const QString ScheduledTaskOption = QStringLiteral("--scheduled-task");

/// What a scheduled publication runs.
struct ScheduledRun {
    QString executable;  ///< the program, by absolute path
    QString taskFile;    ///< the task file the program reads its command line from
    QString lockFile;    ///< held while the run lasts; a second start while it is held ends at once
    QString programHome; ///< the value of EM_TAVELIN_HOME to run with (an absolute folder); empty: not set
    QString mysqlPort;   ///< the value of EM_TAVELIN_MYSQL_PORT to run with; empty: not set
    QString ftpPort;     ///< the value of EM_TAVELIN_FTP_PORT to run with; empty: not set
};

/// Gives `run` the values this process has of the variables a scheduled run carries (EM_TAVELIN_HOME and the two
/// ports): cron passes on none of the environment of the program that registers it. EM_TAVELIN_HOME, when set, is
/// carried as the program folder this process resolved it to (absolute), since cron starts the run elsewhere.
void carryEnvironment(ScheduledRun& run);
/// Whether a text holds a line break or a control character, which no line of the crontab can hold.
bool breaksCronLine(const QString& text);
/// Whether a text can stand as a name or a line in the crontab: not blank, and nothing that breaksCronLine.
bool fitsOneCronLine(const QString& text);
/// The name of the first variable `run` carries whose value holds a line break or a control character, which no cron
/// line can hold; empty when none does.
QString variableNotOnOneLine(const ScheduledRun& run);

/// The most bytes Debian's crontab takes in the command of a line; it refuses a whole table with a longer one, in
/// words of its own ("command too long").
constexpr qsizetype CronCommandLimit = 998;
/// The bytes of the command of a crontab line as crontab counts them: what follows the time field ("@keyword" or
/// five fields) and the blanks after it, in UTF-8 and as the table holds it ("\%" is two).
qsizetype cronCommandBytes(const QString& line);

/// The exit status of a start that found the lock held by a run still going.
constexpr int LockHeldStatus = 75;

/// A text as one word of a POSIX shell: between single quotes, each single quote written '\''.
QString shellQuoted(const QString& text);
/// A shell command as a crontab line carries it: cron reads "%" as a line break, so each becomes "\%".
QString cronEscaped(const QString& command);

/// The cron line of a scheduled publication: at every start of the machine (@reboot), on the offscreen
/// platform, with the program folder and the ports the run is given (cron passes on no environment of the
/// program that registered it), at most one at a time (flock; a second ends with LockHeldStatus), for at
/// most 72 hours, at a lower priority. Every value is quoted; the line holds no secret (those stay in the
/// task file).
QString scheduledRunLine(const ScheduledRun& run);
/// Whether a crontab line runs the command scheduledRunLine writes, whatever its paths and time field (a
/// user may have changed when it runs). Any other line is someone else's.
bool isScheduledRunLine(const QString& line);

/// The name part of a task's files: the task name with every character that is not a letter, digit, "-"
/// or "_" written as "%XX" bytes of its UTF-8 form, so each name has files of its own.
QString taskFileStem(const QString& taskName);
