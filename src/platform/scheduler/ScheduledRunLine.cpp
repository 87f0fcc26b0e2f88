#include "platform/scheduler/ScheduledRunLine.h"

#include "platform/scheduler/CrontabScheduler.h"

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

} // namespace

void carryEnvironment(ScheduledRun& run) {
    for (const CarriedVariable& v : CarriedVariables)
        run.*v.value = qEnvironmentVariable(v.name);
}

QString variableNotOnOneLine(const ScheduledRun& run) {
    for (const CarriedVariable& v : CarriedVariables)
        if (!(run.*v.value).isEmpty() && !CrontabScheduler::fitsOneLine(run.*v.value))
            return QLatin1String(v.name);
    return QString();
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
            command += QLatin1String(v.name) + u'=' + shellQuoted(run.*v.value) + u' ';
    command += QStringLiteral("flock -n -E ") + QString::number(LockHeldStatus) + u' ' + shellQuoted(run.lockFile) +
               QStringLiteral(" timeout 72h nice -n 10 ") + shellQuoted(run.executable) + u' ' + ScheduledTaskOption +
               u' ' + shellQuoted(run.taskFile);
    return QStringLiteral("@reboot ") + cronEscaped(command);
}

bool isScheduledRunLine(const QString& line) {
    // Mirrors scheduledRunLine: a word quoted by shellQuoted, then "%" escaped by cronEscaped.
    static const QString quoted = QStringLiteral(R"('(?:[^']|'\\'')*')");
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
