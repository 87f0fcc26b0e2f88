/*
 * Keeps one tagged entry per task in the user's crontab. replaceEntry checks the name and the
 * line, reads the current table with "crontab -l", rebuilds it with withEntry and sends the whole
 * table back through "crontab -". A user without a table reads as the empty one, so a first
 * registration writes a table holding only the new entry. Failures come back as Result values, and
 * crontabSaid supplies their message: crontab's own standard error when it wrote any.
 */
#include "platform/scheduler/CrontabScheduler.h"

#include "platform/scheduler/CommandRun.h"
#include "platform/scheduler/ScheduledRunLine.h"

#include <QStringList>
#include <utility>

namespace {
const QString TagPrefix = QStringLiteral("# EM_Tavelin tarea programada: ");

// Fixed wording when crontab did not start or ran too long; otherwise crontab's standard error,
// and only when that is empty `what` with the exit code, e.g. "... (codigo 1).".
QString crontabSaid(const CommandRun& run, const QString& what) {
    if (run.end == CommandRun::End::NotStarted)
        return QStringLiteral("No se pudo ejecutar crontab (") + run.standardError + QStringLiteral(").");
    if (run.end == CommandRun::End::TimedOut)
        return QStringLiteral("crontab no termino a tiempo.");
    if (!run.standardError.isEmpty())
        return run.standardError;
    return what + QStringLiteral(" (codigo ") + QString::number(run.exitCode) + QStringLiteral(").");
}
} // namespace

// An empty EntryShape falls back to isScheduledRunLine, so the default scheduler drops only lines
// shaped like those scheduledRunLine writes.
CrontabScheduler::CrontabScheduler(QString crontabProgram, EntryShape isEntry)
    : m_crontab(std::move(crontabProgram)), m_isEntry(isEntry ? std::move(isEntry) : EntryShape(isScheduledRunLine)) {}

QString CrontabScheduler::tagLine(const QString& name) {
    return TagPrefix + name;
}

QString CrontabScheduler::withEntry(const QString& table, const QString& name, const QString& line,
                                    const EntryShape& isEntry) {
    const QString tag = tagLine(name);
    QStringList kept;
    const QStringList lines = table.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Every line equal to the tag is dropped, not just the first, so duplicate tags collapse
        // into the single entry appended at the end.
        if (lines[i] == tag) {
            // The entry is the line below its tag. Someone may have removed it by hand, leaving the tag above a
            // line of his own: that line stays.
            if (i + 1 < lines.size() && isEntry(lines[i + 1]))
                ++i;
            continue;
        }
        kept << lines[i];
    }
    // Also removes the empty last element that splitting a table ending in a line break gives:
    // "a\n" splits to {"a", ""}, kept is {"a"}, and the result is "a\n<tag>\n<line>\n".
    while (!kept.isEmpty() && kept.last().isEmpty())
        kept.removeLast();
    // The entry always goes last, so a replaced entry moves to the end of the table.
    kept << tag << line;
    return kept.join(u'\n') + u'\n';
}

std::optional<QString> CrontabScheduler::readTable(QString* error) const {
    // The table is read in the local 8-bit encoding and written back in the same one.
    const CommandRun run = runCommand(m_crontab, {QStringLiteral("-l")});
    if (run.ok())
        return QString::fromLocal8Bit(run.standardOutput);
    // crontab says so, and fails, for a user who never had a table.
    if (run.end == CommandRun::End::Exited && run.standardError.startsWith(u"no crontab for"))
        return QString();
    if (error)
        *error = crontabSaid(run, QStringLiteral("No se pudo leer la tabla de crontab"));
    return std::nullopt;
}

CrontabScheduler::Result CrontabScheduler::replaceEntry(const QString& name, const QString& line) const {
    if (!fitsOneCronLine(name))
        return {Outcome::NameRefused,
                QStringLiteral("El nombre de la tarea no puede estar vacio ni tener saltos de linea o caracteres de "
                               "control.")};
    if (!fitsOneCronLine(line))
        return {Outcome::LineRefused,
                QStringLiteral("La linea de la tarea no puede tener saltos de linea ni caracteres de control.")};
    // A line the next registration would not know for the task's own would stay behind it as a second entry.
    if (!m_isEntry(line))
        return {Outcome::LineRefused, QStringLiteral("La linea de la tarea no tiene la forma de las de EM_Tavelin.")};
    QString error;
    const std::optional<QString> table = readTable(&error);
    if (!table)
        return {Outcome::ReadFailed, error};
    // The rebuilt table goes on standard input to "crontab -", which takes the whole table in one
    // run.
    const CommandRun run =
        runCommand(m_crontab, {QStringLiteral("-")}, withEntry(*table, name, line, m_isEntry).toLocal8Bit());
    if (!run.ok())
        return {Outcome::WriteFailed, crontabSaid(run, QStringLiteral("crontab no acepto la tabla nueva"))};
    return {};
}
