#pragma once

#include "publisher/FtpAccount.h"
#include "publisher/ImageUploadResult.h"

#include <QString>
#include <QStringList>

// The web image uploads: thumbnails of articles, of the shop's logo and of categories go to the web
// shop's FTP server, with the account the caller hands over, through one FTP job that carries the names
// it sends. Progress shows on the busy banner, which is left open for the caller.
//
// Each upload takes the names it is to send, as they stand in the thumbnail folder ("1001.bmp"), counted
// from 0; a list of one name is a single image, which must exist and whose thumbnails are made again from
// the article's own image first. The result says which files arrived: only those count as published.
//
// The remote folder is the caller's: a publication works its folders out once (remoteImageFolder) and
// hands them over, so a setting another publication rewrites meanwhile cannot send its images elsewhere.
// So is the local folder: the uploads do not read SHOPCART_CARPETAIMG.

/// Where images go when neither the publication's folder nor DIR_WEB_IMG is set.
inline const QString BuiltInImagesFolder = QStringLiteral("brimond/assets/images/");
/// Where category images go when neither the publication's folder nor DIR_WEB_IMG is set.
inline const QString BuiltInCartFolder = QStringLiteral("public_html/wp-content/uploads/OrvoShopCart");
/// The remote folder of an upload: the publication's folder (as DIR_WEB_IMG_TMP holds it for this
/// publication), else the configured one (DIR_WEB_IMG), else the built-in one; each trimmed.
QString remoteImageFolder(const QString& publicationFolder, const QString& configured, const QString& builtIn);

/// Uploads the changed article thumbnails of the "thumbs3" folder under `carpetaImagenes` (the local folder of
/// the web images, SHOPCART_CARPETAIMG as the caller holds it) into `carpetaRemota`. A single image's thumbnails
/// are first made again from the article's picture under `carpetaImagenesErp` (RutaImagenes as the caller holds it).
ImageUploadResult SubirImagenesArticulos(const QStringList& nombres, const QString& carpetaImagenes,
                                         const QString& carpetaRemota, const FtpAccount& ftp,
                                         const QString& carpetaImagenesErp = QString());
/// Uploads the names from `carpetaLocal` (category images) into `carpetaRemota`.
ImageUploadResult SubirImagenesCarrito(const QStringList& nombres, const QString& carpetaLocal,
                                       const QString& carpetaRemota, const FtpAccount& ftp);

/// The local folder of the web images (`carpeta`: SHOPCART_CARPETAIMG as the caller holds it, its "\" read as
/// "/"), absolute and ending in "/": a relative setting lies under the program folder, a blank one is the program
/// folder.
QString carpetaImagenesWeb(const QString& carpeta);
/// The folder of the web images' thumbnails the uploads send ("thumbs3" under carpetaImagenesWeb), without a
/// trailing "/".
QString webThumbnailsFolder(const QString& carpeta);

/// The ERP statements that clear the "image changed" mark (ModificoImagen) of the articles whose
/// thumbnails arrived (`sent`: the files as the upload reports them, "1001.bmp"); one statement for
/// every 500 files, each after a line break, as one batch. Empty when nothing arrived.
QString modificoImagenResetBatch(const QStringList& sent);
/// Runs that batch on the ERP: only images that reached the web lose their mark, so the others are
/// tried again by the next publication. False when the ERP refused it (the error is in the error log):
/// the images that arrived keep their mark too, and go again next time.
bool ResetModificoImagen(const QStringList& sent);
