/*
 * Sends catalogue and category images to the web shop through runImageUpload, choosing for each
 * kind of upload the local folder, the remote folder and the display options. Catalogue images are
 * taken from the thumbnails folder derived from the given image folder. Category images go one
 * call at a time through a CategoryImageUploads object, which holds the banner, both folders, the
 * FTP account and a ProgressThrottle for one publication. Its first call shows the step's banner
 * and deletes the old work files, and later calls reuse that state. One object should therefore
 * serve all the categories of a step, in order, with the last one marked.
 */
#include "VRLMySQLImagenes.h"

#include "BusyBanner.h"
#include "ImageUploadJob.h"
#include "Rt_ImgThumbs.h"
#include "VRLImgWeb.h"
#include "VRLMySQLTexto.h"
#include "core/FileUtilities.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/util/ProgramFolder.h"
#include "platform/util/RuntimeError.h"
#include "platform/util/TextRules.h"

#include <QFile>

namespace {

/// Deletes the work files of an older upload in the program folder; nothing writes them any more. False when
/// an error box about one of them was answered with leave.
bool deleteOldWorkFiles() {
    for (const char* name : {"TMPCMD.CMD", "tmpcomandos.txt", "imagenesactuales.txt"}) {
        const QString file = paths::programFile(QString::fromLatin1(name));
        // Each file is retried until it is gone or the answer moves on: 4 tries the removal again,
        // 5 skips this file and goes to the next, and any other answer returns false with the
        // remaining files left in place.
        for (;;) {
            if (!ExisteArchivo(file) || QFile::remove(file))
                break;
            const int answer = ClsHerramientas::instance().MostrarError(
                ErrorInfo{errnum::PermissionDenied, QStringLiteral("No se pudo borrar ") + file, {}});
            if (answer == 4)
                continue;
            if (answer == 5)
                break;
            return false;
        }
    }
    return true;
}

const QString Finished = QStringLiteral("Finalizado.");

} // namespace

QString categoryImage(const QString& codigo, const QString& carpetaLocal) {
    // For code " 12 " this looks for "Rubro_12.bmp"; only the ends are trimmed, so spaces inside
    // the code stay in the name.
    const QString image = QStringLiteral("Rubro_") + vb::trim(codigo) + QStringLiteral(".bmp");
    return ExisteArchivo(absoluteFolder(carpetaLocal) + image) ? image : QString();
}

ImageUploadResult SubirImagenesCatalogo(const QStringList& nombres, const QString& carpetaImagenes,
                                        const QString& carpetaRemota, const FtpAccount& ftp,
                                        const QString& carpetaImagenesErp) {
    ImageUploadKind kind;
    kind.erpImageFolder = carpetaImagenesErp;
    // The names are looked up in webThumbnailsFolder of carpetaImagenes, not in carpetaImagenes
    // itself; the kind keeps its defaults apart from the ERP folder.
    return runImageUpload(nombres, webThumbnailsFolder(carpetaImagenes), carpetaRemota, ftp, kind);
}

CategoryImageUploads::CategoryImageUploads(const QString& carpetaLocal, const QString& carpetaRemota,
                                           const FtpAccount& ftp, std::chrono::milliseconds interval)
    : m_banner(uploadBanner()), m_local(carpetaLocal), m_remote(carpetaRemota), m_ftp(ftp), m_shown(interval) {}

ImageUploadResult CategoryImageUploads::ProcesarImagenesRubros(const QString& codigo, bool last) {
    if (!m_started) {
        m_started = true;
        m_banner.CartelMostrar(QStringLiteral("Procesando Imagenes."), QStringLiteral("Este proceso puede demorarse"),
                               QStringLiteral("según la cantidad de imagenes."));
        m_shown.due(); // that was this category's showing
    }
    const ImageUploadResult result = upload(codigo);
    if (m_shown.due(last))
        m_banner.CartelMostrar(last ? Finished : QStringLiteral("Subiendo Imagenes"));
    return result;
}

ImageUploadResult CategoryImageUploads::upload(const QString& codigo) {
    ImageUploadResult result;
    // Once gone they stay gone; after a leave the next category tries again.
    if (!m_workFilesGone) {
        if (!deleteOldWorkFiles()) {
            result.end = ImageUploadEnd::Left;
            return result;
        }
        m_workFilesGone = true;
    }
    const QString image = categoryImage(codigo, m_local);
    // With no local image no upload is attempted and the default-constructed result is returned.
    if (image.isEmpty())
        return result;
    // As SubirImagenesCarrito sends it, without lines of its own.
    ImageUploadKind cart;
    // These settings turn off the single-image refresh and all of the upload's own banner output,
    // so the only banner line per category is the throttled one in ProcesarImagenesRubros.
    cart.refreshesSingle = false;
    cart.showsPreparation = false;
    cart.showsOnBanner = false;
    return runImageUpload({image}, m_local, m_remote, m_ftp, cart);
}

QString NombreArchivoImagen(const QString& codigo) {
    return NormalizarNombre(codigo);
}
