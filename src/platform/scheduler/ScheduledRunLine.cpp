#include "platform/scheduler/ScheduledRunLine.h"

#include "platform/util/ProgramFolder.h"

#include <QByteArray>
#include <QRegularExpression>

namespace {

/// The environment variables a line sets for its run when the run has a value for them, in the line's order.
struct CarriedVariable {
    const char* name;
    QString ScheduledRun::*value;
};
constexpr CarriedVariable CarriedVariables[] = {
    {"EM_TAVELIN_HOME", &ScheduledRun::programHome},
    {"EM_TAVELIN_MYSQL_PORT", &ScheduledRun::mysqlPort},
    {"EM_TAVELIN_FTP_PORT", &ScheduledRun::ftpPort},
};

/// A text as one word of the command of a cron line, before cronEscaped: shellQuoted, with the quotes closed and
/// opened again right after each backslash that a backslash or a "%" follows ("a\\b" is written 'a\''\b', "a\%b"
/// 'a\''%b'). Cron reads a backslash before another backslash, or before the "\%" that cronEscaped makes of a "%", as
/// an escape, and crons differ in what they make of "\\": after the "''" no backslash of the text stands before
/// either, and the shell joins the quoted halves again.
QString cronWord(const QString& text) {
    const QString quoted = shellQuoted(text);
    QString word;
    word.reserve(quoted.size());
    for (qsizetype i = 0; i < quoted.size(); ++i) {
        word += quoted[i];
        if (quoted[i] == u'\\' && i + 1 < quoted.size() && (quoted[i + 1] == u'\\' || quoted[i + 1] == u'%'))
            word += QStringLiteral("''");
    }
    return word;
}

} // namespace

void carryEnvironment(ScheduledRun& run) {
    for (const CarriedVariable& v : CarriedVariables)
        run.*v.value = qEnvironmentVariable(v.name);
    // Cron starts the run in HOME, not in the folder this program started in: a relative folder would name another
    // one there. The run gets the folder this program resolved, where it wrote the task's files.
    if (!run.programHome.isEmpty())
        run.programHome = paths::programFolder();
}

QString variableNotOnOneLine(const ScheduledRun& run) {
    // A value of blanks goes into the line as it is: the run reads it as this program does (a port of blanks is the
    // default port).
    for (const CarriedVariable& v : CarriedVariables)
        if (breaksCronLine(run.*v.value))
            return QLatin1String(v.name);
    return QString();
}

bool breaksCronLine(const QString& text) {
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return true;
    }
    return false;
}

bool fitsOneCronLine(const QString& text) {
    return !text.trimmed().isEmpty() && !breaksCronLine(text);
}

qsizetype cronCommandBytes(const QString& line) {
    static const QRegularExpression timeField(QStringLiteral("^[ \\t]*(?:@\\S+|\\S+(?:[ \\t]+\\S+){4})[ \\t]+"));
    const QRegularExpressionMatch match = timeField.match(line);
    return line.mid(match.hasMatch() ? match.capturedLength() : 0).toUtf8().size();
}

QString shellQuoted(const QString& text) {
    QString quoted = text;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

QString cronEscaped(const QString& command) {
    QString escaped = command;
    escaped.replace(u'%', QStringLiteral("\\%"));
    return escaped;
}

QString scheduledRunLine(const ScheduledRun& run) {
    QString command = QStringLiteral("QT_QPA_PLATFORM=offscreen ");
    for (const CarriedVariable& v : CarriedVariables)
        if (!(run.*v.value).isEmpty())
            command += QLatin1String(v.name) + u'=' + cronWord(run.*v.value) + u' ';
    command += QStringLiteral("flock -n -E ") + QString::number(LockHeldStatus) + u' ' + cronWord(run.lockFile) +
               QStringLiteral(" timeout 72h nice -n 10 ") + cronWord(run.executable) + u' ' + ScheduledTaskOption +
               u' ' + cronWord(run.taskFile);
    return QStringLiteral("@reboot ") + cronEscaped(command);
}

bool isScheduledRunLine(const QString& line) {
    // Mirrors scheduledRunLine: a word quoted by cronWord, then "%" escaped by cronEscaped.
    static const QString quoted = QStringLiteral(R"('(?:[^']|'\\''|(?<=\\)'')*')");
    static const QRegularExpression shape = [] {
        QString variables;
        for (const CarriedVariable& v : CarriedVariables)
            variables += QStringLiteral("(?:") + QLatin1String(v.name) + u'=' + quoted + QStringLiteral(" )?");
        return QRegularExpression(
            QStringLiteral("^(?:@[A-Za-z]+|\\S+(?:[ \\t]+\\S+){4})[ \\t]+QT_QPA_PLATFORM=offscreen ") + variables +
            QStringLiteral("flock -n -E ") + QString::number(LockHeldStatus) + u' ' + quoted +
            QStringLiteral(" timeout 72h nice -n 10 ") + quoted + u' ' +
            QRegularExpression::escape(ScheduledTaskOption) + u' ' + quoted + u'$');
    }();
    return shape.match(line).hasMatch();
}

QString taskFileStem(const QString& taskName) {
    const QByteArray encoded = taskName.toUtf8().toPercentEncoding(QByteArray(), QByteArray(".~"));
    return QString::fromLatin1(encoded);
}
