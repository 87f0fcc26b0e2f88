// The publication window's publishing side: the run behind "PUBLICAR" and "PUBLICAR TODO", the public
// link, its copy and QR buttons, the catalogue editor and "Salir".

#include "FrmSubirWeb.h"

#include "core/ConfigStore.h"
#include "core/ConnectionCommandLine.h"
#include "core/Globals.h"
#include "core/ProgramLauncher.h"
#include "core/ui/AplicarEstilo.h"
#include "core/ui/PictureBox.h"
#include "db/DB_Dll.h"
#include "platform/prompt/Prompter.h"
#include "platform/util/Clock.h"
#include "platform/util/ErrorLog.h"
#include "platform/util/ProcessLauncher.h"
#include "platform/util/ProgramFolder.h"
#include "platform/util/ProgramSettings.h"
#include "platform/util/ProgressThrottle.h"
#include "platform/util/RunMode.h"
#include "platform/util/RuntimeError.h"
#include "platform/util/TextRules.h"
#include "platform/util/WorkGuard.h"
#include "publication/CatalogueLinkIds.h"
#include "publication/PublicLink.h"
#include "publication/PublicationRun.h"
#include "publication/QrCode.h"
#include "publication/WindowSteps.h"
#include "publisher/BusyBanner.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>
#include <optional>
#include <utility>

namespace {

const QString Notice = QStringLiteral("Aviso");
/// The busy banner's title while the window asks the maker's service for the link.
const QString LinkBannerTitle = QStringLiteral("Enlace publico del catalogo");
/// The busy banner's title while the window fetches the QR image.
const QString QrBannerTitle = QStringLiteral("Codigo QR del catalogo");

/// A box of the publication window: exclamation icon, title "Aviso".
void noticeBox(const QString& text) {
    msgBox(text, mb::Exclamation, Notice);
}

/// Whether two requests for the link are for the same link: made the same way from the same values.
bool sameLink(const CatalogueLinkSettings& a, const CatalogueLinkSettings& b) {
    return a.webCatalogue == b.webCatalogue && a.catalogue == b.catalogue && a.modoCatalogo == b.modoCatalogo &&
           a.publicWebPath == b.publicWebPath && a.databaseId == b.databaseId &&
           a.webDatabaseName == b.webDatabaseName && a.site == b.site && a.accountCode == b.accountCode;
}

/// Sets a flag for the life of the scope.
class BusyScope {
public:
    explicit BusyScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~BusyScope() { m_flag = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& m_flag;
};

/// Where the run shows its progress: the window's caption label, progress picture and title. Display only:
/// the run takes nothing from the window. An unattended run shows no window, so nothing is drawn for it: the
/// texts are kept, the progress picture is left alone.
///
/// A loop reports every row; the window shows them every few dozen milliseconds. The caption of a new stage
/// (its first word differs from the last one's) is painted at once, and so are a bar's end and the start of
/// another bar; meanwhile the caption repaints with the next events.
class WindowProgress final : public PublicationWindow {
public:
    WindowProgress(QLabel* caption, PictureBox* bar, QLabel* title)
        : m_caption(caption), m_bar(bar), m_title(title), m_draws(!runmode::unattended()) {}

