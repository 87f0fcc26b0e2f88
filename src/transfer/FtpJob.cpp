/*
 * Turns a job string into an FtpJob by matching each pair's key against a fixed table of member
 * pointers, filling the member that key names.
 */
#include "FtpJob.h"

#include <QStringList>

FtpJob FtpJob::parse(const QString& text) {
    FtpJob job;
    struct Key {
        const char16_t* name;
        QString FtpJob::*field;
    };
    static const Key Keys[] = {
        {u"DOWNLOAD", &FtpJob::download},   {u"SERVER", &FtpJob::server},         {u"USUARIO", &FtpJob::user},
        {u"PASSWORD", &FtpJob::password},   {u"PUERTO", &FtpJob::port},           {u"ARCHIVO", &FtpJob::archivo},
        {u"DIRWEB", &FtpJob::dirWeb},       {u"DIRDESTINO", &FtpJob::dirDestino}, {u"PROXY", &FtpJob::proxy},
        {u"PROXYPASS", &FtpJob::proxyPass},
    };
    // Marks keys already filled, so a key given twice keeps its first value.
    bool seen[std::size(Keys)] = {};
    for (const QString& pair : text.split(u';')) {
        // A piece without "=" is skipped, such as the empty piece after a trailing ";".
        const qsizetype eq = pair.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = pair.left(eq).trimmed();
        for (size_t i = 0; i < std::size(Keys); ++i) {
            if (!seen[i] && key.compare(QStringView(Keys[i].name), Qt::CaseInsensitive) == 0) {
                // The value is everything after the first "=", untrimmed: "PUERTO = 21" gives a
                // key of "PUERTO" and a port of " 21".
                job.*(Keys[i].field) = pair.mid(eq + 1);
                seen[i] = true;
            }
        }
    }
    return job;
}
