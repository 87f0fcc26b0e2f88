#pragma once

#include <QImage>
#include <QString>
#include <optional>

// The thumbnail maker: one image becomes a copy in the image folder and five thumbnails of fixed box
// sizes, BMP files in the folders "thumbs0" to "thumbs4" under it. "thumbs3" holds what the web image
// uploads send and the shop's logo; "thumbs4" the images of the image publication.

/// One thumbnail size: its folder under the image folder and the box the image is fitted into.
struct ThumbnailSize {
    const char* folder;
    int width;
    int height;
};

/// The five sizes, in the order they are made.
inline constexpr ThumbnailSize ThumbnailSizes[] = {
    {"thumbs0", 20, 24}, {"thumbs1", 60, 80}, {"thumbs2", 100, 120}, {"thumbs3", 200, 240}, {"thumbs4", 300, 360},
};

/// Makes the copy `carpeta` & trimmed `nombreBase` & ".jpg" of the image `origen` (the bytes as they
/// are, whatever format they hold) and from it the five thumbnails `carpeta` & "thumbsN/" &
/// `nombreBase` & ".bmp": 24-bit BMP files of the fitted size, scaled smoothly, never enlarged.
/// `carpeta` comes back ending in "/"; `destino` receives the copy's path as composed from it.
/// Relative paths are taken under the program folder.
///
/// Nothing is ever emptied or half-written: when the source already is the copy (the same file under
/// any spelling) it is not copied onto itself, and every file is written beside its place and renamed
/// over it when complete. Images are read by their content.
///
/// False when the source cannot be copied (a message box "No se pudo cargar la imagen ..."), when it
/// holds no usable image, or when a folder or file could not be made (a line in the error log); a base
/// name holding "/" is refused the same way, so nothing is written outside the thumbnail folders.
bool GenerarMiniaturas(QString& carpeta, const QString& origen, const QString& nombreBase, QString& destino);

/// Fits a size into a box keeping its proportions, in single precision: a size that fits stays as it
/// is (never enlarged); otherwise the side that overflows (the longer one when both do, the width when
/// they are equal) is brought to the box and the other follows, until both fit.
void EscalarProporcional(float ancho, float alto, float anchoCaja, float altoCaja, float& anchoFinal, float& altoFinal);
/// Shortens side `a` by `d` and side `b` in the same proportion.
void ReducirPorcentaje(float& a, float& b, float d);
/// A fitted side as a whole number of pixels: halves go to the even neighbour (2.5 gives 2), and a side
/// is never less than one pixel.
int thumbnailSide(float side);

/// A folder as the image code uses it: absolute and ending in "/", a relative folder (or a blank one)
/// taken under the program folder, never the working folder. A relative folder is one as the settings give it,
/// its "\" read as "/"; a full path (starting with "/", the program folder's own, say) is taken as it is.
QString absoluteFolder(const QString& folder);

/// Whether the folder exists; its path is taken as it is (absoluteFolder gives it).
bool ExisteDirectorio(const QString& carpeta);
/// Creates the folder's last level; true when it exists afterwards. Its path is taken as it is.
bool CrearDirectorio(const QString& carpeta);
/// The picture made from a bitmap, which it takes over; a null bitmap gives no picture.
std::optional<QImage> CrearPictureDesdeBitmap(QImage bitmap);
