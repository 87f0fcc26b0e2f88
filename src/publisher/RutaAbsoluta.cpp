#include "RutaAbsoluta.h"

#include "platform/util/ProgramFolder.h"

#include <QFileInfo>

QString RutaAbsoluta(const QString& path) {
    const QString p = paths::toUnixPath(path);
    if (p.size() <= 2)
        return QString();
    const QString full = paths::underProgramFolder(p);
    // A dot after the first character marks a file name, unless the path is a folder already.
    const bool folder = p.endsWith(u'/') || p.indexOf(u'.') < 1 || QFileInfo(full).isDir();
    return folder ? paths::folderWithSlash(full) : full;
}
