#pragma once

#include "publisher/ImageUploadResult.h"

#include <QStringList>

/// What one of the image uploads does besides the course they share.
struct ImageUploadKind {
    /// gRutaImagenes becomes the "thumbs3" folder under SHOPCART_CARPETAIMG before the upload.
    bool fromThumbs3 = true;
    /// The upload writes the upload list from the names (else the caller has).
    bool writesList = true;
    /// A single image's thumbnails are made again from the article's own image first.
    bool refreshesSingle = true;
    /// The remote folder when neither DIR_WEB_IMG_TMP nor DIR_WEB_IMG is set.
    const char* builtInFolder = "";
};

/// The course the image uploads share: banner, folders, the upload list, the single image's refresh,
/// and one FTP job. `names` are the files to send, relative to the thumbnail folder, counted from 0.
ImageUploadResult runImageUpload(const QStringList& names, const ImageUploadKind& kind);
