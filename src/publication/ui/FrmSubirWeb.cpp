#include "FrmSubirWeb.h"

#include "ShapeBox.h"
#include "core/ConfigStore.h"
#include "core/Globals.h"
#include "core/ui/AplicarEstilo.h"
#include "core/ui/PictureBox.h"
#include "core/ui/StatusBarPanels.h"
#include "db/DB_Dll.h"
#include "platform/korvex/ClsCampos.h"
#include "platform/prompt/Prompter.h"
#include "platform/util/ErrorLog.h"
#include "platform/util/ProgramFolder.h"
#include "platform/util/RunMode.h"
#include "platform/util/Terminate.h"
#include "platform/util/TextRules.h"
#include "platform/util/WorkGuard.h"
#include "publication/CatalogueLinkIds.h"
#include "publication/HostedServers.h"
#include "publication/MainWindowSettings.h"
#include "publication/ModeFlags.h"
#include "publication/StylePictures.h"
#include "publication/WindowSteps.h"
#include "publisher/WebStoreRow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

namespace {

const OleColor Grey = rgbColor(200, 200, 200);

/// Sets a flag for the life of the scope, and clears it again whatever way the scope is left.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~FlagScope() { m_flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
};

/// The fields the edit code unlocks.
const QStringList& identityFieldKeys() {
    static const QStringList keys{"CATALOGOS-RutaWeb", "CAT_CodigoOrvo", "IDBASE"};
    return keys;
}

/// The fields whose text stays masked whatever the server lock says: passwords.
bool isPasswordField(const QString& key) {
    return vb::equals(key, QStringLiteral("PASSWORD")) || vb::equals(key, QStringLiteral("FTPPASS"));
}

} // namespace

FrmSubirWeb::FrmSubirWeb(QWidget* parent) : FrmSubirWeb(Startup{paths::executableName(), {}}, parent) {}

FrmSubirWeb::FrmSubirWeb(Startup startup, QWidget* parent) : QWidget(parent), m_startup(std::move(startup)) {
    buildControls();
    m_lostFocusTimer = new QTimer(this);
    m_lostFocusTimer->setSingleShot(true);
    connect(m_lostFocusTimer, &QTimer::timeout, this, [this] {
        // The click that moved the focus is not over while its button is held.
        if (QGuiApplication::mouseButtons() != Qt::NoButton)
            m_lostFocusTimer->start(20);
        else
            runLostFocusSave();
    });
    connectHandlers();
}

FrmSubirWeb::~FrmSubirWeb() = default;

// ---- the settings field array ----------------------------------------------------------------------

QLineEdit* FrmSubirWeb::campo(const QString& key) const {
    std::map<int, QString> keys;
    for (const auto& [index, field] : m_txtFields)
        keys[index] = field->property("Tag").toString();
    const int index = ClsCampos::instance().IndiceControl(key, keys);
    const auto it = m_txtFields.find(index);
    return it == m_txtFields.end() ? nullptr : it->second;
}

QString FrmSubirWeb::campoTexto(const QString& key) const {
    const QLineEdit* field = campo(key);
    return field ? field->text() : QString();
}

void FrmSubirWeb::setCampo(const QString& key, const QString& text) {
    QLineEdit* field = campo(key);
    if (!field)
        throw RuntimeError(340, QStringLiteral("Control array element '") + key + QStringLiteral("' doesn't exist"));
    // The typing limit must not cut a stored value that a later save would write back.
    if (field->maxLength() < text.size())
        field->setMaxLength(int(text.size()));
    field->setText(text);
    // A stored value longer than its box shows from its start (an address from its scheme), not its end.
    field->setCursorPosition(0);
}

// ---- wiring ---------------------------------------------------------------------------------------

void FrmSubirWeb::handler(const char* routine, const std::function<void()>& body) {
    runLostFocusSave();
    runWindowStep(QLatin1String(routine), ExitStatus::EndedForReason, body);
}

void FrmSubirWeb::scheduleLostFocusSave(int index) {
    // The save lets events run (the database layer does). Run inside the press that moved the focus, it
    // let that click's release reach the button before its press did: the click was lost.
    m_lostFocusField = index;
    m_lostFocusTimer->start(0);
}

