/*
 * Publishes the main images of one catalogue's articles to the maker's image FTP server, under
 * /Clientes/<account>/<base>/imagenes, and each article's thumbs4 bitmap to imagenes/thumbs4 below
 * it. publicarImagenesFabricante checks, in order, the catalogue, the account, the catalogue's
 * articles and the server host; each failure ends the run with a message. It then opens one
 * passive, binary FTP connection and makes a first pass counting the articles with a local image.
 * A second pass uploads them and updates the progress window for each file. The returned counts
 * tally the articles, uploads, failures and articles without an image.
 */
#include "publisher/MakerImagePublication.h"

#include "core/ConfigStore.h"
#include "core/FileUtilities.h"
#include "core/ProgressWindow.h"
#include "core/TratamientoErrores.h"
#include "db/DB_Dll.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/prompt/Prompter.h"
#include "platform/recordset/Recordset.h"
#include "platform/util/ProgramFolder.h"
#include "platform/util/TextRules.h"
#include "platform/util/WorkGuard.h"
#include "publisher/MakerImageServer.h"
#include "publisher/RutaAbsoluta.h"
#include "transfer/cFTP.h"

#include <QStringList>
#include <cmath>

namespace {

// Names the routine in the log entries for thumbnails that could not be sent.
const QString Routine = QStringLiteral("cmdPublicarImagenes_Click");
const QString Aviso = QStringLiteral("Aviso");

// An article code names a file of the image folder; one that would name a path elsewhere has no image.
bool plainFileName(const QString& id) {
    // Rejects empty codes, any "/" or "\" and the names "." and "..", so "../x" has no image while
    // "A-1" is looked up.
    return !id.isEmpty() && !id.contains(u'/') && !id.contains(u'\\') && id != u"." && id != u"..";
}

// The main image's extension: ".bmp" before ".jpg"; empty when the article has neither.
QString mainImageExtension(const QString& folder, const QString& id) {
    if (!plainFileName(id))
        return QString();
    // ".bmp" is checked first, so an article with both files publishes only its bitmap.
    for (const QString& extension : {QStringLiteral(".bmp"), QStringLiteral(".jpg")}) {
        if (ExisteArchivo(folder + id + extension))
            return extension;
    }
    return QString();
}

// Returns distinct, trimmed article codes in IDARTICULO order. A recordset that did not open gives
// an empty list, which the caller reports as a catalogue with no articles.
QStringList catalogueArticles(int32_t catalogue) {
    DB_Dll& db = gDB();
    QString sql = QStringLiteral("SELECT DISTINCT IDARTICULO FROM CATALOGOS_DETALLE WHERE idcatalogo = ") +
                  QString::number(catalogue) + QStringLiteral(" ORDER BY IDARTICULO");
    Recordset rs;
    db.AbrirRecordset(sql, rs, nullptr, 0, 1, -1);
    QStringList ids;
    if (rs.state() != ado::StateOpen)
        return ids;
    for (; !rs.eof(); rs.moveNext())
        ids << vb::trim(ClsHerramientas::instance().ValorCampo(rs.value(QStringLiteral("IdArticulo"))).toString());
    return ids;
}

} // namespace

