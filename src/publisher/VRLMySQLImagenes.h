#pragma once

#include "publisher/FtpAccount.h"
#include "publisher/ImageUploadResult.h"

#include <QString>
#include <QStringList>

// The web image uploads of the catalogue upload (see VRLImgWeb.h for what they share). Each sends with the
// FTP account it is given.

/// Uploads the names from the "thumbs3" folder under `carpetaImagenes` (the local folder of the web images,
/// SHOPCART_CARPETAIMG as the caller holds it; gRutaImagenes becomes that "thumbs3" folder) into
/// `carpetaRemota`. The shop's logo goes this way.
ImageUploadResult SubirImagenesCatalogo(const QStringList& nombres, const QString& carpetaImagenes,
                                        const QString& carpetaRemota, const FtpAccount& ftp);
/// Uploads the image of one category, "Rubro_" & trimmed code & ".bmp" in `carpetaLocal`, when it
/// exists (NoImage otherwise), into `carpetaRemota`. First deletes the work files "TMPCMD.CMD",
/// "tmpcomandos.txt" and "imagenesactuales.txt" of the program folder.
ImageUploadResult ProcesarImagenesRubros(const QString& codigo, const QString& carpetaLocal,
                                         const QString& carpetaRemota, const FtpAccount& ftp);
/// A code made into a web file name (NormalizarNombre).
QString NombreArchivoImagen(const QString& codigo);