void FrmSubirWeb::runLostFocusSave() {
    // No setting is saved under a running publication: the save waits for its end (setPublishing).
    if (!m_lostFocusField || m_publishing)
        return;
    const int index = *m_lostFocusField;
    m_lostFocusField.reset();
    m_lostFocusTimer->stop();
    // Keys and clicks that follow wait for the end of the save: a click delivered inside it would start its
    // work in the middle of other work, where it is refused.
    const WorkGuard::HoldInput holdInput;
    runWindowStep(QStringLiteral("TxtFields_LostFocus"), ExitStatus::EndedForReason,
                  [this, index] { TxtFields_LostFocus(index); });
}

void FrmSubirWeb::connectHandlers() {
    connect(CmdPublicar, &QPushButton::clicked, this, [this] {
        runLostFocusSave();
        runWindowStep(QStringLiteral("CmdPublicar_Click"), ExitStatus::NotPublished, [this] { CmdPublicar_Click(); });
    });
    connect(cmdPublicarTodo, &QPushButton::clicked, this, [this] {
        runLostFocusSave();
        runWindowStep(QStringLiteral("cmdPublicarTodo_Click"), ExitStatus::NotPublished,
                      [this] { cmdPublicarTodo_Click(); });
    });
    connect(cmdSalir, &QPushButton::clicked, this, [this] { cmdSalir_Click(); });
    connect(cmdEditarCatalogo, &QPushButton::clicked, this,
            [this] { handler("cmdEditarCatalogo_Click", [this] { cmdEditarCatalogo_Click(); }); });
    connect(CmdVerCatalogo, &QPushButton::clicked, this,
            [this] { handler("CmdVerCatalogo_Click", [this] { CmdVerCatalogo_Click(); }); });
    connect(CmdCopiarLink, &QPushButton::clicked, this,
            [this] { handler("CmdCopiarLink_Click", [this] { CmdCopiarLink_Click(); }); });
    connect(cmdCopiarURL, &QPushButton::clicked, this,
            [this] { handler("cmdCopiarURL_Click", [this] { cmdCopiarURL_Click(); }); });
    connect(cmdGenerarQR, &QPushButton::clicked, this,
            [this] { handler("cmdGenerarQR_Click", [this] { cmdGenerarQR_Click(); }); });
    connectTaskAndImageHandlers();
    connect(CmdGuardar, &QPushButton::clicked, this,
            [this] { handler("CmdGuardar_Click", [this] { CmdGuardar_Click(); }); });
    connect(cmdGrabar, &QPushButton::clicked, this,
            [this] { handler("cmdGrabar_Click", [this] { cmdGrabar_Click(); }); });
    connect(cmdEditar, &QPushButton::clicked, this,
            [this] { handler("cmdEditar_Click", [this] { cmdEditar_Click(); }); });
    // A value set in code runs the handler as a click does, and only when it changes.
    connect(chkCfgServerOrvo, &QCheckBox::toggled, this,
            [this] { handler("chkCfgServerOrvo_Click", [this] { chkCfgServerOrvo_Click(); }); });
    connect(chkCfgCatalogoWeb, &QCheckBox::toggled, this,
            [this] { handler("chkCfgCatalogoWeb_Click", [this] { chkCfgCatalogoWeb_Click(); }); });
    connect(chkCfgQrPredeterminado, &QCheckBox::toggled, this,
            [this] { handler("chkCfgQrPredeterminado_Click", [this] { chkCfgQrPredeterminado_Click(); }); });
    connect(chkQrPredeterminado, &QCheckBox::toggled, this,
            [this] { handler("chkQrPredeterminado_Click", [this] { chkQrPredeterminado_Click(); }); });

    for (const auto& [index, field] : m_txtFields)
        field->installEventFilter(this);
    for (QLabel* picture : Image1)
        picture->installEventFilter(this);
    // Moving off a picture button greys its box again.
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(frmTareaProgramada),
                       static_cast<QWidget*>(SSTab1), SSTab1->widget(0), SSTab1->widget(1)}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
}

