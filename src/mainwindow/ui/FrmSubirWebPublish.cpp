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
#include "mainwindow/CatalogueLinkIds.h"
#include "mainwindow/PublicLink.h"
#include "mainwindow/PublicationRun.h"
#include "mainwindow/QrCode.h"
#include "mainwindow/WindowSteps.h"
#include "platform/prompt/Prompter.h"
#include "platform/util/Clock.h"
#include "platform/util/ProcessLauncher.h"
#include "platform/util/ProgramFolder.h"
#include "platform/util/ProgramSettings.h"
#include "platform/util/RunMode.h"
#include "platform/util/RuntimeError.h"
#include "platform/util/TextRules.h"
#include "publisher/VRLMySQLConexion.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cstdio>

namespace {

const QString Notice = QStringLiteral("Aviso");
const QString NoLink = QStringLiteral("No se pudo obtener el enlace publico del catalogo.");

// Every message about the public link uses the same exclamation box with the caption "Aviso".
void linkMessage(const QString& text) {
    msgBox(text, mb::Exclamation, Notice);
}

/// Sets a flag for the life of the scope.
class BusyScope {
public:
    // The flag is true from construction until the scope ends, so each early return or exception
    // leaves it false again; copying is deleted so two holders cannot both clear the same flag.
    explicit BusyScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~BusyScope() { m_flag = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& m_flag;
};

/// The window as the publication run sees it.
class WindowPublication final : public PublicationWindow {
public:
    // Forwards each PublicationWindow call to the form's widgets and fields; it holds only a
    // reference, so it must not outlive the form, and CmdPublicar_Click keeps it inside one block.
    explicit WindowPublication(FrmSubirWeb& f) : m_f(f) {}

    void setLblGrabado(const QString& text) override {
        m_f.LblGrabado->setText(text);
        // repaint() draws the label at once rather than queueing a paint, so the caption shows
        // even while the run keeps the event loop busy.
        m_f.LblGrabado->repaint();
    }
    void drawPicMsg(double percent, int colour, const QString& text) override {
        DibujaProgreso(m_f.PicMsg, percent, OleColor(colour), text);
    }
    // This window has no label array: the run's captions go to LblGrabado.
    void setLblInfo(int, const QString&) override {}

