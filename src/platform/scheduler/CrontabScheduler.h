#pragma once

#include <QString>
#include <functional>
#include <optional>

/// The user's own crontab, read and written through the `crontab` program, whose path is a parameter so
/// that tests can give a fake. Each task the program registers is one entry of two lines: a tag comment
/// that names the task, and the cron line below it. A line below a tag is taken for the entry only when it
/// has the shape of the program's own lines (by default isScheduledRunLine): a tag left over above a line
/// of the user's own loses only the tag. Every other line of the table is kept as it stands.
///
/// Errors are values: a refused name, or crontab's own message when reading or writing fails.
class CrontabScheduler {
public:
    /// Tells the program's own cron lines from everyone else's.
    using EntryShape = std::function<bool(const QString& line)>;

    explicit CrontabScheduler(QString crontabProgram = QStringLiteral("crontab"), EntryShape isEntry = {});

    enum class Outcome {
        Registered,  ///< the table now holds the task's one entry
        NameRefused, ///< an empty name, or one with a line break or control character
        LineRefused, ///< a cron line with a line break or control character, or not of the entries' shape
        ReadFailed,  ///< "crontab -l" failed (other than for a user with no table)
        WriteFailed, ///< "crontab -" did not take the new table
    };
    struct Result {
        Outcome outcome = Outcome::Registered;
        QString message; ///< why it failed, in words (crontab's own when it said something)
        bool ok() const { return outcome == Outcome::Registered; }
    };

    /// Puts `line` into the table as the task `name`'s entry, replacing the entry it had, if any.
    Result replaceEntry(const QString& name, const QString& line) const;
    /// The current table ("crontab -l"); a user without a table has the empty one. nullopt, with
    /// crontab's message in `error`, when it could not be read.
    std::optional<QString> readTable(QString* error = nullptr) const;

    /// The tag comment that names a task in the table.
    static QString tagLine(const QString& name);
    /// The table with the task's entry replaced by `line`, or added at the end; the result ends with a
    /// line break, as cron wants. Only a line right below the task's tag that `isEntry` takes for one of
    /// the program's own is dropped with the tag.
    static QString withEntry(const QString& table, const QString& name, const QString& line, const EntryShape& isEntry);

private:
    QString m_crontab;
    EntryShape m_isEntry;
};
