/*
 * Works out the remote image folder, runs the article and category image uploads through one
 * shared upload job with different kinds, and builds and runs the ERP batch that clears
 * ModificoImagen. The reset takes the list of files the upload reports as sent, so it runs after
 * the upload and touches only images that arrived.
 */
#include "VRLImgWeb.h"

#include "ImageUploadJob.h"
#include "WebLiterals.h"
#include "core/TratamientoErrores.h"
#include "db/DB_Dll.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/Errors.h"
#include "platform/util/TextRules.h"

QString remoteImageFolder(const QString& publicationFolder, const QString& configured, const QString& builtIn) {
    // Fallback order: the publication's folder, then the configured one, then `builtIn`; only the
    // first two are trimmed.
    QString folder = vb::trim(publicationFolder);
    if (folder.isEmpty())
        folder = vb::trim(configured);
    return folder.isEmpty() ? builtIn : folder;
}

ImageUploadResult SubirImagenesArticulos(const QStringList& nombres, const QString& carpetaImagenes,
                                         const QString& carpetaRemota, const FtpAccount& ftp,
                                         const QString& carpetaImagenesErp) {
    ImageUploadKind kind;
    kind.showsPreparation = false;
    kind.erpImageFolder = carpetaImagenesErp;
    // Article uploads send from the thumbnails folder under `carpetaImagenes`, not from
    // `carpetaImagenes` itself.
    return runImageUpload(nombres, webThumbnailsFolder(carpetaImagenes), carpetaRemota, ftp, kind);
}

ImageUploadResult SubirImagenesCarrito(const QStringList& nombres, const QString& carpetaLocal,
                                       const QString& carpetaRemota, const FtpAccount& ftp) {
    ImageUploadKind kind;
    kind.refreshesSingle = false;
    return runImageUpload(nombres, carpetaLocal, carpetaRemota, ftp, kind);
}

QString modificoImagenResetBatch(const QStringList& sent) {
    // The articles are found by their trimmed code, which no index of the ERP serves: each statement reads
    // the whole table, so one statement takes a few hundred images rather than one.
    constexpr qsizetype NamesPerStatement = 500;
    QStringList names;
    names.reserve(sent.size());
    for (const QString& file : sent) {
        QString name = vb::trim(file);
        // "1001.bmp" becomes "1001", the article code; other extensions stay in the name.
        if (name.endsWith(QStringLiteral(".bmp"), Qt::CaseInsensitive))
            name.chop(4);
        names << erpText(name);
    }
    QString batch;
    // Example: 1200 names give three statements of 500, 500 and 200 codes, each starting on a new
    // line.
    for (qsizetype start = 0; start < names.size(); start += NamesPerStatement)
        batch +=
            QStringLiteral("\r\n update V_MA_ARTICULOS set ModificoImagen = 0  WHERE LTRIM(RTRIM(idarticulo)) IN (") +
            names.mid(start, NamesPerStatement).join(QStringLiteral(", ")) + u')';
    return batch;
}

bool ResetModificoImagen(const QStringList& sent) {
    QString batch = modificoImagenResetBatch(sent);
    // Nothing arrived: no ERP call is made, and this counts as success.
    if (batch.isEmpty())
        return true;
    long affected = 0;
    gDB().EjecutaConsultaSQL(batch, affected);
    // The images did arrive: a mark left set only sends them again next time, but it is said.
    const Errors& errors = gDB().gCnn().errors();
    if (errors.count() > 0) {
        // Only the first error of the connection is logged.
        const AdoError& e = errors.item(0);
        logSkippedStep(QStringLiteral("ResetModificoImagen"), QStringLiteral("V_MA_ARTICULOS"),
                       {e.number, e.description, e.source});
        return false;
    }
    return true;
}
