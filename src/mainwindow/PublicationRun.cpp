/*
 * Runs one catalogue publication for a PublicationWindow and reports it as a PublicationOutcome.
 * CmdPublicar_Click first checks the catalogue, the account code and the web shop row. It then
 * works through numbered steps under a busy banner, checking for a cancel between them: the web
 * connection, the catalogue upload, the batch marked finished, the collected image names and
 * category codes, the thumbnails and category images sent, and the public link. Failures after the
 * upload do not stop the run; their messages collect in a list, and any entry makes the outcome
 * NotPublished.
 */
#include "PublicationRun.h"

#include "CatalogueRows.h"
#include "PublicationLists.h"
#include "core/ConfigStore.h"
#include "core/FileUtilities.h"
#include "core/ProgramLauncher.h"
#include "db/DB_Dll.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/prompt/Prompter.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"
#include "platform/util/RunTrace.h"
#include "platform/util/TextRules.h"
#include "publisher/BusyBanner.h"
#include "publisher/EnviarCatalogoWeb.h"
#include "publisher/ImageUploadResult.h"
#include "publisher/UploadOutcome.h"
#include "publisher/VRLImgWeb.h"
#include "publisher/VRLMySQLImagenes.h"
#include "publisher/WebStoreRow.h"
#include "transfer/SWFTPc.h"

#include <QFileInfo>

namespace {

const QString BannerTitle = QStringLiteral("Subiendo lista a la web");
const QString Notice = QStringLiteral("Aviso");

/// Closes the banner on every way out of the run.
class BannerScope {
public:
    explicit BannerScope(BusyBanner& b) : m_banner(b) {}
    ~BannerScope() {
        // Errors from closing are swallowed: a destructor that throws while an exception is
        // unwinding would terminate the program.
        try {
            m_banner.CartelCerrar();
        } catch (...) {
        }
    }
    BannerScope(const BannerScope&) = delete;
    BannerScope& operator=(const BannerScope&) = delete;

private:
    BusyBanner& m_banner;
};

/// A run's checkpoint: true when the operator asked to cancel.
bool cancelledAt(BusyBanner& banner, const QString& step) {
    return banner.CartelMostrar(BannerTitle, QStringLiteral("Espere por favor"), step);
}

// Early endings carry only a reason; the link stays empty.
PublicationOutcome ended(PublicationEnd end, const QString& reason) {
    return {end, reason, QString()};
}

// Finished maps to an empty text. Left, and any value the switch does not list, fall through to
// the generic "did not finish" message.
QString uploadFailure(UploadOutcome outcome, const std::vector<LastingWebChange>& lasting) {
    switch (outcome) {
    case UploadOutcome::PartlyPublished:
        return QStringLiteral("El envio del catalogo a la web no termino y la web quedo publicada en parte, sin "
                              "poder deshacerlo: ") +
               lastingChangesText(lasting) + u'.';
    case UploadOutcome::Finished:
        return QString();
    case UploadOutcome::NotConnected:
        return QStringLiteral("No se pudo conectar con la base de datos web: no se envio el catalogo.");
    case UploadOutcome::Cancelled:
        return QStringLiteral("El envio del catalogo a la web se cancelo: la web conserva lo publicado antes.");
    case UploadOutcome::AlreadyRunning:
        return QStringLiteral("Ya hay un envio del catalogo en curso.");
    case UploadOutcome::Left:
        break;
    }
    return QStringLiteral("El envio del catalogo a la web no termino: la web conserva lo publicado antes.");
}

/// Writes the publication's image folder into DIR_WEB_IMG_TMP, for whoever reads it; false when the
/// ERP did not take it.
bool storeImageFolder(const QString& folder) {
    return GrabaCfg(QStringLiteral("DIR_WEB_IMG_TMP"), Variant(folder), QString(), false, DefaultConfigGroup, true,
                    false);
}

QString folderNotStored(const QString& folder) {
    return QStringLiteral("No se pudo grabar DIR_WEB_IMG_TMP = ") + folder +
           QStringLiteral(": no se enviaron las imagenes del catalogo (quedan marcadas para la proxima publicacion).");
}

/// The catalogue's lines, as the image and category steps read them.
QString catalogueLinesQuery(const QString& catalogo) {
    // For a catalogue whose number is 12, the query ends in "where IdCatalogo = 12". The LEFT JOIN
    // keeps catalogue lines whose article has no V_MA_ARTICULOS row, with null IDRUBRO.
    return QStringLiteral("SELECT CATALOGOS_DETALLE.IDCATALOGO,CATALOGOS_DETALLE.IDARTICULO,CATALOGOS_DETALLE.Precio,"
                          "V_MA_ARTICULOS.IDRUBRO, V_MA_ARTICULOS.SexoDefault FROM CATALOGOS_DETALLE LEFT JOIN "
                          "V_MA_ARTICULOS ON CATALOGOS_DETALLE.IDARTICULO=V_MA_ARTICULOS.IDARTICULO where IdCatalogo "
                          "= ") +
           QString::number(catalogueNumber(catalogo));
}

QString fieldText(const Variant& v) {
    // The field value goes through ValorCampo, then its text is trimmed.
    return vb::trim(ClsHerramientas::instance().ValorCampo(v).toString());
}

/// Whether the ERP says the article's image changed: a true bit ("1", or "True" as a bit column reads as
/// text), or no article of that name (a related image's name).
bool imageChanged(const QString& name) {
    // The article code is padded to 25 characters before the lookup. A null result means no such
    // article and counts as changed.
    const Variant mark = gDB().DatosTabla(
        QStringLiteral("V_MA_ARTICULOS"), ClsHerramientas::instance().AjustarAncho(name, 25),
        QStringLiteral("ModificoImagen"), QStringLiteral("idarticulo"), Variant(8), QString(), true, false);
    if (mark.isNull())
        return true;
    if (mark.type() == Variant::Type::Boolean)
        return mark.toBool();
    const QString text = mark.toString();
    // Empty text, "1", "-1" and "True" in any case count as changed; "0" or "False" do not.
    return text.isEmpty() || text == u'1' || text == QStringLiteral("-1") || vb::equals(text, QStringLiteral("True"));
}

} // namespace

