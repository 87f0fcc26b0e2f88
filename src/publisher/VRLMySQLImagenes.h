#pragma once

#include "platform/util/ProgressThrottle.h"
#include "publisher/FtpAccount.h"
#include "publisher/ImageUploadResult.h"

#include <QString>
#include <QStringList>
#include <chrono>

class BusyBanner;

// The web image uploads of the catalogue upload (see VRLImgWeb.h for what they share). Each sends with the
// FTP account it is given.

/// Uploads the names from the "thumbs3" folder under `carpetaImagenes` (the local folder of the web images,
/// SHOPCART_CARPETAIMG as the caller holds it) into `carpetaRemota`. The shop's logo goes this way. A single
/// image's thumbnails are first made again as SubirImagenesArticulos makes them, from `carpetaImagenesErp`.
ImageUploadResult SubirImagenesCatalogo(const QStringList& nombres, const QString& carpetaImagenes,
                                        const QString& carpetaRemota, const FtpAccount& ftp,
                                        const QString& carpetaImagenesErp = QString());
/// The category images of one publication, one category after the other (ProcesarImagenesRubros), each sent
/// from `carpetaLocal` to `carpetaRemota`. The first deletes the work files "TMPCMD.CMD", "tmpcomandos.txt" and
/// "imagenesactuales.txt" an older upload left in the program folder. The banner names the step once and then
/// follows the categories as the run's other loops do (ProgressThrottle: the first, one every `interval`, the
/// last); an image goes without lines of its own: four lines for each category and five more for each upload,
/// each a repaint with the window's events let run, would cost a shop with thousands of categories far more than
/// the step's own work. The banner's cancel button stops the uploads that have not started (Cancelled).
class CategoryImageUploads {
public:
    CategoryImageUploads(const QString& carpetaLocal, const QString& carpetaRemota, const FtpAccount& ftp,
                         std::chrono::milliseconds interval = ProgressThrottle::DefaultInterval);
    CategoryImageUploads(const CategoryImageUploads&) = delete;
    CategoryImageUploads& operator=(const CategoryImageUploads&) = delete;

    /// Sends the image of one category, "Rubro_" & trimmed code & ".bmp", when it is in the local folder
    /// (NoImage otherwise); `last` for the step's last category, whose state stays on the banner ("Finalizado.").
    ImageUploadResult ProcesarImagenesRubros(const QString& codigo, bool last);

private:
    ImageUploadResult upload(const QString& codigo);

    BusyBanner& m_banner;
    const QString m_local;
    const QString m_remote;
    const FtpAccount m_ftp;
    ProgressThrottle m_shown;
    bool m_started = false;
    bool m_workFilesGone = false;
};

/// The image of a category, "Rubro_" & trimmed code & ".bmp", when it is in `carpetaLocal`; empty otherwise.
QString categoryImage(const QString& codigo, const QString& carpetaLocal);

/// A code made into a web file name (NormalizarNombre).
QString NombreArchivoImagen(const QString& codigo);
