/*
 * Tests whether files can be opened for reading, copies a file through a save file, reads yes/no
 * words and formats dates with d/m/y/h/n/s patterns. ExisteArchivo strips double quotes and then
 * uses the same read check as PuedeAbrirArchivo. CopiaArchivo runs that check first, then compares
 * device and inode numbers to catch a copy onto the same file under another path. The three
 * pattern functions return patterns in the form that vbDateFormat reads.
 */
#include "FileUtilities.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

namespace {
// A path that is empty or names a folder is refused before any open. Otherwise readability is
// tested by really opening the file, which QFile closes again when it goes out of scope.
bool canRead(const QString& path) {
    if (path.isEmpty() || QFileInfo(path).isDir())
        return false;
    QFile f(path);
    return f.open(QIODevice::ReadOnly);
}

// Matching device and inode numbers also catch a hard link or another spelling of the same path.
// When either stat fails, such as for a destination that does not exist yet, the answer is false.
bool sameFile(const QString& a, const QString& b) {
    struct stat sa {};
    struct stat sb {};
    return stat(QFile::encodeName(a).constData(), &sa) == 0 && stat(QFile::encodeName(b).constData(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
} // namespace

bool ExisteArchivo(const QString& path) {
    QString p = path;
    p.remove(u'"');
    return canRead(p);
}

bool PuedeAbrirArchivo(const QString& path) {
    return canRead(path);
}

bool CopiaArchivo(const QString& source, const QString& destination) {
    if (!ExisteArchivo(source))
        return false;
    if (sameFile(source, destination))
        return true; // opening the destination for writing would empty the source
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(destination);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QByteArray piece(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(piece.data(), piece.size());
        // A read error or a short write cancels the save file, so the commit below returns false
        // and the old destination stays untouched.
        if (n < 0) {
            out.cancelWriting();
            break;
        }
        if (n == 0)
            break;
        if (out.write(piece.constData(), n) != n) {
            out.cancelWriting();
            break;
        }
    }
    // An empty source reaches this point after its first read, so it yields an empty destination
    // and true.
    return out.commit();
}

bool ValorBooleano(QString& value, bool def) {
    if (value.isEmpty())
        value = QStringLiteral("0");
    // Upper-casing lets "si" or "False" match the word lists. With the default false, "YES" is in
    // neither list and reads false.
    const QString v = value.toUpper();
    if (def) {
        static const QStringList falseWords = {QStringLiteral("FALSE"), QStringLiteral("FALSO"), QStringLiteral("0"),
                                               QStringLiteral("NO"), QStringLiteral("N")};
        return !falseWords.contains(v);
    }
    static const QStringList trueWords = {QStringLiteral("TRUE"), QStringLiteral("VERDADERO"), QStringLiteral("-1"),
                                          QStringLiteral("1"),    QStringLiteral("SI"),        QStringLiteral("S")};
    return trueWords.contains(v);
}

QString FormatoFechaHora() {
    return QStringLiteral("dd/mm/yy hh:mm");
}
QString FormatoFecha() {
    return QStringLiteral("dd/mm/yy");
}
QString FormatoHora() {
    return QStringLiteral("hh:mm");
}

QString vbDateFormat(const QDateTime& when, const QString& pattern) {
    const QDate d = when.date();
    const QTime t = when.time();
    QString out;
    bool afterHour = false;
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    qsizetype i = 0;
    // Each run of one letter, case ignored, is a single token, and a run of two or more pads with
    // a zero. With day 5, month 3, hour 9 and minute 7, "dd/mm hh:mm" gives "05/03 09:07".
    while (i < pattern.size()) {
        const QChar c = pattern[i].toLower();
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run].toLower() == c)
            ++run;
        const bool twoDigits = run >= 2;
        switch (c.unicode()) {
        case u'd':
            out += twoDigits ? two(d.day()) : QString::number(d.day());
            break;
        case u'm':
            if (afterHour)
                out += twoDigits ? two(t.minute()) : QString::number(t.minute());
            else
                out += twoDigits ? two(d.month()) : QString::number(d.month());
            break;
        case u'y':
            // A run of one to three y's gives two digits. Only four or more give the full year.
            out += run >= 4 ? QString::number(d.year()) : two(d.year() % 100);
            break;
        case u'h':
            out += twoDigits ? two(t.hour()) : QString::number(t.hour());
            break;
        case u'n':
            out += twoDigits ? two(t.minute()) : QString::number(t.minute());
            break;
        case u's':
            out += twoDigits ? two(t.second()) : QString::number(t.second());
            break;
        default:
            out += pattern.mid(i, run);
            break;
        }
        // Only a colon or a blank carries the hour state forward, so "hh:mm" and "hh mm" give
        // minutes but "hh.mm" gives the month.
        if (c == u'h')
            afterHour = true;
        else if (c != u':' && c != u' ')
            afterHour = false; // "m" right after an hour is its minutes; later ones are months again
        i += run;
    }
    return out;
}