PublicationOutcome CmdPublicar_Click(PublicationWindow& w) {
    const runtrace::Span traced("publication");
    w.clearLink();
    const QString catalogo = w.catalogue();
    // Blank or whitespace-only input ends the run before anything is shown on the banner or
    // written. This message is shown even in an unattended run.
    if (vb::trim(catalogo).isEmpty()) {
        const QString text = QStringLiteral("Debe seleccionar un catalogo!");
        msgBox(text, mb::Information, Notice);
        return ended(PublicationEnd::NotStarted, text);
    }
    const QString accountCode = vb::trim(Cfg(QStringLiteral("FTP_CODIGOCTA")));
    if (accountCode.isEmpty()) {
        const QString text = QStringLiteral("Debe configurar el codigo orvo para poder continuar.");
        if (!w.unattended())
            msgBox(text, mb::Information, Notice);
        // The reason also names the setting, so a log reader knows which key to fill.
        return ended(PublicationEnd::NotStarted, text + QStringLiteral(" (FTP_CODIGOCTA)"));
    }
    // The number is checked before anything is written.
    const qlonglong number = catalogueNumber(catalogo);
    // An FTP server that stops answering is waited for once, not again by each later image job of the run.
    const FtpUnansweredServers unansweredFtp;

    // A run started from the catalogue editor skips the row build and publishes its batch as it
    // is. The title is replaced only when the build returns a non-empty one.
    if (!w.fromCatalogueEditor()) {
        const runtrace::Span tracedBuild("row build");
        const CatalogueBuildResult built = CrearCatalogo(catalogo);
        if (!built.title.isEmpty())
            w.setCatalogueTitle(built.title);
    }

    BusyBanner& banner = uploadBanner();
    banner.CartelInicio(BannerTitle, true);
    // From here on, every return and every escaping exception closes the banner.
    BannerScope closeBanner(banner);

    WebStoreRow row;
    QString port;
    // When the row is not found, the login is left as it was and port stays empty. The check below
    // then fails.
    if (readWebStoreRow(row) == WebStoreRead::Found) {
        w.setWebLogin(row.Server, row.Dbname, row.Usuario, row.Password);
        port = vb::trim(row.Puerto);
    }
    if (vb::trim(w.webServer()).isEmpty() || port != QStringLiteral("3306")) {
        w.setPublishAll(false);
        return ended(PublicationEnd::NotStarted,
                     QStringLiteral("El ERP no tiene la fila de la tienda web (V_TA_TPV, puerto 3306): no se "
                                    "publico nada."));
    }

    // paso 1: the web shop's database.
    w.setLblGrabado(QStringLiteral(" ENVIANDO AL SITIO WEB, ESPERE POR FAVOR... "));
    runtrace::begin("web connect");
    w.connectWeb();
    runtrace::end("web connect");
    const QString cancelled = QStringLiteral("La publicacion se cancelo en el ");
    if (cancelledAt(banner, QStringLiteral("paso 1")))
        return ended(PublicationEnd::NotPublished, cancelled + QStringLiteral("paso 1."));

    // paso 2: the shop account and the catalogue's lines; the batch is finished only when they arrived.
    QString priceList;
    std::vector<LastingWebChange> lasting;
    const UploadOutcome upload = EnviarCatalogoWeb(catalogo, &w, QString(), 0, priceList, &lasting);
    // A partial publication is shown at once in an interactive run, because it cannot be undone. A
    // cancel requested at paso 2 still takes precedence in the returned reason.
    if (upload == UploadOutcome::PartlyPublished && !w.unattended())
        msgBox(uploadFailure(upload, lasting), mb::Critical, Notice);
    if (cancelledAt(banner, QStringLiteral("paso 2")))
        return ended(PublicationEnd::NotPublished, cancelled + QStringLiteral("paso 2."));
    // Any outcome other than Finished ends the run before the batch is marked.
    if (upload != UploadOutcome::Finished)
        return ended(PublicationEnd::NotPublished, uploadFailure(upload, lasting));

    runtrace::begin("batch finished");
    // The batch row is keyed by the catalogue number computed before any write.
    QString finished = QStringLiteral("UPDATE V_MV_INSERT SET FINALIZADO=1 WHERE IDINSERT=") +
                       gDB().SQLValue(Variant(number), QStringLiteral("@"));
    long affected = 0;
    gDB().EjecutaConsultaSQL(finished, affected);
    QStringList unsent;
    // Only the connection's first error is shown and recorded. The run goes on, but its outcome
    // will be NotPublished.
    if (gDB().gCnn().errors().count() > 0) {
        const QString text = gDB().gCnn().errors().item(0).description;
        msgBox(text, mb::Critical, Notice);
        unsent << text;
    }
    runtrace::end("batch finished");

    // The publication's remote folders, worked out once. DIR_WEB_IMG_TMP is written for whoever reads
    // it, never read back: another publication running at the same time rewrites it.
    const QString dirWebImg = Cfg(QStringLiteral("DIR_WEB_IMG"));
    const std::optional<QString> ownFolder = publicationImageFolder(dirWebImg, accountCode, catalogo);
    // With no folder of its own, the stored DIR_WEB_IMG_TMP is taken as it is, and nothing is
    // written.
    const QString publicationFolder = vb::trim(ownFolder ? *ownFolder : Cfg(QStringLiteral("DIR_WEB_IMG_TMP")));
    QString imagesStopped; // why the image steps do not run
    // A failed store does not end the run. It only suppresses both image steps; its message is
    // added to the list after paso 4.
    if (ownFolder && !storeImageFolder(publicationFolder))
        imagesStopped = folderNotStored(publicationFolder);

    // paso 3: the catalogue's article images, main and related.
    if (cancelledAt(banner, QStringLiteral("paso 3")))
        return ended(PublicationEnd::NotPublished, cancelled + QStringLiteral("paso 3."));
    // A comma-separated list of image names, split again at the thumbnail step.
    QString names;
    {
        const runtrace::Span tracedList("image list");
        QString query = catalogueLinesQuery(catalogo);
        Recordset lines;
        gDB().AbrirRecordset(query, lines);
        // A recordset whose state is 0 is not read, so a failed open leaves names empty rather
        // than raising here.
        for (; lines.state() != 0 && !lines.eof(); lines.moveNext()) {
            const Variant code = lines.value(QStringLiteral("IdArticulo"));
            appendName(names, fieldText(code));
            // Each catalogue line is a cancel point. The banner shows the names gathered so far.
            if (banner.CartelMostrar(QStringLiteral("PROCESANDO ") + names, QStringLiteral("ESPERE POR FAVOR")))
                return ended(PublicationEnd::NotPublished, cancelled + QStringLiteral("paso 3."));
            // Related rows with observaciones 1, 2 or 3 add names such as "A100_2" for article
            // A100 and observaciones "2".
            QString related = QStringLiteral("SELECT * FROM V_MA_ARTICULOS_REL WHERE (observaciones='1' or "
                                             "observaciones='2' or observaciones='3') AND idarticulo=") +
                              gDB().SQLValue(Variant(ClsHerramientas::instance().AjustarAncho(code.toString(), 25)));
            Recordset rel;
            gDB().AbrirRecordset(related, rel);
            for (; rel.state() != 0 && !rel.eof(); rel.moveNext())
                appendName(names, fieldText(code) + u'_' + fieldText(rel.value(QStringLiteral("Observaciones"))));
        }
    }

    // paso 4: the catalogue's categories.
    if (cancelledAt(banner, QStringLiteral("paso 4")))
        return ended(PublicationEnd::NotPublished, cancelled + QStringLiteral("paso 4."));
    QString categories;
    {
        const runtrace::Span tracedList("category list");
        QString query = catalogueLinesQuery(catalogo) + u' ';
        Recordset lines;
        gDB().AbrirRecordset(query, lines);
        // Each line's idRubro goes to the category list; how duplicates are handled is up to
        // appendCategory.
        for (; lines.state() != 0 && !lines.eof(); lines.moveNext())
            appendCategory(categories, fieldText(lines.value(QStringLiteral("idRubro"))));
    }

    // The stop reason is recorded once here. Pasos 3 and 4 still ran, so their cancel checks still
    // applied.
    if (!imagesStopped.isEmpty())
        unsent << imagesStopped;

    // The changed thumbnails, from the folder the upload sends them from.
    if (imagesStopped.isEmpty() && !vb::trim(names).isEmpty()) {
        const runtrace::Span tracedImages("thumbnails");
        const QString thumbs = carpetaImagenesWeb() + QStringLiteral("thumbs3/");
        const QStringList all = names.split(u',');
        // u is the last index: for names "A,B", u is 1 and i runs 0 and 1, which drives the
        // progress bar.
        const int u = int(all.size()) - 1;
        QStringList queued;
        for (int i = 0; i <= u; ++i) {
            const QString name = vb::trim(all[i]);
            const QString file = thumbs + name + QStringLiteral(".bmp");
            if (PuedeAbrirArchivo(file) && (w.publishAll() || imageChanged(name)) && QFileInfo(file).size() > 0)
                queued << name + QStringLiteral(".bmp");
            w.setLblGrabado(QStringLiteral("CREANDO ARCHIVO ") + name);
            w.drawPicMsg(progressPercent(i, u), 255, loopProgressText(i, u));
        }
        if (!queued.isEmpty()) {
            const runtrace::Span tracedUpload("thumbnail upload");
            w.setLblGrabado(QStringLiteral("Subiendo Imagenes... "));
            const ImageUploadResult sent =
                SubirImagenesArticulos(queued, remoteImageFolder(publicationFolder, dirWebImg, BuiltInImagesFolder));
            // Only images that were actually sent lose their changed mark, so failures are retried
            // at the next publication.
            ResetModificoImagen(sent.sent());
            if (!sent.ok())
                unsent << sent.failure();
            w.setLblGrabado(QStringLiteral("... "));
        }
        banner.CartelCerrar();
    }

    // The category images, into the publication's "rubros" folder.
    const QString rubros = vb::trim(categoryImageFolder(publicationFolder));
    bool sendCategories = imagesStopped.isEmpty() && !vb::trim(categories).isEmpty();
    // DIR_WEB_IMG_TMP is rewritten to the "rubros" folder before the category images are sent. A
    // failure there skips them and is recorded.
    if (sendCategories && !storeImageFolder(rubros)) {
        unsent << folderNotStored(rubros);
        sendCategories = false;
    }
    if (sendCategories) {
        const runtrace::Span tracedCategories("category images");
        const QStringList codes = categoryCodes(categories);
        const QString remote = remoteImageFolder(rubros, dirWebImg, BuiltInCartFolder);
        const int u = int(codes.size()) - 1;
        for (int i = 0; i <= u; ++i) {
            const ImageUploadResult sent = ProcesarImagenesRubros(codes[i], remote);
            // A category without an image is not a failure.
            if (sent.end != ImageUploadEnd::NoImage && !sent.ok())
                unsent << sent.failure();
            w.connectWeb();
            w.setLblGrabado(QStringLiteral("SUBIENDO RUBROS ") + vb::trim(codes[i]));
            w.drawPicMsg(progressPercent(i, u), 255, loopProgressText(i, u));
        }
        banner.CartelCerrar();
    }

    w.setLblGrabado(QStringLiteral("FINALIZADO!"));
    runtrace::begin("link");
    // The link is built without being opened; it is opened below only in an interactive run.
    w.GeneraLink(false);
    runtrace::end("link");

    banner.CartelCerrar();
    w.setPublishAll(false);
    PublicationOutcome outcome;
    outcome.link = vb::trim(w.linkText());
    // A link that is not http or https is cleared, so it is neither returned nor opened, and the
    // reason records why.
    if (!outcome.link.isEmpty() && !isWebLink(outcome.link)) {
        // Neither printed nor opened: it is no address a browser should be given.
        unsent << QStringLiteral("El enlace publico obtenido no es una direccion web (http o https).");
        outcome.link.clear();
    } else if (outcome.link.isEmpty()) {
        unsent << QStringLiteral("No se obtuvo el enlace publico del catalogo.");
    }
    // Published needs an empty list: a batch-mark error, an unsent image or a missing link each
    // make it NotPublished, even though the rows are on the web.
    outcome.end = unsent.isEmpty() ? PublicationEnd::Published : PublicationEnd::NotPublished;
    outcome.reason = unsent.join(u' ');
    if (!outcome.link.isEmpty() && !w.unattended())
        w.openLink(outcome.link);
    return outcome;
}