bool FrmSubirWeb::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseMove:
        for (int i = 0; i < Image1.size(); ++i) {
            if (watched == Image1[i]) {
                handler("Image1_MouseMove", [this, i] { Image1_MouseMove(i); });
                return true;
            }
        }
        if (watched == this || watched == frmTareaProgramada || watched == SSTab1 || watched == SSTab1->widget(0) ||
            watched == SSTab1->widget(1)) {
            if (IndiceImagenMouse >= 0 && IndiceImagenMouse < Shape2.size())
                Shape2[IndiceImagenMouse]->setFillColor(Grey);
        }
        break;
    case QEvent::MouseButtonRelease:
        for (int i = 0; i < Image1.size(); ++i) {
            if (watched == Image1[i] && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                handler("Image1_Click", [this, i] { Image1_Click(i); });
                return true;
            }
        }
        break;
    case QEvent::FocusOut: {
        // Switching windows or opening a menu does not leave the field.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            break;
        for (const auto& [index, field] : m_txtFields) {
            if (watched == field) {
                scheduleLostFocusSave(index);
                break;
            }
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- start and end --------------------------------------------------------------------------------

void FrmSubirWeb::Form_Load() {
    const bool loaded = runWindowStep(QStringLiteral("Form_Load"), ExitStatus::StartupFailed, [this] { loadSteps(); });
    if (loaded && modeFlags().Automatico) {
        // The publication takes the settings the load has just read and shown.
        m_settingsFresh = true;
        runWindowStep(QStringLiteral("CmdPublicar_Click"), ExitStatus::NotPublished, [this] { CmdPublicar_Click(); });
        m_settingsFresh = false;
    }
}

void FrmSubirWeb::loadSteps() {
    setWindowState(Qt::WindowNoState);
    PublicarTodo = false;

    // The command line's mode flags, read once: every later use takes them from the settings.
    ModeFlags flags;
    const QString name = m_startup.executableName;
    if (vb::equals(name, QStringLiteral("Tavelin")) || vb::equals(name, QStringLiteral("EM_Tavelin"))) {
        if (m_startup.VerificaConexion)
            m_startup.VerificaConexion();
        AplicarEstilo(this, true, -1);
        flags = readModeFlags(gParametroAdicional);
    }
    // The flags stand even when the settings below cannot be read.
    m_settings.mode = flags;
    m_settings = loadPublicationSettings(flags);
    storeDefaultImageFolder(m_settings);
    showSettings();
    removeWorkFiles();

    ActualizaBarraEstado(sbStatusBar, QStringLiteral("Publicar catalogo "));
    updateMinimumSize();
    BuscarImagen();
    resize(NormalWidth, height());
    SSTab1->setCurrentIndex(0);
    if (flags.ModoLista)
        cmdEditarCatalogo->show();
    // The link may wait on the network or end in a box: it is asked for once the window shows.
    m_linkWhenShown = flags.catalogue && !flags.Automatico;
}

void FrmSubirWeb::showSettings() {
    const PublicationSettings& s = m_settings;
    txtcorreo->setText(vb::trim(Cfg(QStringLiteral("EMAIL_DE"))));
    setCampo(QStringLiteral("FTPSERVER"), s.ftp.server);
    setCampo(QStringLiteral("FTPUSER"), s.ftp.user);
    setCampo(QStringLiteral("FTPPASS"), s.ftp.password);
    setCampo(QStringLiteral("RutaImagenes"), s.imageFolder);
    setCampo(QStringLiteral("codigoOrvo"), s.accountCode);
    setCampo(QStringLiteral("DIR_WEB_IMG"), s.remoteImageFolder);

    // The check boxes' handlers run as the stored settings go in.
    FlagScope loading(Cargando);
    chkCfgServerOrvo->setChecked(isYes(Cfg(QStringLiteral("CATALOGO_SERVER_ORVO"))));
    setCampo(QStringLiteral("CATALOGOS-NOMBRE-PUBLICO"), Cfg(QStringLiteral("CATALOGOS-NOMBRE-PUBLICO")));
    setCampo(QStringLiteral("CATALOGOS-RutaWeb"), s.publicWebPath);
    setCampo(QStringLiteral("CAT_CodigoOrvo"), s.accountCode);
    setCampo(QStringLiteral("IDBASE"), s.databaseId);
    chkCfgCatalogoWeb->setChecked(s.webCatalogue);
    chkCfgQrPredeterminado->setChecked(isYes(Cfg(QStringLiteral("CATALOGOS-QR-USAR-PRED"))));
    chkQrPredeterminado->setChecked(chkCfgQrPredeterminado->isChecked());
    AplicaQrPredeterminado();
    FrmCatalogoWeb->setVisible(chkCfgCatalogoWeb->isChecked());
    AplicaModoCatalogoWeb();
    setCampo(QStringLiteral("GOUR_ClasePr"), Cfg(QStringLiteral("GOUR_ClasePr")));

    if (s.webStore) {
        setCampo(QStringLiteral("SERVER"), s.webStore->Server);
        setCampo(QStringLiteral("USUARIO"), s.webStore->Usuario);
        setCampo(QStringLiteral("PASSWORD"), s.webStore->Password);
        setCampo(QStringLiteral("DBNAME"), s.webStore->Dbname);
        setCampo(QStringLiteral("PUERTO"), s.webStore->Puerto);
    }

    if (s.mode.catalogue) {
        lblTitulo->setText(QStringLiteral("Publicar Catalogo Nro ") + s.mode.catalogueText());
        lblTitulo->repaint();
    }
}

void FrmSubirWeb::reloadSettings(bool keysOnly) {
    if (keysOnly)
        readStoredSettings(m_settings);
    else
        m_settings = loadPublicationSettings(m_settings.mode);
}

bool FrmSubirWeb::linkWantedNow() const {
    // The boxes the load ticks would each ask the service again, before the window shows, each failure with
    // a box of its own.
    return !Cargando;
}

void FrmSubirWeb::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_linkWhenShown)
        return;
    m_linkWhenShown = false;
    QTimer::singleShot(0, this, [this] { handler("GeneraLink", [this] { GeneraLink(false); }); });
}

