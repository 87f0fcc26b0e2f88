#pragma once

#include "publisher/FtpAccount.h"
#include "publisher/ImageUploadResult.h"

#include <QString>
#include <QStringList>

/// What one of the image uploads does besides the course they share.
struct ImageUploadKind {
    /// Each name is shown on the banner as the upload is prepared, and a cancel there stops the
    /// upload (the article upload's caller has shown its names already).
    bool showsPreparation = true;
    /// A single image's thumbnails are made again from the article's own image first.
    bool refreshesSingle = true;
    /// The upload shows the banner and writes its own lines on it. Off for an upload inside a step that
    /// follows its items on the banner at its own pace; the banner's cancel button is then heard through
    /// the stop it raises (WorkGuard::stopRequested).
    bool showsOnBanner = true;
    /// The folder of the articles' own pictures (RutaImagenes) as the run read it at its start: a single image's
    /// thumbnails are made again from there.
    QString erpImageFolder;
};

/// The course the image uploads share: banner, folders, the single image's refresh, and one FTP job with
/// the account `ftp` from `imagesFolder` into `remoteFolder`. `names` are the files to send, relative to
/// `imagesFolder` (a relative folder lies under the program folder), counted from 0. The job takes the names
/// with it: no list file lies where another publication running at the same time could rewrite it.
ImageUploadResult runImageUpload(const QStringList& names, const QString& imagesFolder, const QString& remoteFolder,
                                 const FtpAccount& ftp, const ImageUploadKind& kind);
