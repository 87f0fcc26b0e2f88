#pragma once

#include <QString>
#include <optional>

/// Where the activity bar finds its PNG icons, and how a picture is fitted into an icon box.
/// Folders end in "/" ("\" of stored paths is read as "/"); file and folder names are found without
/// regard to letter case.
namespace baricons {

/// The path trimmed, ending in "/"; empty stays empty.
QString AgregarBarraFinal(const QString& path);
/// The path names an existing folder.
bool CarpetaExiste(const QString& path);
/// folder + key + ".png" when both are given and the file exists, else empty. A key that could
/// leave the folder ("/" or "..") names no file.
QString ArchivoPngTag(const QString& folder, const QString& key);
/// folder + key + "_" + state in lower case + ".png" when all are given and the file exists, else empty.
QString ArchivoPngEstado(const QString& folder, const QString& key, const QString& state);
/// The image folder: the chosen folder when it exists; else "img_menu", "imagenes/img_menu" or
/// "images/img_menu" under the module folder, or the module folder itself; else the same under
/// the program folder; else the program folder's "img_menu/" even though it does not exist.
QString ResolverCarpetaImagenes(const QString& imageFolder, const QString& moduleFolder, const QString& programFolder);

/// Where a picture is drawn inside its box, in pixels.
struct IconRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const IconRect&, const IconRect&) = default;
};
/// A PNG of imageW x imageH pixels drawn for a target size inside a box: shrunk to the target
/// keeping its proportions (never enlarged), centred in the box. A target side below 1 takes the
/// box side. Nothing when the image has no size.
std::optional<IconRect> fitPng(int imageW, int imageH, int targetW, int targetH, int boxW, int boxH);

/// The same fit in twips for pictures that are not PNG files: the box side falls back to the icon
/// box's inner side when it is 0 or less, and nothing is rounded.
struct TwipBox {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};
std::optional<TwipBox> fitPicture(float pictureW, float pictureH, float boxW, float boxH, float innerW, float innerH);

} // namespace baricons