void FrmSubirWeb::closeEvent(QCloseEvent* event) {
    event->accept();
    // What the person left in a field is stored before the program ends.
    runLostFocusSave();
    Form_Unload();
}

void FrmSubirWeb::updateMinimumSize() {
    if (m_designPlaces.empty()) {
        for (QWidget* w : std::initializer_list<QWidget*>{SSTab1, PicMsg, LblGrabado, cmdEditarCatalogo, cmdSalir,
                                                          frmTareaProgramada})
            m_designPlaces.emplace_back(w, w->geometry());
    }
    QRect used;
    for (const auto& [w, place] : m_designPlaces)
        if (!w->isHidden())
            used |= place;
    // The margins as designed: the tab's on the right, two pixels between the last line and the status bar.
    const int right = used.right() + 1 + SSTab1->x();
    const int barTop = used.bottom() + 1 + 2;
    setMinimumSize(std::max(right, sbStatusBar->minimumSizeHint().width()), barTop + sbStatusBar->height());
    placeControls();
}

void FrmSubirWeb::placeControls() {
    // Room beyond the designed size goes to the tabs and to the width of the progress bar and its caption; the
    // bottom row keeps to the bottom edge and its buttons, like the task frame, to the right edge. The
    // controls inside the tabs keep their designed places and sizes.
    const int designWidth = frmTareaProgramada->isHidden() ? NormalWidth : TaskFrameWidth;
    const int wider = std::max(0, width() - designWidth);
    const int taller = std::max(0, height() - DesignHeight);
    for (const auto& [w, place] : m_designPlaces) {
        if (w == SSTab1)
            w->setGeometry(place.adjusted(0, 0, wider, taller));
        else if (w == PicMsg || w == LblGrabado)
            w->setGeometry(place.translated(0, taller).adjusted(0, 0, wider, 0));
        else if (w == frmTareaProgramada)
            w->setGeometry(place.translated(wider, 0));
        else
            w->setGeometry(place.translated(wider, taller));
    }
}

void FrmSubirWeb::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The status bar keeps to the bottom edge, across the whole window.
    const int barHeight = sbStatusBar->height();
    sbStatusBar->setGeometry(0, height() - barHeight, width(), barHeight);
    placeControls();
}

void FrmSubirWeb::Form_Unload() {
    if (m_runStatus == ExitStatus::Published && m_runReason.isEmpty())
        terminateProcess(static_cast<int>(ExitStatus::Published));
    endProcess(m_runStatus, QStringLiteral("Form_Unload"), m_runReason);
}

