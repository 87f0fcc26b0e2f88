#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

/// What cron hands to "sh -c" for a crontab line: the command after the time field, read as Vixie cron (Debian's
/// cron) reads it. Left to right: a backslash makes the next character escaped; an escaped "%" or backslash takes
/// the place of its backslash, a backslash before any other character is kept with it; an unescaped "%" ends the
/// command (cron feeds the rest to standard input). So "\\" is one backslash, and "\\%" one backslash and the
/// end of the command. Only "@keyword" time fields are read here, which is what the program writes.
inline QString cronCommandOf(const QString& line) {
    const qsizetype blank = line.indexOf(u' ');
    const QString field = line.mid(blank + 1);
    QString command;
    bool escaped = false;
    for (const QChar c : field) {
        if (escaped) {
            if (c == u'%' || c == u'\\')
                command.chop(1);
            command += c;
            escaped = false;
        } else if (c == u'%') {
            break;
        } else {
            command += c;
            escaped = c == u'\\';
        }
    }
    return command;
}

/// Runs a crontab line's command as cron does: "sh -c" in a minimal environment (HOME, LOGNAME, SHELL and
/// cron's PATH; no display), with `extraEnvironment` ("NAME=value") added for what a test's servers need.
inline QProcess* startAsCron(const QString& line, const QString& home, const QStringList& extraEnvironment = {}) {
    auto* process = new QProcess;
    QStringList environment = {QStringLiteral("HOME=") + home,
                               QStringLiteral("LOGNAME=") + qEnvironmentVariable("USER"),
                               QStringLiteral("SHELL=/bin/sh"), QStringLiteral("PATH=/usr/bin:/bin")};
    environment << extraEnvironment;
    process->setEnvironment(environment);
    process->setWorkingDirectory(home);
    process->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), cronCommandOf(line)});
    return process;
}

/// A crontab program for tests: it keeps the table in the file "table" beside itself; a user without that
/// file has no table, as crontab says. As Debian's crontab (cron 3.0pl1) does, it refuses a whole new table, keeping
/// the old one, where the command of a line (what follows its time field and the blanks after it, as the table holds
/// it) is longer than 998 bytes, and says so in the same words.
inline constexpr const char* FakeCrontabScript = R"(#!/bin/sh
here=$(dirname "$0")
case "$1" in
  -l) [ -f "$here/table" ] || { echo "no crontab for tester" >&2; exit 1; }; cat "$here/table" ;;
  -) cat > "$here/table.new"
     if LC_ALL=C awk '
         /^[ \t]*(#|$)/ || /^[ \t]*[A-Za-z_][A-Za-z0-9_]*[ \t]*=/ { next }
         {
           command = $0; sub(/^[ \t]+/, "", command); fields = command ~ /^@/ ? 1 : 5
           for (i = 0; i < fields; i++) sub(/^[^ \t]+[ \t]+/, "", command)
           if (length(command) > 998) { printf "\"-\":%d: command too long\n", NR > "/dev/stderr"; refused = 1 }
         }
         END { exit refused }' "$here/table.new"
     then mv "$here/table.new" "$here/table"
     else rm -f "$here/table.new"; echo "errors in crontab file, can't install." >&2; exit 1
     fi ;;
  *) echo "usage: crontab [-l | -]" >&2; exit 2 ;;
esac
)";

/// Writes an executable shell script.
inline bool writeScript(const QString& path, const QByteArray& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        return false;
    file.close();
    return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
