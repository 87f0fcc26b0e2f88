#include "Rt_ImgThumbs.h"

#include "core/FileUtilities.h"
#include "core/TratamientoErrores.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/prompt/Prompter.h"
#include "platform/util/ProgramFolder.h"
#include "platform/util/RuntimeError.h"
#include "platform/util/TextRules.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryFile>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

const QString Routine = QStringLiteral("GenerarMiniaturas");

void logFailure(const QString& subject, int32_t number, const QString& description) {
    logSkippedStep(Routine, subject, ErrorInfo{number, description, {}});
}

/// A file path, absolute (a relative one under the program folder).
QString absoluteFile(const QString& path) {
    return paths::underProgramFolder(path);
}

bool sameFile(const QString& a, const QString& b) {
    if (QDir::cleanPath(a) == QDir::cleanPath(b))
        return true;
    struct stat sa {};
    struct stat sb {};
    return stat(QFile::encodeName(a).constData(), &sa) == 0 && stat(QFile::encodeName(b).constData(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

mode_t newFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

/// Writes a BMP beside `path` and renames it over the file when complete, so a reader never finds it
/// half-written and a failure leaves the old file as it was.
bool saveBmp(const QImage& image, const QString& path) {
    const QFileInfo target(path);
    QTemporaryFile out(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!out.open()) {
        logFailure(path, errnum::PathNotFound, out.errorString());
        return false;
    }
    if (!image.save(&out, "BMP") || !out.flush()) {
        logFailure(path, errnum::PermissionDenied, out.errorString());
        return false;
    }
    fchmod(out.handle(), newFileMode());
    if (std::rename(QFile::encodeName(out.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
        logFailure(path, errnum::PermissionDenied, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    out.setAutoRemove(false);
    return true;
}

/// The image in the file, whatever its name says it holds, on white where it is transparent.
QImage loadFlat(const QString& path) {
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull())
        return image;
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    painter.end();
    return flat;
}

} // namespace

QString absoluteFolder(const QString& folder) {
    const QString f = vb::trim(folder);
    if (f.isEmpty())
        return paths::programFolderWithSlash();
    // A full path (one built on the program folder, whose name may hold a "\") is taken as it is; only a
    // folder as the settings give it is read with Windows separators, whatever dots its name holds.
    return paths::folderWithSlash(f.startsWith(u'/') ? f : paths::underProgramFolder(f));
}

void ReducirPorcentaje(float& a, float& b, float d) {
    const float p = a > 0 ? b * 100.0f / a : 0.0f;
    a = a - d;
    b = a * p / 100.0f;
}

void EscalarProporcional(float ancho, float alto, float anchoCaja, float altoCaja, float& anchoFinal,
                         float& altoFinal) {
    float w = ancho;
    float h = alto;
    // Single precision can leave a side a hair above its limit; the next pass takes off the rest. The
    // bound only guards against a box that no size fits (zero or negative).
    for (int pass = 0; pass < 64 && !(w <= anchoCaja && h <= altoCaja); ++pass) {
        if (w <= anchoCaja)
            ReducirPorcentaje(h, w, h - altoCaja);
        else if (h <= altoCaja)
            ReducirPorcentaje(w, h, w - anchoCaja);
        else if (w < h)
            ReducirPorcentaje(h, w, h - altoCaja);
        else
            ReducirPorcentaje(w, h, w - anchoCaja);
    }
    anchoFinal = w;
    altoFinal = h;
}

int thumbnailSide(float side) {
    // nearbyint rounds halves to even in the default rounding mode.
    const float rounded = std::nearbyint(side);
    return rounded < 1.0f ? 1 : static_cast<int>(rounded);
}

bool ExisteDirectorio(const QString& carpeta) {
    return QFileInfo(carpeta).isDir();
}

bool CrearDirectorio(const QString& carpeta) {
    return QDir().mkdir(carpeta) || QFileInfo(carpeta).isDir();
}

std::optional<QImage> CrearPictureDesdeBitmap(QImage bitmap) {
    if (bitmap.isNull())
        return std::nullopt;
    return std::optional<QImage>(std::move(bitmap));
}

bool GenerarMiniaturas(QString& carpeta, const QString& origen, const QString& nombreBase, QString& destino) {
    const ClsHerramientas& tools = ClsHerramientas::instance();
    carpeta = tools.RutaConBarra(carpeta);
    destino = carpeta + vb::trim(nombreBase) + QStringLiteral(".jpg");

    if (nombreBase.contains(u'/') || vb::trim(nombreBase).isEmpty() || nombreBase == u"." || nombreBase == u"..") {
        logFailure(nombreBase, errnum::InvalidProcedureCall, QStringLiteral("Nombre de imagen no valido"));
        return false;
    }

    const QString base = absoluteFolder(carpeta);
    const QString copy = base + vb::trim(nombreBase) + QStringLiteral(".jpg");
    QString source = origen;
    source.remove(u'"');
    source = absoluteFile(source);

    bool ok = true;
    if (!ExisteDirectorio(base) && !CrearDirectorio(base)) {
        logFailure(base, errnum::PathNotFound, QStringLiteral("No se pudo crear la carpeta"));
        ok = false;
    }
    for (const ThumbnailSize& size : ThumbnailSizes) {
        const QString folder = base + QLatin1String(size.folder);
        if (!ExisteDirectorio(folder) && !CrearDirectorio(folder)) {
            logFailure(folder, errnum::PathNotFound, QStringLiteral("No se pudo crear la carpeta"));
            ok = false;
        }
    }

    // The source may already be the copy (the same file under another spelling, or a link to it):
    // copying it onto itself would empty it.
    const bool same = sameFile(source, copy);
    if (!same && !CopiaArchivo(source, copy)) {
        if (!ExisteArchivo(source)) {
            msgBox(QStringLiteral("No se pudo cargar la imagen ") + origen + QStringLiteral("\r\nen ") + destino,
                   mb::OkOnly);
        } else {
            logFailure(copy, errnum::PermissionDenied, QStringLiteral("No se pudo escribir la copia de ") + origen);
        }
        return false;
    }

    const QImage image = loadFlat(same ? source : copy);
    if (image.width() < 1 || image.height() < 1)
        return false;

    for (const ThumbnailSize& size : ThumbnailSizes) {
        float w = 0;
        float h = 0;
        EscalarProporcional(static_cast<float>(image.width()), static_cast<float>(image.height()),
                            static_cast<float>(size.width), static_cast<float>(size.height), w, h);
        const int fw = thumbnailSide(w);
        const int fh = thumbnailSide(h);
        QImage thumb = (fw == image.width() && fh == image.height())
                           ? image
                           : image.scaled(fw, fh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const std::optional<QImage> picture = CrearPictureDesdeBitmap(thumb.convertToFormat(QImage::Format_RGB888));
        if (!picture ||
            !saveBmp(*picture, base + QLatin1String(size.folder) + u'/' + nombreBase + QStringLiteral(".bmp")))
            ok = false;
    }
    return ok;
}