void FrmSubirWeb::setRunOutcome(ExitStatus status, const QString& reason) {
    m_runStatus = status;
    m_runReason = reason;
    m_outcomeSet = true;
}

void FrmSubirWeb::endUnattendedRun() {
    if (!m_outcomeSet)
        setRunOutcome(ExitStatus::EndedForReason,
                      modeFlags().Automatico
                          ? QStringLiteral("La ejecucion desatendida termino sin publicar el catalogo.")
                          : QStringLiteral("La ejecucion desatendida no indico |AUTOMATICO en "
                                           "@ParametroAdicional: no se publico nada."));
    Form_Unload();
}

// ---- settings tab ---------------------------------------------------------------------------------

void FrmSubirWeb::showSaveResult(const QString& routine, const QStringList& failed) {
    if (failed.isEmpty()) {
        LblGrabado->setText(QStringLiteral("Grabado correctamente!."));
        return;
    }
    const QString what = QStringLiteral("No se pudo grabar: ") + failed.join(QStringLiteral(", ")) + u'.';
    LblGrabado->setText(what);
    logWindowFailure(routine, what);
    const QString detail = errorlog::detailInLog();
    msgBox(detail.isEmpty() ? what : what + QStringLiteral("\r\n") + detail, mb::Exclamation,
           QStringLiteral("Atencion"));
}

void FrmSubirWeb::CmdGuardar_Click() {
    SiteSettings s;
    s.ftpServer = campoTexto(QStringLiteral("FTPSERVER"));
    s.ftpUser = campoTexto(QStringLiteral("FTPUSER"));
    s.ftpPassword = campoTexto(QStringLiteral("FTPPASS"));
    s.imageFolder = campoTexto(QStringLiteral("RutaImagenes"));
    s.remoteFolder = campoTexto(QStringLiteral("DIR_WEB_IMG"));
    s.accountCode = campoTexto(QStringLiteral("codigoOrvo"));
    s.hostedServers = chkCfgServerOrvo->isChecked();
    s.ordersMail = txtcorreo->text();
    QStringList failed = saveSiteSettings(s);

    const WebStoreLogin login{campoTexto(QStringLiteral("SERVER")), campoTexto(QStringLiteral("DBNAME")),
                              campoTexto(QStringLiteral("USUARIO")), campoTexto(QStringLiteral("PASSWORD")),
                              campoTexto(QStringLiteral("PUERTO"))};
    if (addWebStoreRowWhenMissing(login) == WebStoreSave::Failed)
        failed << QStringLiteral("V_TA_TPV");
    // What the window holds is what was stored, read back.
    reloadSettings(true);
    showSaveResult(QStringLiteral("CmdGuardar_Click"), failed);
}

void FrmSubirWeb::cmdGrabar_Click() {
    WebCatalogueSettings s;
    s.publicName = campoTexto(QStringLiteral("CATALOGOS-NOMBRE-PUBLICO"));
    s.publicPath = campoTexto(QStringLiteral("CATALOGOS-RutaWeb"));
    s.webCatalogue = chkCfgCatalogoWeb->isChecked();
    s.defaultQr = chkCfgQrPredeterminado->isChecked();
    s.accountCode = campoTexto(QStringLiteral("CAT_CodigoOrvo"));
    s.databaseId = campoTexto(QStringLiteral("IDBASE"));
    const QStringList failed = saveWebCatalogueSettings(s);
    reloadSettings(true);
    txtLink->clear();
    GeneraLink(false);
    showSaveResult(QStringLiteral("cmdGrabar_Click"), failed);
    AplicaQrPredeterminado();
}

void FrmSubirWeb::chkCfgServerOrvo_Click() {
    if (!Cargando && chkCfgServerOrvo->isChecked()) {
        QStringList missing;
        const auto values = hostedServerValues(missing);
        if (!missing.isEmpty()) {
            // Without the hosted servers' data there is nothing to put in: the box goes back as it was.
            const QSignalBlocker block(chkCfgServerOrvo);
            chkCfgServerOrvo->setChecked(false);
            msgBox(QStringLiteral("Faltan los datos de los servidores Korvex en la configuracion del programa "
                                  "(EM_Tavelin.conf): ") +
                       missing.join(QStringLiteral(", ")) + u'.',
                   mb::Exclamation, QStringLiteral("Atencion"));
            return;
        }
        for (const auto& [key, value] : values)
            setCampo(key, value);
        CmdGuardar_Click();
    }
    enableControls(!chkCfgServerOrvo->isChecked());
}

