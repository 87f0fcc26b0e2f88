/*
 * Writes notices on standard error. firstTime keeps the keys already given in one process-wide set
 * guarded by a mutex, and say writes one prefixed UTF-8 line and flushes it.
 */
#include "StderrNotice.h"

#include <QMutex>
#include <QSet>
#include <cstdio>

namespace stderrnotice {

bool firstTime(const QString& key) {
    static QMutex mutex;
    static QSet<QString> told;
    const QMutexLocker locker(&mutex);
    if (told.contains(key))
        return false;
    told.insert(key);
    return true;
}

void say(const QString& text) {
    const QByteArray bytes = (QStringLiteral("EM_Tavelin: ") + text + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace stderrnotice
