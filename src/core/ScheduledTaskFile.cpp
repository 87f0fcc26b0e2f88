/*
 * Saves and loads the file that holds a scheduled run's command line. write encrypts the password
 * with Codificar, builds the line through ConnectionCommandLine and saves it privately. read
 * accepts only a regular file owned by this user with no group or other permission bits, takes the
 * value after the @Password token, decrypts it with decodeStored and puts the clear value back
 * into the line. commandLineFromArguments either joins plain arguments or hands a task file to
 * read.
 */
#include "core/ScheduledTaskFile.h"

#include "core/ConnectionCommandLine.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/scheduler/ScheduledRunLine.h"
#include "platform/util/RuntimeError.h"

#include <QFile>
#include <QSaveFile>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace ScheduledTaskFile {

namespace {

const QString PasswordToken = QStringLiteral("@Password");

QString cannotUse(const QString& path, const QString& why) {
    return QStringLiteral("El archivo de la tarea programada ") + path + u' ' + why;
}

// The line with the password token's value replaced; the value runs from the "=" after the token to the
// next ";".
std::optional<QString> withPassword(const QString& line, const QString& password, QString* stored) {
    // Example: "S=srv;@Password= x1 ;C=3" with password "p" stores "x1" and gives
    // "S=srv;@Password=p;C=3". The token is found in any letter case; an "=" beyond the next ";",
    // or none at all, means the token has no value and the line is refused.
    const qsizetype token = line.indexOf(PasswordToken, 0, Qt::CaseInsensitive);
    if (token < 0)
        return std::nullopt;
    const qsizetype equals = line.indexOf(u'=', token + PasswordToken.size());
    qsizetype end = line.indexOf(u';', token);
    if (end < 0)
        end = line.size();
    if (equals < 0 || equals > end)
        return std::nullopt;
    if (stored)
        *stored = line.mid(equals + 1, end - equals - 1).trimmed();
    QString result = line;
    result.replace(equals + 1, end - equals - 1, password);
    return result;
}

} // namespace

bool write(const QString& path, const QString& servidor, const QString& dbName, const QString& usuario,
           const QString& password, const QString& catalogo, QString* error) {
    QString encrypted;
    try {
        encrypted = ClsHerramientas::instance().Codificar(password);
    } catch (const RuntimeError& e) {
        if (error)
            *error = e.description();
        return false;
    }
    const QByteArray text =
        ConnectionCommandLine::scheduledTaskArguments(servidor, dbName, usuario, encrypted, catalogo).toUtf8() + '\n';
    QSaveFile file(path);
    // The new file is made private before anything is written into it.
    const bool ok = file.open(QIODevice::WriteOnly) && fchmod(file.handle(), S_IRUSR | S_IWUSR) == 0 &&
                    file.write(text) == text.size() && file.commit();
    if (!ok) {
        if (error)
            *error = cannotUse(path, QStringLiteral("no se pudo escribir: ") + file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}

Contents read(const QString& path) {
    Contents contents;
    // O_NOFOLLOW makes a symbolic link at path fail to open, and the checks below use fstat on
    // this same descriptor, so the file checked is the file read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        contents.error = cannotUse(path, QStringLiteral("no se puede leer."));
        return contents;
    }
    QFile file;
    struct stat st {};
    const bool statOk = fstat(fd, &st) == 0;
    if (!statOk || !S_ISREG(st.st_mode) || st.st_uid != getuid()) {
        ::close(fd);
        contents.error = cannotUse(path, QStringLiteral("no es un archivo de este usuario; no se usa."));
        return contents;
    }
    // Any group or other bit refuses the file, whether read, write or execute: 0600 and 0700 pass,
    // 0640 does not.
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        ::close(fd);
        contents.error = cannotUse(path, QStringLiteral("puede ser leido por otros usuarios; no se usa. Registre la "
                                                        "tarea de nuevo."));
        return contents;
    }
    // With AutoCloseHandle, QFile owns the descriptor once this open succeeds; only when it fails
    // is the descriptor closed by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        contents.error = cannotUse(path, QStringLiteral("no se puede leer."));
        return contents;
    }
    QString line = QString::fromUtf8(file.readAll());
    while (line.endsWith(u'\n') || line.endsWith(u'\r'))
        line.chop(1);
    QString stored;
    // This first pass, with an empty replacement, only finds the token and extracts the stored
    // value; its line is thrown away.
    if (!withPassword(line, QString(), &stored)) {
        contents.error = cannotUse(path, QStringLiteral("no tiene la forma esperada."));
        return contents;
    }
    std::optional<QString> password;
    try {
        password = ClsHerramientas::instance().decodeStored(stored);
    } catch (const RuntimeError& e) {
        contents.error = cannotUse(path, QStringLiteral("no se puede usar: ") + e.description());
        return contents;
    }
    // A nullopt from decodeStored is kept apart from a raised error: it asks for the task to be
    // registered again.
    if (!password) {
        contents.error =
            cannotUse(path, QStringLiteral("tiene una clave que no se puede descifrar. Registre la tarea de nuevo."));
        return contents;
    }
    // The same line passed the first call, so this call finds the same token and cannot give
    // nullopt.
    contents.commandLine = *withPassword(line, *password, nullptr);
    contents.ok = true;
    return contents;
}

CommandLine commandLineFromArguments(const QStringList& arguments) {
    // Only a first argument exactly equal to ScheduledTaskOption selects the task file;
    // {"a","b|AUTOMATICO"}, for instance, gives "a b|AUTOMATICO" and no error.
    if (arguments.isEmpty() || arguments.first() != ScheduledTaskOption)
        return {arguments.join(u' '), QString()};
    if (arguments.size() != 2)
        return {QString(), ScheduledTaskOption + QStringLiteral(" lleva un solo argumento: el archivo de la tarea.")};
    const Contents contents = read(arguments[1]);
    return {contents.commandLine, contents.error};
}

} // namespace ScheduledTaskFile