void FrmSubirWeb::enableControls(bool Habilitar) {
    for (const QString& key : serverFieldKeys()) {
        QLineEdit* field = campo(key);
        field->setEnabled(Habilitar);
        if (Habilitar) {
            // Passwords stay masked: what the user types for his own servers is not shown either.
            field->setEchoMode(isPasswordField(key) ? QLineEdit::Password : QLineEdit::Normal);
            field->clear();
        } else {
            field->setEchoMode(QLineEdit::Password);
        }
    }
}

void FrmSubirWeb::cmdEditar_Click() {
    const QString unlockCaption = QStringLiteral("Habilitar edicion");
    bool unlocked = false;
    if (!vb::equals(cmdEditar->text(), unlockCaption)) {
        cmdEditar->setText(unlockCaption);
    } else {
        const std::optional<QString> typed = Prompter::instance().secretInputBox(
            QStringLiteral("Ingrese la clave para habilitar la edicion:"), unlockCaption);
        if (typed && isEditCode(*typed)) {
            unlocked = true;
            cmdEditar->setText(QStringLiteral("Bloquear edicion"));
        }
    }
    for (const QString& key : identityFieldKeys())
        campo(key)->setEnabled(unlocked);
}

void FrmSubirWeb::chkCfgCatalogoWeb_Click() {
    bool told = false; // a box already named what the link lacks
    if (chkCfgCatalogoWeb->isChecked()) {
        FrmCatalogoWeb->show();
        // A field that holds only blanks (a key that is not stored) counts as empty. What cannot be derived
        // stays empty, and the box names what is missing: "0" and "//0/" are no Id and no path.
        const int32_t idBase = ObtenerIdBase();
        if (vb::trim(campoTexto(QStringLiteral("IDBASE"))).isEmpty() && idBase >= 1)
            setCampo(QStringLiteral("IDBASE"), QString::number(idBase));
        if (vb::trim(campoTexto(QStringLiteral("CATALOGOS-RutaWeb"))).isEmpty()) {
            const QString service = ObtenerUrlApi();
            QStringList missing;
            if (service.isEmpty())
                missing << QStringLiteral("la direccion del servicio OrvoCore (ORVOCORE_URL de la base de "
                                          "estadisticas, u OrvoCoreUrl en EM_Tavelin.conf)");
            if (idBase < 1)
                missing << QStringLiteral("el Id Base (ORVOCORE_IDBASE)");
            if (missing.isEmpty())
                setCampo(QStringLiteral("CATALOGOS-RutaWeb"),
                         service + u'/' + ObtenerIdWeb() + u'/' + QString::number(idBase) + u'/');
            else if (!Cargando) {
                msgBox(QStringLiteral("No se pudo completar la ruta de la web: falta ") +
                           missing.join(QStringLiteral(" y ")) + u'.',
                       mb::Exclamation, QStringLiteral("Aviso"));
                told = true;
            }
        }
    } else {
        FrmCatalogoWeb->hide();
    }
    AplicaModoCatalogoWeb();
    txtLink->clear();
    // Without the web's path there is no link to ask for: its failure would be a second box for the same cause.
    if (linkWantedNow() && !told)
        GeneraLink(false);
}

void FrmSubirWeb::AplicaModoCatalogoWeb() {
    const bool web = chkCfgCatalogoWeb->isChecked();
    Frame4->setVisible(web);
    for (QWidget* w : std::initializer_list<QWidget*>{Label6, Label7, CmdPublicar, cmdPublicarTodo, chkIgnorarPrecio})
        w->setVisible(!web);
}

void FrmSubirWeb::AplicaQrPredeterminado() {
    if (!isYes(Cfg(QStringLiteral("CATALOGOS-QR-USAR-PRED")))) {
        chkQrPredeterminado->setChecked(false);
        chkQrPredeterminado->hide();
    } else {
        chkQrPredeterminado->setChecked(chkCfgQrPredeterminado->isChecked());
        chkQrPredeterminado->show();
    }
}