MakerImageCounts publicarImagenesFabricante(std::optional<int32_t> catalogue) {
    MakerImageCounts counts;
    // A missing catalogue and catalogue 0 both ask the operator to choose one.
    if (catalogue.value_or(0) == 0) {
        msgBox(QStringLiteral("Debe seleccionar un catalogo."), mb::Information, Aviso);
        return counts;
    }
    const MakerImageAccount account = MakerImageAccount::fromConfiguration();
    if (!account.complete()) {
        msgBox(QStringLiteral("Debe completar 'Codigo Orvo' e 'Id Base' antes de publicar imagenes."), mb::Exclamation,
               Aviso);
        return counts;
    }
    const QStringList ids = catalogueArticles(*catalogue);
    if (ids.isEmpty()) {
        msgBox(QStringLiteral("El catalogo no tiene articulos cargados."), mb::Information, Aviso);
        return counts;
    }
    const MakerImageServer server = MakerImageServer::fromSettings();
    if (server.host.isEmpty()) {
        msgBox(MakerImageServer::missingHostMessage(), mb::Exclamation, Aviso);
        return counts;
    }
    // The folder ends in a slash, so the code and extension are appended directly to form each
    // file path.
    const QString folder = paths::folderWithSlash(RutaAbsoluta(vb::trim(Cfg(QStringLiteral("SHOPCART_CARPETAIMG")))));
    const QString imagesFolder =
        QStringLiteral("/Clientes/") + account.accountCode + u'/' + account.baseId + QStringLiteral("/imagenes");
    const QString thumbsFolder = imagesFolder + QStringLiteral("/thumbs4");

    ProgressWindow& progress = ProgressWindow::instance();
    progress.setLine1(QStringLiteral("Conectando al FTP..."));
    progress.setFile(QString());
    progress.showWindow();
    WorkGuard::processEvents();

    cFTP ftp;
    ftp.SetModePassive();
    ftp.SetTransferBinary();
    if (!ftp.OpenConnection(server.host, server.user, server.password, QString())) {
        progress.hideWindow();
        msgBox(QStringLiteral("No se pudo conectar al servidor FTP ") + server.host + u'.', mb::Critical, Aviso);
        return counts;
    }
    // The remote images tree is made before any upload; its result is not checked here.
    ftp.FtpCreaArbolDirectorios(imagesFolder);
    progress.setLine1(QStringLiteral("Conexion exitosa"));
    progress.setFile(QString());
    progress.setTotal(0);
    WorkGuard::processEvents();

    progress.setLine1(QStringLiteral("Contando articulos, por favor espere..."));
    progress.setFile(QString());
    WorkGuard::processEvents();
    // This first pass only counts, so the total of images is known before any upload. The second
    // pass checks each file again, so an image removed in between counts as without image.
    for (const QString& id : ids) {
        ++counts.articles;
        if (!mainImageExtension(folder, id).isEmpty())
            ++counts.withImage;
    }
    // Closes the connection before the message, since nothing will be sent.
    if (counts.withImage == 0) {
        ftp.CloseConnection();
        progress.hideWindow();
        msgBox(QStringLiteral("No se encontraron imagenes locales para subir."), mb::Information, Aviso);
        return counts;
    }

    // Reset because the second pass counts the articles again, one by one.
    counts.articles = 0;
    int32_t position = 0;
    bool thumbsFolderMade = false;
    for (const QString& id : ids) {
        ++counts.articles;
        const QString extension = mainImageExtension(folder, id);
        if (extension.isEmpty()) {
            ++counts.withoutImage;
            continue;
        }
        ++position;
        // Position counts only the articles with an image. With 8 images, the third shows
        // "Subiendo 3 de 8" and 37.5 rounds to 38; the first, 12.5, rounds to 12.
        progress.setLine1(QStringLiteral("Subiendo ") + QString::number(position) + QStringLiteral(" de ") +
                          QString::number(counts.withImage));
        progress.setFile(id + extension);
        // Halves go to the even whole number.
        progress.setTotal(static_cast<int>(std::nearbyint(position * 100.0 / counts.withImage)));
        WorkGuard::processEvents();

        // Set before each upload because a thumbnail upload leaves the connection in thumbsFolder.
        // Without this, the next main image would land there.
        ftp.SetFTPDirectory(imagesFolder);
        // A failed main image counts as failed, and its thumbnail is not sent.
        if (!ftp.FTPUploadFile(folder + id + extension, id + extension)) {
            ++counts.failed;
            continue;
        }
        ++counts.uploaded;
        // The thumbnail is always the .bmp of the same code, whatever the main image's extension.
        const QString thumbnail = folder + QStringLiteral("thumbs4/") + id + QStringLiteral(".bmp");
        if (!ExisteArchivo(thumbnail))
            continue;
        // The thumbnails' folder is made once per publication, on the first thumbnail.
        if (!thumbsFolderMade) {
            ftp.FtpCreaArbolDirectorios(thumbsFolder);
            thumbsFolderMade = true;
        }
        // A thumbnail failure is only logged: the article still counts as uploaded and not as
        // failed.
        if (!ftp.SetFTPDirectory(thumbsFolder) || !ftp.FTPUploadFile(thumbnail, id + QStringLiteral(".bmp"))) {
            logSkippedStep(Routine, QStringLiteral("miniatura thumbs4/") + id + QStringLiteral(".bmp"),
                           ErrorInfo{ftp.lastErrorCode(), ftp.GetLastErrorMessage(), Routine});
        }
    }
    ftp.CloseConnection();
    progress.hideWindow();
    // The summary's article count equals the catalogue's distinct codes, since the second pass
    // counts each of them.
    msgBox(QStringList{QStringLiteral("Publicacion de imagenes finalizada."),
                       QStringLiteral("Articulos en el catalogo: ") + QString::number(counts.articles),
                       QStringLiteral("Imagenes subidas OK: ") + QString::number(counts.uploaded),
                       QStringLiteral("Sin imagen local: ") + QString::number(counts.withoutImage),
                       QStringLiteral("Con error al subir: ") + QString::number(counts.failed)}
               .join(QStringLiteral("\r\n")),
           mb::Information, QStringLiteral("Publicar Imagenes"));
    return counts;
}
