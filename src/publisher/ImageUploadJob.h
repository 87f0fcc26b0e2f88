#pragma once

#include "publisher/ImageUploadResult.h"

#include <QString>
#include <QStringList>

/// What one of the image uploads does besides the course they share.
struct ImageUploadKind {
    /// gRutaImagenes becomes the "thumbs3" folder under SHOPCART_CARPETAIMG before the upload.
    bool fromThumbs3 = true;
    /// Each name is shown on the banner as the upload list is written, and a cancel there stops the
    /// upload (the article upload's caller has shown its names already).
    bool showsPreparation = true;
    /// A single image's thumbnails are made again from the article's own image first.
    bool refreshesSingle = true;
};

/// The course the image uploads share: banner, folders, the upload list, the single image's refresh,
/// and one FTP job into `remoteFolder`. `names` are the files to send, relative to the thumbnail folder,
/// counted from 0. The upload list is written into a folder of this upload's own, so that two
/// publications running at once never send each other's files.
ImageUploadResult runImageUpload(const QStringList& names, const QString& remoteFolder, const ImageUploadKind& kind);
