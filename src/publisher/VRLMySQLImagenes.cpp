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

ImageUploadResult SubirImagenesCatalogo(const QStringList& nombres, const QString& carpetaImagenes,
                                        const QString& carpetaRemota, const FtpAccount& ftp) {
    return runImageUpload(nombres, webThumbnailsFolder(carpetaImagenes), carpetaRemota, ftp, ImageUploadKind());
}

ImageUploadResult ProcesarImagenesRubros(const QString& codigo, const QString& carpetaLocal,
                                         const QString& carpetaRemota, const FtpAccount& ftp) {
    BusyBanner& banner = uploadBanner();
    ImageUploadResult result;
    banner.CartelMostrar(QStringLiteral("Procesando Imagenes."), QStringLiteral("Este proceso puede demorarse"),
                         QStringLiteral("según la cantidad de imagenes."));
    banner.CartelMostrar(QStringLiteral("Subiendo Imagenes"));
    // Work files of an older upload; nothing writes them any more.
    for (const char* name : {"TMPCMD.CMD", "tmpcomandos.txt", "imagenesactuales.txt"}) {
        const QString file = paths::programFile(QString::fromLatin1(name));
        for (;;) {
            if (!ExisteArchivo(file) || QFile::remove(file))
                break;
            const int answer = ClsHerramientas::instance().MostrarError(
                ErrorInfo{errnum::PermissionDenied, QStringLiteral("No se pudo borrar ") + file, {}});
            if (answer == 4)
                continue;
            if (answer == 5)
                break;
            result.end = ImageUploadEnd::Left;
            return result;
        }
    }
    banner.CartelMostrar(QStringLiteral("Finalizado."));
    const QString image = QStringLiteral("Rubro_") + vb::trim(codigo) + QStringLiteral(".bmp");
    if (!ExisteArchivo(absoluteFolder(carpetaLocal) + image))
        return result;
    result = SubirImagenesCarrito({image}, carpetaLocal, carpetaRemota, ftp);
    banner.CartelMostrar(QStringLiteral("Finalizado"));
    return result;
}

QString NombreArchivoImagen(const QString& codigo) {
    return NormalizarNombre(codigo);
}