    void setLblGrabado(const QString& text) override {
        m_caption->setText(text);
        const QString stage = vb::trim(text).section(u' ', 0, 0);
        if (m_draws && m_captions.due(stage != m_stage))
            m_caption->repaint();
        m_stage = stage;
    }
    void drawPicMsg(double percent, int colour, const QString& text) override {
        const bool endOrStart = percent >= 100 || percent < m_percent;
        m_percent = percent;
        if (m_draws && m_bars.due(endOrStart))
            DibujaProgreso(m_bar, percent, OleColor(colour), text);
    }
    // This window has no label array: the run's captions go to LblGrabado.
    void setLblInfo(int, const QString&) override {}
    void setCatalogueTitle(const QString& text) override { m_title->setText(text); }

private:
    QLabel* m_caption;
    PictureBox* m_bar;
    QLabel* m_title;
    const bool m_draws;
    ProgressThrottle m_captions, m_bars;
    QString m_stage;       ///< the first word of the last caption
    double m_percent = -1; ///< the bar's last value
};

} // namespace

// ---- the publication ------------------------------------------------------------------------------

void FrmSubirWeb::setPublishing(bool on) {
    m_publishing = on;
    // Until the run's end nothing in the window starts work of its own or saves a setting: the run goes on with
    // what it read as it started, and a save meanwhile would show as done while the run sent with the old values.
    // The "Configurar" tab and the task frame stay readable; the run's end box is the run's, not theirs.
    for (QWidget* w : std::initializer_list<QWidget*>{CmdPublicar, cmdPublicarTodo, cmdSalir, cmdEditarCatalogo,
                                                      CmdCopiarLink, CmdVerCatalogo, Frame1, cmdPublicarImagenes,
                                                      SSTab1->widget(1), frmTareaProgramada})
        w->setEnabled(!on);
    // A field left meanwhile is stored now.
    if (!on && m_lostFocusField)
        m_lostFocusTimer->start(0);
}

void FrmSubirWeb::CmdPublicar_Click() {
    PublicationOutcome outcome;
    {
        // The run and its end box are one piece of work: a start meanwhile is refused, and the window, closed
        // meanwhile, closes once the person has been told how the run ended.
        const WorkGuard work;
        if (!work)
            return;
        const QString earlierLink = txtLink->text();
        txtLink->clear();
        {
            setPublishing(true);
            struct Done {
                FrmSubirWeb& f;
                ~Done() { f.setPublishing(false); }
            } done{*this};
            // A publication the person starts reads its settings afresh; the load's own takes what the load read.
            if (!m_settingsFresh)
                reloadSettings();
            // Nothing of an earlier run stays on show.
            LblGrabado->setText(QStringLiteral("..."));
            LblGrabado->setToolTip(QString());
            PicMsg->clear();
            WindowProgress progress(LblGrabado, PicMsg, lblTitulo);
            outcome = publishCatalogue(m_settings, PublicarTodo, &progress);
        }
        showOutcome(outcome, earlierLink);
    }
    if (!runmode::unattended())
        return;
    // An unattended run always ends here, with its outcome; the link it prints is the one the run gave back.
    const QString link = outcome.webLink();
    if (!link.isEmpty()) {
        const QByteArray line = (link + u'\n').toUtf8();
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        std::fflush(stdout);
    }
    switch (outcome.end) {
    case PublicationEnd::Published:
        setRunOutcome(ExitStatus::Published, QString());
        break;
    case PublicationEnd::NotPublished:
        setRunOutcome(ExitStatus::NotPublished, outcome.reason);
        break;
    case PublicationEnd::NotStarted:
        setRunOutcome(ExitStatus::EndedForReason, outcome.reason);
        break;
    }
    cmdSalir_Click();
}

void FrmSubirWeb::showOutcome(const PublicationOutcome& outcome, const QString& earlierLink) {
    if (outcome.ranToEnd)
        PublicarTodo = false;
    // A run that sent nothing to the web leaves the catalogue, and so the link that showed it, as they were. Once
    // the catalogue's rows changed, only the link the run obtained speaks for them.
    txtLink->setText(outcome.webChanged || outcome.link.ok() ? outcome.link.link : earlierLink);
    if (runmode::unattended())
        return;
    if (outcome.end != PublicationEnd::Published) {
        // The reason an unattended run prints: the status line says what happened, not the step the run
        // was at, and the progress of a run that did not publish goes.
        LblGrabado->setText(outcome.reason);
        LblGrabado->setToolTip(outcome.reason);
        PicMsg->clear();
        if (!outcome.reasonShown)
            noticeBox(outcome.reason);
    }
    if (!outcome.webLink().isEmpty()) {
        openWebLink(outcome.webLink());
        AplicarEstilo(this, true, -1);
    }
}

void FrmSubirWeb::cmdPublicarTodo_Click() {
    // A refused start asks nothing of the next one.
    if (WorkGuard::running())
        return;
    PublicarTodo = true;
    CmdPublicar_Click();
}

void FrmSubirWeb::cmdSalir_Click() {
    close();
}

void FrmSubirWeb::cmdEditarCatalogo_Click() {
    const QString program = vb::trim(ProgramSettings::instance().value(CatalogueEditorKey));
    const QString path = program.startsWith(u'/') ? program : paths::programFolder() + u'/' + program;
    if (program.isEmpty() || !QFileInfo(path).isExecutable()) {
        msgBox(QStringLiteral("No se encontro el editor de catalogos (") +
                   (program.isEmpty() ? CatalogueEditorKey + QStringLiteral(" sin configurar") : path) +
                   QStringLiteral(")."),
               mb::Exclamation, Notice);
        return;
    }
    const DB_Dll& db = gDB();
    const QString line = ConnectionCommandLine::catalogueEditorArguments(db.gServidor, db.gDBName, db.gUsuario,
                                                                         db.gUserPassWord, modeFlags().catalogueText());
    ProcessLauncher::instance().startDetached(path, {line}, paths::programFolder());
}

// ---- the public link ------------------------------------------------------------------------------

QString FrmSubirWeb::ObtenerUrlPublicaCatalogo(const QString& IdWeb, int32_t idBase, int32_t idCatalogo,
                                               QString& mensajeError) {
    return publicLink(QStringLiteral("catalogo"), IdWeb, idBase, idCatalogo, mensajeError);
}

QString FrmSubirWeb::ObtenerUrlPublicaCarrito(const QString& IdWeb, int32_t idBase, int32_t IdReferencia,
                                              QString& mensajeError) {
    return publicLink(QStringLiteral("carrito"), IdWeb, idBase, IdReferencia, mensajeError);
}

QString FrmSubirWeb::publicLink(const QString& tipo, const QString& IdWeb, int32_t idBase, int32_t IdReferencia,
                                QString& mensajeError) {
    return SolicitarEnlacePublico(publicLinkRequest(windowLinkSettings(), tipo, IdWeb, idBase, IdReferencia),
                                  mensajeError);
}

void FrmSubirWeb::GeneraLink(bool Ejecuta) {
    if (m_qrBusy) {
        // An event run inside the QR image's fetch, which holds the window under its banner: a link wanted because
        // what it is made from changed is asked for once the fetch is over, never under it (its wait would close
        // the fetch's banner). "Ver Catalogo" meanwhile is refused, as any other start of work.
        if (!Ejecuta)
            m_linkAfterQr = true;
        return;
    }
    if (m_linkBusy) {
        // An event run inside the wait for the service. When it changed what the link is made from ("Configurar
        // catalogo en web" unticked, another path saved), the request under way is for what the window showed no
        // more: it is given up at once, and the link asked for again as the window stands now. Otherwise the
        // request under way gives that link: this call is refused, the banner saying what the window waits for.
        if (!sameLink(windowLinkSettings(), m_linkAskedFor)) {
            m_linkAgain = true;
            WorkGuard::requestStop();
        }
        return;
    }
    std::optional<LinkResult> made;
    bool cancelled = false;
    {
        BusyScope busy(m_linkBusy);
        // The service may keep the window waiting, and a start of other work meanwhile is refused: the banner says
        // what the window waits for, and its "Cancelar" ends the wait at once.
        std::optional<BannerScope> banner;
        m_linkAgain = false;
        do {
            if (m_linkAgain) {
                // The request given up was stopped; the next starts afresh.
                m_linkAgain = false;
                WorkGuard::clearStop();
            }
            const CatalogueLinkSettings settings = windowLinkSettings();
            m_linkAskedFor = settings;
            // The legacy link is built only into an empty box: one already there is kept (and opened).
            if (!settings.webCatalogue && !txtLink->text().isEmpty()) {
                made.reset();
                continue;
            }
            if (settings.webCatalogue && !banner) {
                BusyBanner& shown = uploadBanner();
                banner.emplace(shown);
                shown.CartelInicio(LinkBannerTitle, true);
                shown.CartelMostrar(QStringLiteral("Obteniendo el enlace publico del catalogo"),
                                    QStringLiteral("Espere por favor"), QString());
            }
            made = catalogueLink(settings);
            cancelled = WorkGuard::stopRequested() && !m_linkAgain;
        } while (m_linkAgain);
    }
    if (made) {
        txtLink->setText(made->link);
        if (!made->ok()) {
            // The person's own "Cancelar" needs no box.
            if (!cancelled)
                noticeBox(made->reason);
            return;
        }
    }
    if (Ejecuta)
        openWebLink(vb::trim(txtLink->text()));
}

bool FrmSubirWeb::publicLinkIds(QString& IdWeb, int32_t& IdBase) {
    IdWeb = ObtenerIdWeb();
    if (vb::trim(IdWeb).isEmpty()) {
        noticeBox(QStringLiteral("No se pudo determinar el IdWeb a partir de la ruta publica configurada en "
                                 "CATALOGOS-RutaWeb."));
        return false;
    }
    IdBase = ObtenerIdBase();
    if (IdBase < 1) {
        noticeBox(QStringLiteral("No se pudo determinar el IdBase del catalogo. Verifique la configuracion IDBASE."));
        return false;
    }
    return true;
}

void FrmSubirWeb::CmdVerCatalogo_Click() {
    GeneraLink(true);
}

// ---- copying and the QR image ---------------------------------------------------------------------

void FrmSubirWeb::CmdCopiarLink_Click() {
    if (vb::trim(txtLink->text()).isEmpty())
        GeneraLink(false);
    if (!vb::trim(txtLink->text()).isEmpty())
        QGuiApplication::clipboard()->setText(txtLink->text());
}

void FrmSubirWeb::cmdCopiarURL_Click() {
    QGuiApplication::clipboard()->setText(txtURLQR->text());
}

bool FrmSubirWeb::DownloadFile(const QString& sSourceUrl, const QString& sLocalFile, QString* failure) {
    return ::DownloadFile(sSourceUrl, sLocalFile, linkTimeouts, linkCaFile, failure);
}

void FrmSubirWeb::cmdGenerarQR_Click() {
    // The fetch may keep the window waiting: a second one, or other work, is refused meanwhile, and a click on
    // "Generar QR" while other work runs is refused the same way.
    const WorkGuard work;
    if (!work)
        return;
    m_linkAfterQr = false;
    fetchQrImage();
    // A link the settings asked for during the fetch comes now that it is over.
    if (std::exchange(m_linkAfterQr, false))
        GeneraLink(false);
}

void FrmSubirWeb::fetchQrImage() {
    const QString file = qrCheckFile(Clock::instance().now().time());
    QString target;
    if (chkCfgCatalogoWeb->isChecked() && chkQrPredeterminado->isChecked()) {
        QString IdWeb;
        int32_t IdBase = 0;
        if (!publicLinkIds(IdWeb, IdBase))
            return;
        target =
            vb::trim(ObtenerUrlApi() + u'/' + IdWeb + u'/' + QString::number(IdBase) + QStringLiteral("/catalogo/0"));
    } else {
        if (chkCfgCatalogoWeb->isChecked() && vb::trim(txtLink->text()).isEmpty())
            GeneraLink(false);
        target = vb::trim(txtLink->text());
    }
    if (target.isEmpty())
        return;

    QString size;
    for (QRadioButton* option : optSizeQR) {
        if (option->isChecked()) {
            size = vb::trim(option->text());
            break;
        }
    }
    if (size.isEmpty())
        size = DefaultQrSize;
    const QString host = vb::trim(ProgramSettings::instance().value(qrkeys::ServiceHost));
    if (host.isEmpty()) {
        msgBox(QStringLiteral("No esta configurado el servicio de imagenes QR (QrServiceHost en EM_Tavelin.conf)."),
               mb::Exclamation, Notice);
        return;
    }
    txtURLQR->setText(qrImageAddress(host, size, target));
    bool ok = false;
    bool cancelled = false;
    QString failure;
    {
        // The service may keep the window waiting: the banner says what for, and its "Cancelar" ends the wait.
        BusyScope busy(m_qrBusy);
        BusyBanner& shown = uploadBanner();
        const BannerScope banner(shown);
        shown.CartelInicio(QrBannerTitle, true);
        shown.CartelMostrar(QStringLiteral("Generando el codigo QR del catalogo"), QStringLiteral("Espere por favor"),
                            QString());
        ok = DownloadFile(txtURLQR->text(), file, &failure);
        cancelled = WorkGuard::stopRequested();
    }
    // The file only proves the image can be fetched.
    QFile::remove(file);
    // The person's own "Cancelar" needs no box, and opens nothing.
    if (cancelled)
        return;
    if (!ok) {
        const QString text = QStringLiteral("Error al generar el QR.");
        // Why the service gave no image is for the log; the box says where to find it.
        logWindowFailure(QStringLiteral("cmdGenerarQR_Click"),
                         text + u' ' + txtURLQR->text() + QStringLiteral(": ") + failure);
        const QString detail = errorlog::detailInLog();
        msgBox(detail.isEmpty() ? text : text + QStringLiteral("\r\n") + detail, mb::Critical, Notice);
        return;
    }
    openWebLink(txtURLQR->text());
}