void FrmSubirWeb::chkCfgQrPredeterminado_Click() {
    AplicaQrPredeterminado();
    if (linkWantedNow())
        GeneraLink(false);
}

void FrmSubirWeb::chkQrPredeterminado_Click() {
    if (linkWantedNow())
        GeneraLink(false);
}

QString FrmSubirWeb::codigoSucursalTPV() {
    return ::codigoSucursalTPV().value_or(QString());
}

void FrmSubirWeb::TxtFields_LostFocus(int) {
    GrabaCfg(QStringLiteral("GOUR_ClasePr"), Variant(campoTexto(QStringLiteral("GOUR_ClasePr"))), QString(), false,
             DefaultConfigGroup, true, false);
}

// ---- the public link's identifiers ----------------------------------------------------------------

namespace {

/// The field's text trimmed, or when it is blank the stored value's.
QString fieldOrSetting(const QString& fieldText, const QString& stored) {
    const QString text = vb::trim(fieldText);
    return text.isEmpty() ? vb::trim(stored) : text;
}

} // namespace

QString FrmSubirWeb::publicWebPath() const {
    return fieldOrSetting(campoTexto(QStringLiteral("CATALOGOS-RutaWeb")), m_settings.publicWebPath);
}

CatalogueLinkSettings FrmSubirWeb::windowLinkSettings() const {
    // What the person sees: the fields and the web-catalogue box as they stand, the stored values behind
    // blank fields.
    CatalogueLinkSettings s = m_settings.linkSettings();
    s.webCatalogue = chkCfgCatalogoWeb->isChecked();
    s.publicWebPath = publicWebPath();
    s.databaseId = fieldOrSetting(campoTexto(QStringLiteral("IDBASE")), m_settings.databaseId);
    s.webDatabaseName = campoTexto(QStringLiteral("Dbname"));
    s.site = campoTexto(QStringLiteral("FTPSERVER"));
    s.timeouts = linkTimeouts;
    s.caFile = linkCaFile;
    return s;
}

QString FrmSubirWeb::ObtenerIdWeb() {
    return ::ObtenerIdWeb(publicWebPath());
}

int32_t FrmSubirWeb::ObtenerIdBase() {
    return ::ObtenerIdBase(publicWebPath(), windowLinkSettings().databaseId);
}

QString FrmSubirWeb::ObtenerBaseUrl(const QString& url) {
    return ::ObtenerBaseUrl(url);
}

QString FrmSubirWeb::ObtenerUrlApi() {
    return ::ObtenerBaseUrl(linkServiceAddress(publicWebPath()));
}

// ---- picture buttons ------------------------------------------------------------------------------

void FrmSubirWeb::BuscarImagen() {
    // A missing INI section or picture leaves the design look.
    double style = 0;
    try {
        style = pictureStyleNumber();
    } catch (const RuntimeError&) {
    }
    const QString letter = styleLetter(style);
    for (QLabel* picture : Image1) {
        QPixmap loaded;
        if (loaded.load(stylePicturePath(picture->property("Tag").toString(), letter)))
            picture->setPixmap(loaded);
    }
    for (ShapeBox* box : Shape2) {
        box->setShape(ShapeBox::RoundedRectangle);
        box->setFillColor(Grey);
        box->setBorderColor(Grey);
        box->setBorderWidth(3);
    }
}

void FrmSubirWeb::ImagenMouse(int index) {
    for (int i = 0; i < Shape2.size(); ++i)
        Shape2[i]->setFillColor(i == index ? ButtonFaceColor : Grey);
}

void FrmSubirWeb::Image1_MouseMove(int index) {
    ImagenMouse(index);
    IndiceImagenMouse = static_cast<int16_t>(index);
}

void FrmSubirWeb::Image1_Click(int index) {
    if (index < 0 || index >= Image1.size())
        return;
    if (vb::equals(Image1[index]->property("Tag").toString(), QStringLiteral("Cerrar"))) {
        frmTareaProgramada->hide();
        updateMinimumSize();
        resize(NormalWidth, height());
    }
}
