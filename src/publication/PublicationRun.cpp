#include "PublicationRun.h"

#include "CatalogueImages.h"
#include "CatalogueRows.h"
#include "MainWindowSettings.h"
#include "PublicationLists.h"
#include "core/ConfigStore.h"
#include "core/FileUtilities.h"
#include "core/ProgramLauncher.h"
#include "db/DB_Dll.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/prompt/Prompter.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"
#include "platform/util/ErrorLog.h"
#include "platform/util/ProgressThrottle.h"
#include "platform/util/RunMode.h"
#include "platform/util/RunTrace.h"
#include "platform/util/TextRules.h"
#include "platform/util/WorkGuard.h"
#include "publisher/BusyBanner.h"
#include "publisher/EnviarCatalogoWeb.h"
#include "publisher/ImageUploadResult.h"
#include "publisher/UploadOutcome.h"
#include "publisher/UploadWords.h"
#include "publisher/VRLImgWeb.h"
#include "publisher/VRLMySQLConexion.h"
#include "publisher/VRLMySQLImagenes.h"
#include "transfer/SWFTPc.h"

#include <QFileInfo>
#include <optional>
#include <utility>

namespace {

const QString BannerTitle = QStringLiteral("Subiendo lista a la web");
const QString LinkStep = QStringLiteral("enlace publico");
/// The caption while the link is asked for: the run is not over until the link came.
const QString LinkCaption = QStringLiteral(" OBTENIENDO EL ENLACE PUBLICO, ESPERE POR FAVOR... ");
const QString Notice = QStringLiteral("Aviso");

PublicationOutcome ended(PublicationEnd end, const QString& reason, bool shown = false) {
    PublicationOutcome outcome;
    outcome.end = end;
    outcome.reason = reason;
    outcome.reasonShown = shown;
    return outcome;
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

/// The category images' folder could not be stored: only they stay unsent.
QString categoryFolderNotStored(const QString& folder) {
    return QStringLiteral("No se pudo grabar DIR_WEB_IMG_TMP = ") + folder +
           QStringLiteral(": no se enviaron las imagenes de los rubros.");
}

/// No FTP server is configured: no image is sent, the logo (when the shop has one) included.
QString noFtpServer(bool logo) {
    return (logo ? QStringLiteral("No se envio ninguna imagen, ni el logo de la tienda: ")
                 : QStringLiteral("No se envio ninguna imagen del catalogo: ")) +
           NoFtpServer + QStringLiteral(". Las imagenes del catalogo quedan marcadas para la proxima publicacion.");
}

/// Lines of the catalogue that went to the web with discount 0, their sale price unread.
QString linesWithoutPrice(long lines) {
    const QString log = errorlog::detailInLog();
    return (lines == 1 ? QStringLiteral("1 linea del catalogo se envio")
                       : QStringLiteral("%1 lineas del catalogo se enviaron").arg(lines)) +
           QStringLiteral(" sin su precio de venta, con descuento 0: no se pudo leer el precio de venta.") +
           (log.isEmpty() ? QString() : u' ' + log);
}

/// The images arrived, but the ERP kept their "changed" marks: the next publication sends them again.
QString marksNotReset(qsizetype sent) {
    return QStringLiteral("Las %1 imagenes enviadas siguen marcadas como modificadas en el ERP "
                          "(V_MA_ARTICULOS.ModificoImagen): se enviaran de nuevo en la proxima publicacion.")
        .arg(sent);
}

/// The catalogue's lines, as the image and category steps read them.
QString catalogueLinesQuery(int32_t catalogue) {
    return QStringLiteral("SELECT CATALOGOS_DETALLE.IDCATALOGO,CATALOGOS_DETALLE.IDARTICULO,CATALOGOS_DETALLE.Precio,"
                          "V_MA_ARTICULOS.IDRUBRO, V_MA_ARTICULOS.SexoDefault FROM CATALOGOS_DETALLE LEFT JOIN "
                          "V_MA_ARTICULOS ON CATALOGOS_DETALLE.IDARTICULO=V_MA_ARTICULOS.IDARTICULO where IdCatalogo "
                          "= ") +
           QString::number(catalogue);
}

QString fieldText(const Variant& v) {
    return vb::trim(ClsHerramientas::instance().ValorCampo(v).toString());
}

/// How many characters of the image names the banner shows while they are collected: the latest ones,
/// about what its line has room for.
constexpr qsizetype BannerNamesWidth = 36;

/// One publication, step by step. Each step that can end the run gives its outcome (or nothing, to go on);
/// what later steps need, earlier ones leave in the members.
class Publication {
public:
    Publication(const PublicationSettings& settings, bool publishAll, PublicationWindow* window)
        : m_s(settings), m_publishAll(publishAll), m_window(window), m_banner(uploadBanner()) {}

    PublicationOutcome run();

private:
    using End = std::optional<PublicationOutcome>;

    PublicationOutcome runSteps();
    End checkInputs();
    void buildRows();
    End checkWebStore();
    End connectWeb();    // paso 1
    End sendCatalogue(); // paso 2
    void markBatchFinished();
    void workOutFolders();
    End collectImageNames(); // paso 3
    End collectCategories(); // paso 4
    /// The thumbnails the article images' upload takes: those that exist and changed (all that exist with
    /// PUBLICAR TODO). `shown`: the window follows the names.
    QStringList queuedThumbnails(bool shown);
    /// A category of the catalogue has its image where the category images are sent from.
    bool categoryImageQueued() const;
    /// The images did not go (m_imagesStopped): says so when any was to go.
    void tellImagesStopped();
    End sendThumbnails();
    End sendCategoryImages();
    PublicationOutcome finish();

    /// A run's checkpoint: true when the operator asked to cancel.
    bool cancelledAt(const QString& step) {
        return m_banner.CartelMostrar(BannerTitle, QStringLiteral("Espere por favor"), step);
    }
    /// The run ends as cancelled at `step`; `where` names the work the cancel ended inside it, when one did. Once
    /// the catalogue's rows reached the web, the reason says so (or what of it reached the web, when the upload was
    /// published in part), and what was left unsent before the cancel. `upload`: what the upload the cancel stopped
    /// had changed of the web, when it had.
    PublicationOutcome cancelled(const QString& step, const QString& where = QString(),
                                 const QString& upload = QString()) const {
        const QString at = QStringLiteral("Proceso cancelado en el ") + step +
                           (where.isEmpty() ? QString() : QStringLiteral(" (") + where + u')');
        if (!m_webChanged)
            return ended(PublicationEnd::NotPublished,
                         at + QStringLiteral(": la publicacion no termino") +
                             (upload.isEmpty() ? QString() : QStringLiteral("; ") + upload) + u'.');
        QStringList reason{
            m_webPartial.isEmpty()
                ? at + QStringLiteral(": el catalogo quedo publicado en la web, sin enlace publico; las imagenes que "
                                      "faltaban quedan para la proxima publicacion.")
                : at +
                      QStringLiteral(": la publicacion no termino y la web quedo publicada en parte, sin poder "
                                     "deshacerlo: ") +
                      m_webPartial};
        reason << m_unsent;
        return ended(PublicationEnd::NotPublished, reason.join(u' '));
    }
    /// "Cancelar" was pressed on the banner: a wait on a server has ended at once, and the run ends as soon as
    /// the step that waited returns. The request holds until the run closes the banner at its end.
    static bool stopAsked() { return WorkGuard::stopRequested(); }
    bool connect() const {
        const WebStoreRow& w = *m_s.webStore;
        return ConectarMySQL(w.Server, w.Dbname, w.Usuario, w.Password, QString());
    }
    void caption(const QString& text) {
        if (m_window)
            m_window->setLblGrabado(text);
    }
    void progress(int i, int upperBound) {
        if (m_window)
            m_window->drawPicMsg(progressPercent(i, upperBound), 255, loopProgressText(i, upperBound));
    }

    /// The run's own copy: it works to its end on what it was given when it started, whatever becomes of the
    /// caller's settings meanwhile (a save in the window while the run lets events run).
    const PublicationSettings m_s;
    const bool m_publishAll;
    PublicationWindow* const m_window;
    BusyBanner& m_banner;
    int32_t m_catalogue = 0;
    QString m_accountCode;
    QStringList m_unsent;        ///< what was left unsent, in the order it happened
    QString m_dirWebImg;         ///< DIR_WEB_IMG as the settings hold it
    QString m_publicationFolder; ///< the remote folder of this publication's images
    QString m_imagesStopped;     ///< why the image steps do not run; empty when they do
    QString m_names;             ///< the catalogue's image names, separated by ","
    CategoryList m_categories;   ///< the catalogue's categories
    /// Where the category images are looked for: the image folder, then its thumbnails once the logo or the
    /// article thumbnails went to their upload.
    QString m_localImages;
    bool m_webChanged = false; ///< the catalogue's rows reached the web shop, whole or in part
    QString m_webPartial;      ///< what of the web the upload changed, when it was published in part
    bool m_logoUnsent = false; ///< the shop had a logo to send that did not reach the web
};

PublicationOutcome Publication::run() {
    PublicationOutcome outcome = runSteps();
    outcome.webChanged = m_webChanged;
    return outcome;
}

PublicationOutcome Publication::runSteps() {
    const runtrace::Span traced("publication");
    if (End end = checkInputs())
        return *end;
    // An FTP server that stops answering is waited for once, not again by each later image job of the run. The
    // clean-ups the shop's turn lock held back and no later job of their login took are done once the images are.
    const FtpRunMemory ftpRun;
    buildRows();
    m_banner.CartelInicio(BannerTitle, true);
    BannerScope closeBanner(m_banner);
    // The next steps wait on the network: the banner, with its "Cancelar", is on the screen before they start.
    m_banner.waitUntilDrawn();
    // The uploads start from the configured image folder; the logo and article uploads move to its
    // thumbnails, where the category images are then looked for.
    m_localImages = imageFolderPath(m_s.imageFolder);

    if (End end = checkWebStore())
        return *end;
    if (End end = connectWeb())
        return *end;
    if (End end = sendCatalogue())
        return *end;
    workOutFolders();
    if (End end = collectImageNames())
        return *end;
    if (End end = collectCategories())
        return *end;
    if (End end = sendThumbnails())
        return *end;
    if (End end = sendCategoryImages())
        return *end;
    if (!m_imagesStopped.isEmpty())
        tellImagesStopped();
    clearHeldBackFolders();
    // The banner stays up until the run ends (BannerScope), holding a cancel pressed on it meanwhile.
    if (stopAsked())
        return cancelled(QStringLiteral("paso 4"));
    return finish();
}

Publication::End Publication::checkInputs() {
    if (!m_s.mode.catalogue) {
        const QString text = QStringLiteral("Debe seleccionar un catalogo!");
        msgBox(text, mb::Information, Notice);
        return ended(PublicationEnd::NotStarted, text, true);
    }
    m_catalogue = *m_s.mode.catalogue;
    m_accountCode = vb::trim(m_s.accountCode);
    if (m_accountCode.isEmpty()) {
        const QString text = QStringLiteral("Debe configurar el codigo orvo para poder continuar.");
        if (!runmode::unattended())
            msgBox(text, mb::Information, Notice);
        return ended(PublicationEnd::NotStarted, text + QStringLiteral(" (FTP_CODIGOCTA)"), true);
    }
    return std::nullopt;
}

void Publication::buildRows() {
    // The catalogue editor prepared the batch itself.
    if (m_s.mode.EsDesdeCatalogo)
        return;
    const runtrace::Span traced("row build");
    const CatalogueBuildResult built = CrearCatalogo(m_catalogue);
    if (!built.title.isEmpty() && m_window)
        m_window->setCatalogueTitle(built.title);
}

Publication::End Publication::checkWebStore() {
    if (m_s.hasWebStore())
        return std::nullopt;
    PublicationOutcome outcome =
        ended(PublicationEnd::NotStarted,
              QStringLiteral("El ERP no tiene la fila de la tienda web (V_TA_TPV, puerto 3306): no se publico nada."));
    outcome.ranToEnd = true;
    return outcome;
}

Publication::End Publication::connectWeb() {
    caption(QStringLiteral(" ENVIANDO AL SITIO WEB, ESPERE POR FAVOR... "));
    if (cancelledAt(QStringLiteral("paso 1")))
        return cancelled(QStringLiteral("paso 1"));
    runtrace::begin("web connect");
    const bool connected = connect();
    runtrace::end("web connect");
    if (!connected && stopAsked())
        return cancelled(QStringLiteral("paso 1"), QStringLiteral("esperando la base de datos web"));
    if (cancelledAt(QStringLiteral("paso 1")))
        return cancelled(QStringLiteral("paso 1"));
    if (!connected)
        return ended(PublicationEnd::NotPublished, uploadEndText(UploadOutcome::NotConnected, {}));
    return std::nullopt;
}

Publication::End Publication::sendCatalogue() {
    // The shop account and the catalogue's lines; the batch is finished only when they arrived. The banner
    // names the step while it runs.
    if (cancelledAt(QStringLiteral("paso 2")))
        return cancelled(QStringLiteral("paso 2"));
    QString priceList;
    UploadReport report;
    const UploadOutcome upload = EnviarCatalogoWeb(QString::number(m_catalogue), m_window, QString(), 0, priceList,
                                                   m_s.uploadSettings(), &report);
    if (report.logoHandedOver)
        m_localImages = webThumbnailsFolder(m_s.imageFolder);
    m_webChanged = upload == UploadOutcome::Finished || upload == UploadOutcome::PartlyPublished;
    if (upload == UploadOutcome::PartlyPublished)
        m_webPartial = partlyPublishedText(report);
    // What the upload went on without is told at the run's end; a logo without an FTP server to go to, together
    // with the other images.
    m_logoUnsent = !report.logoNotSent.isEmpty();
    if (m_logoUnsent && m_s.ftp.configured())
        m_unsent << report.logoNotSent;
    if (report.linesWithoutPrice > 0)
        m_unsent << linesWithoutPrice(report.linesWithoutPrice);
    // A cancel that ended a step of the upload (the logo's transfer) ends the run there, naming the step.
    if (upload == UploadOutcome::Cancelled && !report.reason.isEmpty())
        return cancelled(QStringLiteral("paso 2"), report.reason, stoppedUploadText(report));
    const bool told = upload == UploadOutcome::PartlyPublished && !runmode::unattended();
    if (told)
        msgBox(uploadEndText(upload, report), mb::Critical, Notice);
    if (cancelledAt(QStringLiteral("paso 2")))
        return cancelled(QStringLiteral("paso 2"), report.cancelled ? report.reason : QString());
    if (upload != UploadOutcome::Finished)
        return ended(PublicationEnd::NotPublished, uploadEndText(upload, report), told);
    markBatchFinished();
    return std::nullopt;
}

void Publication::markBatchFinished() {
    const runtrace::Span traced("batch finished");
    QString finished = QStringLiteral("UPDATE V_MV_INSERT SET FINALIZADO=1 WHERE IDINSERT=") +
                       gDB().SQLValue(Variant(m_catalogue), QStringLiteral("@"));
    long affected = 0;
    gDB().EjecutaConsultaSQL(finished, affected);
    if (gDB().gCnn().errors().count() > 0) {
        const QString text = gDB().gCnn().errors().item(0).description;
        msgBox(text, mb::Critical, Notice);
        m_unsent << text;
    }
}

void Publication::workOutFolders() {
    // The publication's remote folders, worked out once. DIR_WEB_IMG_TMP is written for whoever reads it,
    // never read back: another publication running at the same time rewrites it.
    m_dirWebImg = m_s.remoteImageFolder;
    const std::optional<QString> own = publicationImageFolder(m_dirWebImg, m_accountCode, m_catalogue);
    m_publicationFolder = vb::trim(own ? *own : Cfg(QStringLiteral("DIR_WEB_IMG_TMP")));
    // No transfer is tried to no server.
    if (!m_s.ftp.configured())
        m_imagesStopped = noFtpServer(m_logoUnsent);
    else if (own && !storeImageFolder(m_publicationFolder))
        m_imagesStopped = folderNotStored(m_publicationFolder);
}

Publication::End Publication::collectImageNames() {
    // The catalogue's article images, main and related.
    if (cancelledAt(QStringLiteral("paso 3")))
        return cancelled(QStringLiteral("paso 3"));
    const runtrace::Span traced("image list");
    RelatedImages related;
    related.read();
    QString query = catalogueLinesQuery(m_catalogue);
    Recordset lines;
    gDB().AbrirRecordset(query, lines);
    // The banner shows the names collected so far (their latest ones) and is asked for a cancel every few
    // dozen milliseconds, not for every line.
    ProgressThrottle shown;
    for (; lines.state() != 0 && !lines.eof(); lines.moveNext()) {
        const Variant code = lines.value(QStringLiteral("IdArticulo"));
        const QString name = fieldText(code);
        appendName(m_names, name);
        if (shown.due() && m_banner.CartelMostrar(QStringLiteral("PROCESANDO ") + listTail(m_names, BannerNamesWidth),
                                                  QStringLiteral("ESPERE POR FAVOR")))
            return cancelled(QStringLiteral("paso 3"));
        for (const QString& number : related.of(code.toString()))
            appendName(m_names, name + u'_' + number);
    }
    return std::nullopt;
}

Publication::End Publication::collectCategories() {
    if (cancelledAt(QStringLiteral("paso 4")))
        return cancelled(QStringLiteral("paso 4"));
    const runtrace::Span traced("category list");
    QString query = catalogueLinesQuery(m_catalogue) + u' ';
    Recordset lines;
    gDB().AbrirRecordset(query, lines);
    for (; lines.state() != 0 && !lines.eof(); lines.moveNext())
        m_categories.add(fieldText(lines.value(QStringLiteral("idRubro"))));
    return std::nullopt;
}

QStringList Publication::queuedThumbnails(bool shown) {
    // The changed thumbnails (every one with PUBLICAR TODO), from the folder the upload sends them from.
    const QString thumbs = webThumbnailsFolder(m_s.imageFolder) + u'/';
    const QStringList all = m_names.split(u',');
    const int u = int(all.size()) - 1;
    QStringList queued;
    ImageMarks marks;
    ProgressThrottle throttle;
    for (int i = 0; i <= u; ++i) {
        const QString name = vb::trim(all[i]);
        const QString file = thumbs + name + QStringLiteral(".bmp");
        if (PuedeAbrirArchivo(file) && (m_publishAll || marks.changed(name)) && QFileInfo(file).size() > 0)
            queued << name + QStringLiteral(".bmp");
        if (shown && throttle.due(i == u)) {
            caption(QStringLiteral("CREANDO ARCHIVO ") + name);
            progress(i, u);
        }
    }
    return queued;
}

bool Publication::categoryImageQueued() const {
    for (const QString& code : categoryCodes(m_categories.text()))
        if (!categoryImage(code, m_localImages).isEmpty())
            return true;
    return false;
}

void Publication::tellImagesStopped() {
    // Only images that were to go are told as unsent: the logo, a thumbnail the upload would have sent, a
    // category's image that is there to send.
    if (m_logoUnsent || (!vb::trim(m_names).isEmpty() && !queuedThumbnails(false).isEmpty()) ||
        (!vb::trim(m_categories.text()).isEmpty() && categoryImageQueued()))
        m_unsent << m_imagesStopped;
}

Publication::End Publication::sendThumbnails() {
    if (!m_imagesStopped.isEmpty() || vb::trim(m_names).isEmpty())
        return std::nullopt;
    const runtrace::Span traced("thumbnails");
    const QStringList queued = queuedThumbnails(true);
    if (!queued.isEmpty()) {
        const runtrace::Span tracedUpload("thumbnail upload");
        caption(QStringLiteral("Subiendo Imagenes... "));
        const ImageUploadResult sent = SubirImagenesArticulos(
            queued, m_s.imageFolder, remoteImageFolder(m_publicationFolder, m_dirWebImg, BuiltInImagesFolder), m_s.ftp,
            m_s.shop.erpImageFolder);
        m_localImages = webThumbnailsFolder(m_s.imageFolder);
        const bool marksReset = ResetModificoImagen(sent.sent());
        if (sent.end == ImageUploadEnd::Cancelled || stopAsked())
            return cancelled(QStringLiteral("paso 4"), QStringLiteral("subiendo las imagenes de los articulos"));
        if (!sent.ok())
            m_unsent << sent.failure();
        if (!marksReset)
            m_unsent << marksNotReset(sent.sent().size());
        caption(QStringLiteral("... "));
    }
    return std::nullopt;
}

Publication::End Publication::sendCategoryImages() {
    // The category images, into the publication's "rubros" folder.
    const QString rubros = vb::trim(categoryImageFolder(m_publicationFolder));
    if (!m_imagesStopped.isEmpty() || vb::trim(m_categories.text()).isEmpty())
        return std::nullopt;
    if (!storeImageFolder(rubros)) {
        m_unsent << categoryFolderNotStored(rubros);
        return std::nullopt;
    }
    const runtrace::Span traced("category images");
    const QStringList codes = categoryCodes(m_categories.text());
    const QString remote = remoteImageFolder(rubros, m_dirWebImg, BuiltInCartFolder);
    const int u = int(codes.size()) - 1;
    // The web connection opened at "paso 1" stays as it is: nothing of the categories goes through it.
    CategoryImageUploads images(m_localImages, remote, m_s.ftp);
    ProgressThrottle shown;
    // One job a category: their failures are told once, as one step's.
    QStringList notSent;
    QStringList causes;
    QString detail;
    for (int i = 0; i <= u; ++i) {
        // The caption names the category whose image is on its way now (the window paints it with the job's
        // events).
        caption(QStringLiteral("SUBIENDO RUBROS ") + vb::trim(codes[i]));
        const ImageUploadResult sent = images.ProcesarImagenesRubros(codes[i], i == u);
        if (sent.end == ImageUploadEnd::Cancelled || stopAsked())
            return cancelled(QStringLiteral("paso 4"), QStringLiteral("subiendo las imagenes de los rubros"));
        if (sent.end != ImageUploadEnd::NoImage && !sent.ok()) {
            notSent << (sent.job.failed().isEmpty() ? QStringLiteral("Rubro_") + vb::trim(codes[i])
                                                    : sent.job.failed().join(QStringLiteral(", ")));
            if (!causes.contains(sent.cause()))
                causes << sent.cause();
            if (detail.isEmpty())
                detail = sent.detailInLog();
        }
        if (shown.due(i == u))
            progress(i, u);
    }
    if (!notSent.isEmpty()) {
        QStringList told{QStringLiteral("No se subieron las imagenes de los rubros: ") +
                         notSent.join(QStringLiteral(", ")) + u'.'};
        told << causes;
        if (!detail.isEmpty())
            told << detail;
        m_unsent << told.join(u' ');
    }
    return std::nullopt;
}

PublicationOutcome Publication::finish() {
    caption(LinkCaption);
    PublicationOutcome outcome;
    outcome.ranToEnd = true;
    // The service may keep the run waiting: the banner and its "Cancelar", which ends the wait at once, stay up.
    m_banner.CartelInicio(BannerTitle, true);
    bool stopped = cancelledAt(LinkStep);
    if (!stopped) {
        runtrace::begin("link");
        outcome.link = catalogueLink(m_s.linkSettings());
        runtrace::end("link");
        stopped = cancelledAt(LinkStep);
    }
    m_banner.CartelCerrar();
    if (stopped) {
        // Nothing more is asked or opened: the rows and images stay as sent.
        outcome.link = LinkResult();
        outcome.end = PublicationEnd::NotPublished;
        m_unsent.prepend(QStringLiteral("Proceso cancelado al obtener el enlace publico: el catalogo quedo publicado "
                                        "en la web, sin enlace publico."));
        outcome.reason = m_unsent.join(u' ');
        return outcome;
    }
    caption(QStringLiteral("FINALIZADO!"));
    if (!outcome.link.ok()) {
        m_unsent << QStringLiteral("No se obtuvo el enlace publico del catalogo.") +
                        (outcome.link.reason.isEmpty() ? QString() : u' ' + outcome.link.reason);
    } else if (outcome.webLink().isEmpty()) {
        // Neither printed nor opened: it is no address a browser should be given.
        m_unsent << QStringLiteral("El enlace publico obtenido no es una direccion web (http o https).");
    }
    outcome.end = m_unsent.isEmpty() ? PublicationEnd::Published : PublicationEnd::NotPublished;
    outcome.reason = m_unsent.join(u' ');
    return outcome;
}

} // namespace

QString PublicationOutcome::webLink() const {
    const QString text = vb::trim(link.link);
    return !text.isEmpty() && isWebLink(text) ? text : QString();
}

PublicationOutcome publishCatalogue(const PublicationSettings& settings, bool publishAll, PublicationWindow* window) {
    return Publication(settings, publishAll, window).run();
}