    QString catalogue() const override { return m_f.catalogo; }
    bool unattended() const override { return m_f.Automatico; }
    bool fromCatalogueEditor() const override { return m_f.EsDesdeCatalogo; }
    bool publishAll() const override { return m_f.PublicarTodo; }
    void setPublishAll(bool on) override { m_f.PublicarTodo = on; }
    void setWebLogin(const QString& server, const QString& database, const QString& user,
                     const QString& password) override {
        // connectWeb below reads these four fields back, so the run must set the login here before
        // it connects.
        m_f.Server = server;
        m_f.Dbname = database;
        m_f.User = user;
        m_f.Pass = password;
    }
    QString webServer() const override { return m_f.Server; }
    void connectWeb() override { ConectarMySQL(m_f.Server, m_f.Dbname, m_f.User, m_f.Pass, QString()); }
    void setCatalogueTitle(const QString& text) override { m_f.lblTitulo->setText(text); }
    QString linkText() const override { return m_f.txtLink->text(); }
    void clearLink() override { m_f.txtLink->clear(); }
    void GeneraLink(bool Ejecuta) override { m_f.GeneraLink(Ejecuta); }
    void openLink(const QString& link) override {
        openWebLink(link);
        AplicarEstilo(&m_f, true, -1);
    }

private:
    FrmSubirWeb& m_f;
};

} // namespace

// ---- the publication ------------------------------------------------------------------------------

void FrmSubirWeb::setPublishing(bool on) {
    // m_publishing is what both click handlers test, and the three buttons are disabled for the
    // same span, so neither publishing nor leaving can start again mid-run.
    m_publishing = on;
    for (QPushButton* b : {CmdPublicar, cmdPublicarTodo, cmdSalir})
        b->setEnabled(!on);
}

void FrmSubirWeb::CmdPublicar_Click() {
    // A click that arrives while a run is under way is ignored.
    if (m_publishing)
        return;
    // The outcome is declared outside the block so it survives the scope that ends the publishing
    // state.
    PublicationOutcome outcome;
    {
        setPublishing(true);
        // Done's destructor runs when the block ends, also when the run throws, so the buttons are
        // enabled again before the unattended reporting below.
        struct Done {
            FrmSubirWeb& f;
            ~Done() { f.setPublishing(false); }
        } done{*this};
        WindowPublication window(*this);
        // The global qualifier calls the free function that takes the window adapter; without it
        // this member would call itself.
        outcome = ::CmdPublicar_Click(window);
    }
    // An interactive run stops here and the window stays open.
    if (!runmode::unattended())
        return;
    // An unattended run always ends here, with its outcome.
    if (!outcome.link.isEmpty()) {
        // The link goes to standard output as one line and is flushed at once, so a reader gets it
        // before the window closes below.
        const QByteArray line = (outcome.link + u'\n').toUtf8();
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        std::fflush(stdout);
    }
    // Published reports no reason; NotPublished and NotStarted pass the run's reason, the latter
    // as EndedForReason.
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

void FrmSubirWeb::cmdPublicarTodo_Click() {
    // Checked again here so a click during a run cannot change PublicarTodo, which the running
    // publication reads through publishAll().
    if (m_publishing)
        return;
    PublicarTodo = true;
    CmdPublicar_Click();
}

void FrmSubirWeb::cmdSalir_Click() {
    close();
}

void FrmSubirWeb::cmdEditarCatalogo_Click() {
    // A relative setting is taken from the program folder: "editor" becomes the program folder
    // followed by "/editor"; a value starting with '/' is used as it is.
    const QString program = vb::trim(ProgramSettings::instance().value(CatalogueEditorKey));
    const QString path = program.startsWith(u'/') ? program : paths::programFolder() + u'/' + program;
    if (program.isEmpty() || !QFileInfo(path).isExecutable()) {
        // The message names the unset key when the setting is empty, otherwise the path that was
        // tried.
        msgBox(QStringLiteral("No se encontro el editor de catalogos (") +
                   (program.isEmpty() ? CatalogueEditorKey + QStringLiteral(" sin configurar") : path) +
                   QStringLiteral(")."),
               mb::Exclamation, Notice);
        return;
    }
    const DB_Dll& db = gDB();
    // The current connection's server, database, user and password and the catalogue are joined
    // into one argument string, passed to the editor as a single argument.
    const QString line = ConnectionCommandLine::catalogueEditorArguments(db.gServidor, db.gDBName, db.gUsuario,
                                                                         db.gUserPassWord, catalogo);
    // The editor is started detached in the program folder and not waited for.
    ProcessLauncher::instance().startDetached(path, {line}, paths::programFolder());
}

// ---- the public link ------------------------------------------------------------------------------

QString FrmSubirWeb::ObtenerUrlPublicaCatalogo(const QString& IdWeb, int32_t idBase, int32_t idCatalogo,
                                               QString& mensajeError) {
    // Both public-link getters differ only in the type word passed on: "catalogo" here, "carrito"
    // below.
    return publicLink(QStringLiteral("catalogo"), IdWeb, idBase, idCatalogo, mensajeError);
}

QString FrmSubirWeb::ObtenerUrlPublicaCarrito(const QString& IdWeb, int32_t idBase, int32_t IdReferencia,
                                              QString& mensajeError) {
    return publicLink(QStringLiteral("carrito"), IdWeb, idBase, IdReferencia, mensajeError);
}

QString FrmSubirWeb::publicLink(const QString& tipo, const QString& IdWeb, int32_t idBase, int32_t IdReferencia,
                                QString& mensajeError) {
    PublicLinkRequest r;
    // serviceAddress also fills r.baseSetting through the pointer.
    r.base = ::ObtenerBaseUrl(serviceAddress(&r.baseSetting));
    r.apiKey = ObtenerApiKey();
    r.database = vb::trim(gDB().gDBName);
    // The current connection's database name is preferred; when it is blank after trimming, the
    // form's Dbname field is used.
    if (r.database.isEmpty())
        r.database = vb::trim(campoTexto(QStringLiteral("Dbname")));
    r.tipo = tipo;
    r.IdWeb = IdWeb;
    r.idBase = idBase;
    r.IdReferencia = IdReferencia;
    r.publicHost = publicLinkHost();
    r.timeouts = linkTimeouts;
    // A non-empty linkCaFile takes precedence; otherwise the CA file comes from
    // linkServiceCaFile().
    r.caFile = linkCaFile.isEmpty() ? linkServiceCaFile() : linkCaFile;
    return SolicitarEnlacePublico(r, mensajeError);
}

// With chkCfgCatalogoWeb checked the link is asked of the web service; otherwise a link already in
// the box is kept, or one is built locally.
void FrmSubirWeb::GeneraLink(bool Ejecuta) {
    // The window stays live while the service answers; a second request meanwhile is refused.
    if (m_linkBusy)
        return;
    BusyScope busy(m_linkBusy);
    try {
        // The web branch needs this id above zero; the other branch passes it on unchecked.
        const int32_t IdCatalogo = leadingWholeNumber(catalogo);
        if (chkCfgCatalogoWeb->isChecked()) {
            if (IdCatalogo <= 0) {
                linkMessage(QStringLiteral("Debe seleccionar un catalogo valido antes de generar el enlace publico."));
                return;
            }
            QString IdWeb;
            int32_t IdBase = 0;
            if (!publicLinkIds(IdWeb, IdBase))
                return;
            // Cleared before the request so a failure leaves the box empty rather than showing an
            // earlier link.
            txtLink->clear();
            QString mensajeError;
            const QString url = ObtenerUrlPublicaCatalogo(IdWeb, IdBase, IdCatalogo, mensajeError);
            if (!vb::trim(url).isEmpty()) {
                txtLink->setText(url);
                if (Ejecuta)
                    openWebLink(txtLink->text());
            } else {
                // A blank error from the service falls back to the generic NoLink text.
                linkMessage(vb::trim(mensajeError).isEmpty() ? NoLink : mensajeError);
            }
        } else {
            // Only an empty box is filled, so a link already there, typed or made earlier, is kept
            // and opened as it is.
            if (txtLink->text().isEmpty())
                txtLink->setText(legacyCatalogueLink(campoTexto(QStringLiteral("FTPSERVER")),
                                                     Cfg(QStringLiteral("FTP_CODIGOCTA")), IdCatalogo, ModoCatalogo));
            if (Ejecuta)
                openWebLink(vb::trim(txtLink->text()));
        }
    } catch (const RuntimeError& e) {
        // A RuntimeError anywhere above clears the box and shows NoLink with the error's
        // description on the next line.
        txtLink->clear();
        linkMessage(NoLink + QStringLiteral("\r\n") + e.info().description);
    }
}

// Shared by the link and QR paths; it stops at the first missing id, showing a message and
// returning false: an IdWeb blank after trimming, or an IdBase below 1.
bool FrmSubirWeb::publicLinkIds(QString& IdWeb, int32_t& IdBase) {
    IdWeb = ObtenerIdWeb();
    if (vb::trim(IdWeb).isEmpty()) {
        linkMessage(QStringLiteral("No se pudo determinar el IdWeb a partir de la ruta publica configurada en "
                                   "CATALOGOS-RutaWeb."));
        return false;
    }
    IdBase = ObtenerIdBase();
    if (IdBase < 1) {
        linkMessage(QStringLiteral("No se pudo determinar el IdBase del catalogo. Verifique la configuracion IDBASE."));
        return false;
    }
    return true;
}

void FrmSubirWeb::CmdVerCatalogo_Click() {
    GeneraLink(true);
}

// ---- copying and the QR image ---------------------------------------------------------------------

void FrmSubirWeb::CmdCopiarLink_Click() {
    // The link is generated without opening it; when generation fails the box stays empty and the
    // clipboard is left as it was.
    if (vb::trim(txtLink->text()).isEmpty())
        GeneraLink(false);
    if (!vb::trim(txtLink->text()).isEmpty())
        QGuiApplication::clipboard()->setText(txtLink->text());
}

void FrmSubirWeb::cmdCopiarURL_Click() {
    // The QR address is copied as shown, even when empty.
    QGuiApplication::clipboard()->setText(txtURLQR->text());
}

bool FrmSubirWeb::DownloadFile(const QString& sSourceUrl, const QString& sLocalFile) {
    return ::DownloadFile(sSourceUrl, sLocalFile, linkTimeouts, linkCaFile);
}

void FrmSubirWeb::cmdGenerarQR_Click() {
    // A temporary file named from the current time receives the test download.
    const QString file = qrCheckFile(Clock::instance().now().time());
    QString target;
    // With both boxes checked, the QR points at the API's catalogue address, not at the link:
    // IdWeb "abc" and IdBase 7 give the API address followed by "/abc/7/catalogo/0".
    if (chkCfgCatalogoWeb->isChecked() && chkQrPredeterminado->isChecked()) {
        QString IdWeb;
        int32_t IdBase = 0;
        if (!publicLinkIds(IdWeb, IdBase))
            return;
        target =
            vb::trim(ObtenerUrlApi() + u'/' + IdWeb + u'/' + QString::number(IdBase) + QStringLiteral("/catalogo/0"));
    } else {
        // The link is generated first only in web mode; otherwise the box's text is used as it
        // stands, and an empty target ends the click silently.
        if (chkCfgCatalogoWeb->isChecked() && vb::trim(txtLink->text()).isEmpty())
            GeneraLink(false);
        target = vb::trim(txtLink->text());
    }
    if (target.isEmpty())
        return;

    QString size;
    // The first checked size option wins; with none checked, DefaultQrSize is used.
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
    const bool ok = DownloadFile(txtURLQR->text(), file);
    // The file only proves the image can be fetched.
    QFile::remove(file);
    // On failure the image is not opened, but txtURLQR still shows the address that was tried.
    if (!ok) {
        msgBox(QStringLiteral("Error al generar el QR."), mb::Critical, Notice);
        return;
    }
    openWebLink(txtURLQR->text());
}
