#pragma once

#include "transfer/SWFTPc.h"

#include <QString>
#include <QStringList>

/// How an image upload ended before or with its FTP job.
enum class ImageUploadEnd {
    JobRan,  ///< the FTP job ran: `job` says which files arrived
    NoImage, ///< nothing to send (no names, or the single image is not in its folder): no job
    /// The operator cancelled (the banner's "Cancelar"): while the upload was prepared, and no job ran; or during
    /// the job, which stopped at once (`job` says which files arrived before, `job.cancelled` is set).
    Cancelled,
    Left, ///< an error box was answered with leave: no job
};

/// What an image upload did, file by file.
struct ImageUploadResult {
    ImageUploadEnd end = ImageUploadEnd::NoImage;
    /// The job's outcome, one entry per listed file; empty when no job ran.
    FtpJobResult job;
    QString server; ///< the FTP server the job went to (the host alone)

    /// The listed files that arrived whole ("1001.bmp"), in list order.
    QStringList sent() const { return job.done(); }
    /// Every listed file arrived.
    bool ok() const { return end == ImageUploadEnd::JobRan && job.ok(); }
    /// The operator stopped it.
    bool cancelled() const { return end == ImageUploadEnd::Cancelled; }
    /// Why it did not succeed, in the operator's words, with the files that did not arrive (never a password);
    /// empty when it did. What the server or the network said of each file is in KXERR.LOG.
    QString failure() const;
    /// Why it did not succeed, in one sentence without the files; empty when it did.
    QString cause() const;
    /// The sentence that sends the operator to the log for the detail of a job's failures; empty when no job failed.
    QString detailInLog() const;
};
