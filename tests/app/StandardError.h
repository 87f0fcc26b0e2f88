#pragma once

#include <QString>
#include <QStringList>

/// The lines of a run's standard error that the program did not write: its own lines begin with its name
/// ("EM_Tavelin: ", "EM_Tavelin (automatico): "). Cron mails whatever else is there on every run.
inline QStringList foreignLines(const QString& standardError) {
    QStringList foreign;
    for (const QString& line : standardError.split(u'\n', Qt::SkipEmptyParts))
        if (!line.startsWith(QLatin1String("EM_Tavelin")))
            foreign << line;
    return foreign;
}
