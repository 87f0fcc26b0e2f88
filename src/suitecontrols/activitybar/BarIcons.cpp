/*
 * Finds the activity bar's PNG icon files and image folder on disk, and works out where a picture
 * sits inside its icon box. The path helpers make folders end in "/" and look up each name without
 * regard to letter case through paths::findCaseBlind. When nothing exists they return an empty
 * string, so callers only test for emptiness. ResolverCarpetaImagenes tries the chosen folder,
 * then known subfolders under the module folder and then the program folder. fitPng and fitPicture
 * are pure geometry: the first works in whole pixels, the second in unrounded twips.
 */
#include "BarIcons.h"

#include "platform/util/ProgramFolder.h"
#include "platform/util/TextRules.h"

#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace baricons {

namespace {

// A key becomes part of a file name: one that could climb out of the image folder names nothing.
bool safeKey(const QString& key) {
    return !key.contains(u'/') && !key.contains(QStringLiteral(".."));
}

QString existingFile(const QString& folder, const QString& name) {
    // The case-blind lookup is checked with isFile, so a missing name or a folder of that name
    // gives an empty string.
    const QString path = paths::findCaseBlind(folder, name);
    return QFileInfo(path).isFile() ? path : QString();
}

// base + a relative folder, each part found without regard to letter case; empty when it is missing.
QString existingFolder(const QString& base, const QString& relative) {
    QString folder = base;
    for (const QString& part : relative.split(u'/', Qt::SkipEmptyParts)) {
        // Each part is looked up inside the folder found so far, so a missing part ends the walk
        // with an empty result; "imagenes/img_menu" checks "imagenes" first, then "img_menu"
        // inside it.
        folder = paths::findCaseBlind(folder, part);
        if (!QFileInfo(folder).isDir())
            return QString();
    }
    return AgregarBarraFinal(folder);
}

const QStringList& imageSubfolders() {
    // Tried in this order, so an img_menu directly under a base wins over the nested ones.
    static const QStringList list{QStringLiteral("img_menu"), QStringLiteral("imagenes/img_menu"),
                                  QStringLiteral("images/img_menu")};
    return list;
}

} // namespace

QString AgregarBarraFinal(const QString& path) {
    // Backslashes become "/" before the trailing slash is tested, so a path already ending in "\"
    // gets no second separator.
    QString p = paths::toUnixPath(vb::trim(path));
    if (!p.isEmpty() && !p.endsWith(u'/'))
        p += u'/';
    return p;
}

bool CarpetaExiste(const QString& path) {
    const QString f = AgregarBarraFinal(path);
    return !f.isEmpty() && QFileInfo(f).isDir();
}

QString ArchivoPngTag(const QString& folder, const QString& key) {
    if (folder.isEmpty() || key.isEmpty() || !safeKey(key))
        return QString();
    return existingFile(folder, key + QStringLiteral(".png"));
}

QString ArchivoPngEstado(const QString& folder, const QString& key, const QString& state) {
    if (folder.isEmpty() || key.isEmpty() || state.isEmpty() || !safeKey(key) || !safeKey(state))
        return QString();
    return existingFile(folder, key + u'_' + state.toLower() + QStringLiteral(".png"));
}

QString ResolverCarpetaImagenes(const QString& imageFolder, const QString& moduleFolder, const QString& programFolder) {
    const QString chosen = AgregarBarraFinal(imageFolder);
    if (CarpetaExiste(chosen))
        return chosen;
    // The module folder comes before the program folder and an empty base is skipped. A base that
    // exists but has none of the subfolders is returned itself before the next base is tried.
    for (const QString& base : {AgregarBarraFinal(moduleFolder), AgregarBarraFinal(programFolder)}) {
        if (base.isEmpty())
            continue;
        for (const QString& sub : imageSubfolders()) {
            const QString f = existingFolder(base, sub);
            if (!f.isEmpty())
                return f;
        }
        if (CarpetaExiste(base))
            return base;
    }
    // This fallback path is returned without checking that it exists.
    return AgregarBarraFinal(programFolder) + QStringLiteral("img_menu/");
}

std::optional<IconRect> fitPng(int imageW, int imageH, int targetW, int targetH, int boxW, int boxH) {
    if (imageW <= 0 || imageH <= 0)
        return std::nullopt;
    if (targetW < 1)
        targetW = boxW;
    if (targetH < 1)
        targetH = boxH;
    IconRect r{0, 0, imageW, imageH};
    // The image is only shrunk: when the target is at least the image size, or the box has no
    // size, it keeps its pixel size.
    if (boxW > 0 && boxH > 0 && (targetW < imageW || targetH < imageH)) {
        // The image is scaled to the target width, then to the height if it is still too tall;
        // 100x50 into a 40x40 target gives ratio 0.4, so 40x20.
        double ratio = double(targetW) / imageW;
        if (imageH * ratio > targetH)
            ratio = double(targetH) / imageH;
        // Rounded to the nearest pixel and kept at 1 or more, so a thin image does not vanish.
        r.width = std::max(1, int(std::nearbyint(imageW * ratio)));
        r.height = std::max(1, int(std::nearbyint(imageH * ratio)));
    }
    // Centred in the box, and never at a negative offset when the picture is larger; 40x20 in a
    // 48x48 box sits at 4,14.
    r.x = std::max(0, (boxW - r.width) / 2);
    r.y = std::max(0, (boxH - r.height) / 2);
    return r;
}

std::optional<TwipBox> fitPicture(float pictureW, float pictureH, float boxW, float boxH, float innerW, float innerH) {
    if (pictureW <= 0 || pictureH <= 0)
        return std::nullopt;
    if (boxW <= 0)
        boxW = innerW;
    if (boxH <= 0)
        boxH = innerH;
    TwipBox b{0, 0, pictureW, pictureH};
    // The box is the limit, the sizes stay fractional, and centring uses the inner size rather
    // than the box.
    if (pictureW > boxW || pictureH > boxH) {
        float ratio = boxW / pictureW;
        if (pictureH * ratio > boxH)
            ratio = boxH / pictureH;
        b.width = pictureW * ratio;
        b.height = pictureH * ratio;
    }
    b.x = std::max(0.0f, (innerW - b.width) / 2);
    b.y = std::max(0.0f, (innerH - b.height) / 2);
    return b;
}

} // namespace baricons
