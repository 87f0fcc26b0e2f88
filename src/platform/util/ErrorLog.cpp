#include "ErrorLog.h"

#include "OwnFile.h"
#include "ProgramFolder.h"
#include "StderrNotice.h"
#include "TextRules.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace errorlog {

QString errorMessage(int32_t number, const QString& description) {
    return QStringLiteral("Ha ocurrido el Siguiente Error (") + vb::trim(QString::number(number)) +
           QStringLiteral(") ") + vb::trim(description);
}

QString boxTitle(const QString& source, const QString& routine, const QString& closing) {
    const QString who = vb::trim(source);
    const QString where = vb::trim(routine);
    const QString head = who.isEmpty() || where.isEmpty() ? who + where : who + QStringLiteral(" - ") + where;
    if (!head.isEmpty())
        return head + closing;
    qsizetype blanks = 0;
    while (blanks < closing.size() && closing[blanks] == u' ')
        ++blanks;
    return closing.mid(blanks);
}

QString formatLine(const QDateTime& when, const QString& routinePart, const QString& text, const QString& answerLabel,
                   const QString& answerWord) {
    QString message = text;
    message.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
    return when.toString(QStringLiteral("MM-dd-yyyy")) + u' ' + when.toString(QStringLiteral("HH:mm:ss")) +
           QStringLiteral(" Rutina: ") + vb::trim(routinePart) + QStringLiteral(" Mensaje ") + vb::trim(message) +
           u' ' + answerLabel + answerWord;
}

namespace {
// Says once per path that its lines are lost, so a lost log is never silent.
void tellLost(const QString& path, const QString& why) {
    if (stderrnotice::firstTime(QStringLiteral("log lost:") + path))
        stderrnotice::say(
            QStringLiteral("el registro de errores \"%1\" no se puede escribir (%2); sus lineas se pierden.")
                .arg(path, why));
}

// Opens the log for appending. The folder may be one every user can write (TMPDIR=/tmp).
int openLog(const QString& path) {
    if (path.isEmpty())
        return -1; // no safe folder: already said where the folder was looked for
    QString why;
    const int fd = ownfile::open(path, O_WRONLY | O_APPEND, &why);
    if (fd < 0)
        tellLost(path, why);
    return fd;
}

// Says once per path that its log is not renamed when full, and why.
void tellNotRotated(const QString& path, const QString& why) {
    if (stderrnotice::firstTime(QStringLiteral("log not rotated:") + path))
        stderrnotice::say(QStringLiteral("el registro de errores \"%1\" esta lleno y no se puede renombrar a \"%1.1\" "
                                         "(%2); sigue creciendo.")
                              .arg(path, why));
}

// Takes the open log `fd`; when it is full, renames it "<path>.1" and returns the new log opened in its
// place (or -1). Programs sharing the log take the full file's lock in turn, and only the one that still
// finds that file under the name renames it, so a second rename never pushes the previous generation out.
int rotatedIfFull(const QString& path, int fd) {
    struct stat opened {};
    if (fstat(fd, &opened) != 0 || opened.st_size < RotateSize)
        return fd;
    if (flock(fd, LOCK_EX) != 0)
        return fd;
    const QByteArray native = QFile::encodeName(path);
    struct stat named {};
    if (lstat(native.constData(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
        // rename() never follows a link at the new name: whatever stands there is replaced, not written through.
        if (::rename(native.constData(), (native + ".1").constData()) != 0) {
            tellNotRotated(path, QString::fromLocal8Bit(std::strerror(errno)));
            flock(fd, LOCK_UN);
            return fd;
        }
    }
    ::close(fd); // and with it the lock
    return openLog(path);
}
} // namespace

bool append(const QString& path, const QString& line) {
    int fd = openLog(path);
    if (fd >= 0)
        fd = rotatedIfFull(path, fd);
    if (fd < 0)
        return false;
    const QByteArray bytes = (line + QStringLiteral("\r\n")).toUtf8();
    qsizetype done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += ok ? n : 0;
    }
    ::close(fd);
    if (!ok)
        tellLost(path, QStringLiteral("fallo la escritura"));
    return ok;
}

bool create(const QString& path) {
    const int fd = openLog(path);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

QString tempLogPath() {
    const QString folder = paths::tempFolder();
    return folder.isEmpty() ? QString() : folder + u'/' + QString::fromLatin1(FileName);
}

QString detailInLog() {
    const QString path = tempLogPath();
    return path.isEmpty() ? QString() : QStringLiteral("El detalle quedo en el registro de errores: ") + path;
}

QString answerWord(int answer, bool accented) {
    switch (answer) {
    case 4:
        return QStringLiteral("Reintentar");
    case 5:
        return QStringLiteral("Ignorar");
    case 3:
        return QStringLiteral("Abortar");
    case 2:
        return QStringLiteral("Cancelar");
    case 6:
        return accented ? QStringLiteral("Sí") : QStringLiteral("Si");
    case 7:
        return QStringLiteral("No");
    default:
        return QString();
    }
}

QString ownAnswerWord(int answer) {
    return answer == 1 ? QStringLiteral("Aceptar") : answerWord(answer);
}

} // namespace errorlog
