#include "OwnFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ownfile {

int open(const QString& path, int access, QString* why) {
    if (!path.startsWith(u'/')) {
        *why = QStringLiteral("no es una ruta absoluta");
        return -1;
    }
    const int fd =
        ::open(QFile::encodeName(path).constData(), access | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        *why = errno == ELOOP ? QStringLiteral("es un enlace") : QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    struct stat st {};
    QString refused;
    if (fstat(fd, &st) != 0)
        refused = QString::fromLocal8Bit(std::strerror(errno));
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
