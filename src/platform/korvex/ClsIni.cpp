/*
 * Turns an INI file name into a path and hands the read to IniFile: a bare name is looked up in
 * the program folder, and a path has only its file-name part passed to findCaseBlind within its
 * absolute folder.
 */
#include "ClsIni.h"

#include "platform/util/IniFile.h"
#include "platform/util/ProgramFolder.h"

#include <QFileInfo>

ClsIni& ClsIni::instance() {
    static ClsIni ini;
    return ini;
}

QString ClsIni::ObtenerValorIni(const QString& file, const QString& section, const QString& key,
                                const QString& def) const {
    const QString name = paths::toUnixPath(file.trimmed());
    QString path;
    // Backslashes have already become slashes, so "KX.INI" takes the first branch and
    // "C:\x\KX.INI" the second.
    if (!name.contains(u'/')) {
        path = paths::programFile(name);
    } else {
        const QFileInfo info(name);
        path = paths::findCaseBlind(info.absolutePath(), info.fileName());
    }
    return IniFile::readValue(path, section, key, def);
}
