#pragma once

#include "publisher/ImageUploadResult.h"

#include <QString>
#include <QStringList>

// The web image uploads: thumbnails of articles, of the shop's logo and of categories go to the web
// shop's FTP server (gFtpServidor, gFtpUsuario, gFtpClave) through one FTP job over the upload list
// "ComandosI.txt" in the program folder. The remote folder is DIR_WEB_IMG_TMP, else DIR_WEB_IMG, else the
// upload's built-in folder. Progress shows on the busy banner, which is left open for the caller.
//
// Each upload takes the names it is to send, as they stand in the thumbnail folder ("1001.bmp"), counted
// from 0; a list of one name is a single image, which must exist and whose thumbnails are made again from
// the article's own image first. The result says which files arrived: only those count as published.

/// Uploads the changed article thumbnails of the "thumbs3" folder under SHOPCART_CARPETAIMG (gRutaImagenes
/// becomes that folder). The caller has written the upload list with exactly these names.
ImageUploadResult SubirImagenesArticulos(const QStringList& nombres);
/// Writes the upload list with the names and uploads them from gRutaImagenes as it stands (category
/// images) to DIR_WEB_IMG_TMP, DIR_WEB_IMG or "public_html/wp-content/uploads/OrvoShopCart".
ImageUploadResult SubirImagenesCarrito(const QStringList& nombres);

/// The local folder of the web images (SHOPCART_CARPETAIMG), absolute and ending in "/": a relative
/// setting lies under the program folder, a blank one is the program folder.
QString carpetaImagenesWeb();
/// The upload list: "ComandosI.txt" in the program folder.
QString archivoListaImagenes();

/// The ERP statements that clear the "image changed" mark (ModificoImagen) of the articles whose
/// thumbnails arrived (`sent`: the files as the upload reports them, "1001.bmp"); one statement per
/// file, each after a line break, as one batch. Empty when nothing arrived.
QString modificoImagenResetBatch(const QStringList& sent);
/// Runs that batch on the ERP: only images that reached the web lose their mark, so the others are
/// tried again by the next publication.
void ResetModificoImagen(const QStringList& sent);
