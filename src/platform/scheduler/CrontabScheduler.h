#pragma once

#include <QString>
#include <optional>

/// The user's own crontab, read and written through the `crontab` program, whose path is a parameter so
/// that tests can give a fake. Each task the program registers is one entry of two lines: a tag comment
/// that names the task, and the cron line below it. Every other line of the table is kept as it stands.
///
/// Errors are values: a refused name, or crontab's own message when reading or writing fails.
class CrontabScheduler {
public:
    explicit CrontabScheduler(QString crontabProgram = QStringLiteral("crontab"));

    enum class Outcome {
        Registered,  ///< the table now holds the task's one entry
        NameRefused, ///< an empty name, or one with a line break or control character
        LineRefused, ///< a cron line with a line break or control character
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
    /// line break, as cron wants.
    static QString withEntry(const QString& table, const QString& name, const QString& line);
    /// Whether a text can go into one line of the table: not empty, no line break or control character.
    static bool fitsOneLine(const QString& text);

private:
    QString m_crontab;
};
