/*
 * Works out which picture file a picture button loads: the style number read from the user's INI
 * section picks a letter, and the button's Tag plus that letter names a GIF in the program folder.
 */
#include "StylePictures.h"

#include "db/DB_Dll.h"
#include "platform/korvex/ClsEquipo.h"
#include "platform/korvex/ClsIni.h"
#include "platform/util/ProgramFolder.h"
#include "platform/util/TextRules.h"

double pictureStyleNumber() {
    const QString section = vb::upper(ClsEquipo::instance().NombreUsuarioSesion()) + u'_' + vb::upper(gDB().gDBName) +
                            QStringLiteral("Styles");
    return vb::val(ClsIni::instance().ObtenerValorIni(QStringLiteral("rk512tw.ini"), section, QStringLiteral("Styles"),
                                                      QStringLiteral("1")));
}

QString styleLetter(double style) {
    if (style == 1)
        return QStringLiteral("N");
    if (style == 2)
        return QStringLiteral("M");
    if (style == 3)
        return QStringLiteral("V");
    if (style == 4)
        return QStringLiteral("I");
    // Any other number, including 0 or a fraction, gives no letter, so the path becomes
    // "<Tag>.GIF".
    return QString();
}

QString stylePicturePath(const QString& tag, const QString& letter) {
    return paths::programFile(tag + letter + QStringLiteral(".GIF"));
}
