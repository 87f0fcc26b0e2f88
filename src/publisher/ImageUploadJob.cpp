#include "ImageUploadJob.h"

#include "BusyBanner.h"
#include "Rt_ImgThumbs.h"
#include "VRLImgWeb.h"
#include "VRLMySQLTexto.h"
#include "WebLiterals.h"
#include "core/FileUtilities.h"
#include "core/TratamientoErrores.h"
#include "db/DB_Dll.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/recordset/Recordset.h"
#include "platform/util/ErrorLog.h"
#include "platform/util/ProgramFolder.h"
#include "platform/util/ProgressThrottle.h"
#include "platform/util/RunTrace.h"
#include "platform/util/RuntimeError.h"
#include "platform/util/TextRules.h"
#include "platform/util/WorkGuard.h"

#include <QImageReader>
#include <optional>

namespace {

const QString Routine = QStringLiteral("SubirImagenes");

/// Makes the thumbnails of a single article image again from the article's own picture (RutaImagen),
/// under the ERP's image folder (RutaImagenes, `erpImageFolder`). Whatever fails here only skips the refresh.
void refreshSingle(const QString& localFolder, const QString& name, const QString& erpImageFolder) {
    const ClsHerramientas& tools = ClsHerramientas::instance();
    try {
        QImageReader reader(localFolder + name);
        reader.setDecideFormatFromContent(true);
        const QSize size = reader.size();
        if (!size.isValid() || size.height() <= 10)
            return;
        const QString base = vb::trim(tools.Reemplazar(name, QStringLiteral(".bmp")));
        QString sql = QStringLiteral("SELECT * FROM V_MA_ARTICULOS WHERE IDARTICULO=") +
                      erpText(tools.AjustarAncho(tools.Reemplazar(name, QStringLiteral(".bmp")), 25));
        Recordset rs;
        gDB().AbrirRecordset(sql, rs, nullptr, ado::OpenForwardOnly, ado::LockReadOnly, -1, true);
        if (rs.state() != ado::StateOpen || rs.eof())
            return;
        QString source = vb::trim(valueText(rs.value(QStringLiteral("RutaImagen"))));
        rs.close();
        if (source.isEmpty())
            return;
        source.remove(u'"');
        QString folder = vb::trim(erpImageFolder);
        QString copy;
        GenerarMiniaturas(folder, source, base, copy);
    } catch (const RuntimeError& e) {
        logSkippedStep(Routine, name, e.info());
    }
}

} // namespace

QString ImageUploadResult::cause() const {
    switch (end) {
    case ImageUploadEnd::NoImage:
        return QStringLiteral("No se encontro la imagen a subir.");
    case ImageUploadEnd::Cancelled:
        return QStringLiteral("Subida de imagenes cancelada.");
    case ImageUploadEnd::Left:
        return QStringLiteral("Subida de imagenes abandonada.");
    case ImageUploadEnd::JobRan:
        break;
    }
    if (job.ok())
        return QString();
    const QString named = server.isEmpty() ? QString() : u' ' + server;
    if (job.unanswered && job.tooSlow)
        return QStringLiteral("El servidor FTP") + named +
               QStringLiteral(" recibe los archivos mas despacio que lo minimo admitido.");
    if (job.unanswered)
        return QStringLiteral("El servidor FTP") + named + QStringLiteral(" no respondio a tiempo.");
    if (!job.connected)
        return QStringLiteral("No se pudo conectar con el servidor FTP") + named +
               QStringLiteral(" o entrar en la carpeta de destino.");
    if (job.aborted)
        return QStringLiteral("El trabajo FTP se abandono.");
    return QStringLiteral("El servidor FTP") + named + QStringLiteral(" no recibio los archivos completos.");
}

QString ImageUploadResult::detailInLog() const {
    // The job wrote what the server or the network said, file by file, to KXERR.LOG as it happened.
    return end == ImageUploadEnd::JobRan && !job.ok() ? errorlog::detailInLog() : QString();
}

QString ImageUploadResult::failure() const {
    QString text = cause();
    if (text.isEmpty())
        return text;
    if ((end == ImageUploadEnd::JobRan || end == ImageUploadEnd::Cancelled) && !job.failed().isEmpty())
        text += QStringLiteral(" No se subieron: ") + job.failed().join(QStringLiteral(", ")) + u'.';
    const QString detail = detailInLog();
    return detail.isEmpty() ? text : text + u' ' + detail;
}

QString carpetaImagenesWeb(const QString& carpeta) {
    // The setting's own text, an absolute one too, is read with Windows separators.
    return absoluteFolder(paths::toUnixPath(carpeta));
}

QString webThumbnailsFolder(const QString& carpeta) {
    return carpetaImagenesWeb(carpeta) + QStringLiteral("thumbs3");
}

ImageUploadResult runImageUpload(const QStringList& names, const QString& imagesFolder, const QString& remoteFolder,
                                 const FtpAccount& ftp, const ImageUploadKind& kind) {
    BusyBanner& banner = uploadBanner();
    std::optional<BannerLinesBack> stepLines;
    if (kind.showsOnBanner)
        stepLines.emplace(banner);
    ImageUploadResult result;
    if (kind.showsOnBanner)
        banner.CartelMostrar(QStringLiteral("Subiendo imagenes"));
    const QString localFolder = absoluteFolder(CopiarTexto(imagesFolder));
    if (kind.showsOnBanner) {
        banner.CartelInicio(QStringLiteral("Subiendo imagenes a la web"), true);
        WorkGuard::processEvents();
    }

    // The names go by on the banner at the pace of the run's other loops: a repaint with the window's events
    // for each of thousands of names costs far more than the names. The article upload shows none (its
    // caller has); the banner's next line lets events run for it.
    if (kind.showsPreparation) {
        ProgressThrottle shown;
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (shown.due(i + 1 == names.size()) &&
                banner.CartelMostrar(QStringLiteral("Preparando para subir "), vb::trim(names[i]))) {
                result.end = ImageUploadEnd::Cancelled;
                return result;
            }
        }
    }
    if (kind.showsOnBanner)
        banner.CartelMostrar(QStringLiteral("Subiendo imagenes "),
                             QStringLiteral("Total a subir ") + QString::number(names.size()));
    if (names.isEmpty())
        return result; // nothing to send: no job
    if (names.size() == 1) {
        if (!PuedeAbrirArchivo(localFolder + names.front()))
            return result;
        if (kind.refreshesSingle)
            refreshSingle(localFolder, names.front(), kind.erpImageFolder);
    }

    // The server setting may carry a folder ("ftp.shop.com/www"): the job takes the host alone.
    FtpJob job;
    job.download = QStringLiteral("NO");
    job.server = ftp.host();
    result.server = job.server;
    job.user = ftp.user;
    job.password = ftp.password;
    job.archivo = QString::fromLatin1(FtpListFileName);
    job.files = names;
    job.dirWeb = remoteFolder;
    job.dirDestino = localFolder;
    if (WorkGuard::stopRequested()) {
        // The banner's cancel button, pressed meanwhile (an upload that shows nothing hears it only this way).
        result.end = ImageUploadEnd::Cancelled;
        return result;
    }
    {
        const runtrace::Span traced("ftp job");
        result.job = EjecutarTrabajoFTP(job);
    }
    result.end = result.job.cancelled ? ImageUploadEnd::Cancelled : ImageUploadEnd::JobRan;
    if (kind.showsOnBanner)
        WorkGuard::processEvents();
    return result;
}
