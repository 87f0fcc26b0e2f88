#include "OwnFile.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ownfile {

namespace {
// A failure of the system, in the words of the line it goes into.
QString systemError(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("sin permiso");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("la carpeta no existe");
    case EROFS:
        return QStringLiteral("el disco es de solo lectura");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("el disco esta lleno");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("hay demasiados archivos abiertos");
    default:
        return QStringLiteral("error %1 del sistema").arg(error);
    }
}

// What stands under the name that could not be opened. In a folder every user writes whose sticky bit keeps each
// user's names their own (/tmp), the kernel refuses another user's name (a link too) with EACCES, not ELOOP: what
// was found says more than the refusal.
QString whatStands(const QByteArray& native, int openError) {
    struct stat st {};
    if (lstat(native.constData(), &st) == 0) {
        if (S_ISLNK(st.st_mode))
            return QStringLiteral("es un enlace");
        if (!S_ISREG(st.st_mode))
            return QStringLiteral("no es un archivo comun");
        if (st.st_uid != geteuid())
            return QStringLiteral("es de otro usuario");
    }
    return openError == ELOOP ? QStringLiteral("es un enlace") : systemError(openError);
}
} // namespace

int open(const QString& path, int access, QString* why) {
    if (!path.startsWith(u'/')) {
        *why = QStringLiteral("no es una ruta absoluta");
        return -1;
    }
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), access | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        *why = whatStands(native, errno);
        return -1;
    }
    struct stat st {};
    QString refused;
    if (fstat(fd, &st) != 0)
        refused = systemError(errno);
    else if (!S_ISREG(st.st_mode))
        refused = QStringLiteral("no es un archivo comun");
    else if (st.st_uid != geteuid())
        refused = QStringLiteral("es de otro usuario");
    else if (st.st_nlink != 1)
        refused = QStringLiteral("tiene otros nombres (enlaces)");
    if (!refused.isEmpty()) {
        ::close(fd);
        *why = refused;
        return -1;
    }
    return fd;
}

} // namespace ownfile
