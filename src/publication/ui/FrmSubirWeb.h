#pragma once

#include "core/ProcessEnd.h"
#include "platform/curl/HttpRequest.h"
#include "platform/util/Twips.h"
#include "publication/PublicationSettings.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class PictureBox;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabWidget;
class QTimer;
class ShapeBox;
struct PublicationOutcome;

/// The catalogue publication window, the program's one main window ("Publicar Catalogo"). Its load
/// carries the start-up: the application core's connection and login, the common look, the mode flags of
/// the command line, the publication's settings (PublicationSettings, read once) shown in the controls,
/// and for an unattended run the publication. Tab 0 publishes, tab 1 holds the settings. The publication
/// takes its settings as values: it reads nothing back from a control.
///
/// Controls carry the names the suite gives them (objectName), by which tests find them; the settings text
/// boxes form the array `TxtFields` ("TxtFields_<index>", no 14), each with its key in the property "Tag",
/// reached by key. A check box set in code runs its click handler when its value changes, as a click does.
///
/// Failures that escape the load or a handler are shown and logged; the window stays usable, and an
/// unattended run ends with a non-zero status (see runWindowStep).
class FrmSubirWeb : public QWidget {
    Q_OBJECT
public:
    /// What the load needs of the program's start. Tests give their own.
    struct Startup {
        /// The running program's name without folder and extension; the start-up runs only for
        /// "Tavelin" and "EM_Tavelin" (any letter case).
        QString executableName;
        /// The application core's start-up: the ERP connection, the login and the access record; it
        /// fills gParametroAdicional and ends the program itself when it fails.
        std::function<void()> VerificaConexion;
    };

    /// A window started as the running program (its own executable name, no start-up).
    explicit FrmSubirWeb(QWidget* parent = nullptr);
    explicit FrmSubirWeb(Startup startup, QWidget* parent = nullptr);
    ~FrmSubirWeb() override;

    // ---- form state ---------------------------------------------------------------------------------
    /// The catalogue number and the mode flags of the command line, as the load read them.
    const ModeFlags& modeFlags() const { return m_settings.mode; }
    /// The publication's settings as the window holds them: read at load and by each publication it starts;
    /// the stored keys again after each save.
    const PublicationSettings& publicationSettings() const { return m_settings; }
    /// The next publication sends every image again (PublicarTodo).
    bool publishAll() const { return PublicarTodo; }
    /// The load is putting the stored settings into the controls (Cargando).
    bool loading() const { return Cargando; }
    /// The picture button last under the mouse (IndiceImagenMouse).
    int hoveredPicture() const { return IndiceImagenMouse; }

    // ---- start and end ------------------------------------------------------------------------------
    /// The start-up, in its 23 steps. Called once, before the window is first shown.
    void Form_Load();
    /// Ends the program at once with the run's status (closing the window does this); it does not
    /// return in the program. A window session a person closes ends with 0: each of its publications has told
    /// the person how it ended (a close during one waits for its end box); only an unattended run's status
    /// says whether the catalogue was published.
    virtual void Form_Unload();
    /// How the run ends when the window closes: an unattended publication sets it (Published, no reason, until
    /// then). A status other than Published goes to the error log and standard error with its reason.
    void setRunOutcome(ExitStatus status, const QString& reason);
    ExitStatus runStatus() const { return m_runStatus; }
    /// Ends an unattended run after its load: with the outcome the publication set, or, when none was
    /// set, as ended without publishing, saying why (through Form_Unload).
    void endUnattendedRun();

    // ---- public procedures ----------------------------------------------------------------------------
    /// Shows the publishing controls of the current mode (web catalogue or not).
    void AplicaModoCatalogoWeb();
    /// Unlocks (and empties) or locks and masks the nine server fields.
    void enableControls(bool Habilitar);
    /// Hover effect: the box behind picture `index` takes the button-face colour, the others grey.
    void ImagenMouse(int index);
    /// A point-of-sale code no row of V_TA_TPV holds ("9999" or the next lower free one); empty when the
    /// table could not be read.
    QString codigoSucursalTPV();
    /// Shows the catalogue's public link (catalogueLink, with the fields' values) in txtLink, and opens it with
    /// Ejecuta; a link that cannot be had is shown as its reason. The legacy link is built only into an empty
    /// box. While the maker's service is waited for, the busy banner says so and its "Cancelar" ends the wait
    /// (no box then), and a call meanwhile is refused, unless what the link is made from changed (a box unticked
    /// during the wait): then the request under way is given up and the link asked for again, so the box ends
    /// with the link of the mode ticked last. During the QR image's fetch a call is refused, and one without
    /// Ejecuta is made once the fetch is over.
    virtual void GeneraLink(bool Ejecuta);
    /// Loads the picture buttons' pictures of the user's style.
    void BuscarImagen();

    // ---- derivations of the public link's identifiers ------------------------------------------------
    QString ObtenerIdWeb();
    int32_t ObtenerIdBase();
    QString ObtenerBaseUrl(const QString& url);
    QString ObtenerUrlApi();
    /// The web catalogue's IdWeb and IdBase; false, with the message shown, when either is missing.
    bool publicLinkIds(QString& IdWeb, int32_t& IdBase);
    /// The catalogue's public link from the maker's service; empty, with the reason in mensajeError,
    /// when none was obtained.
    QString ObtenerUrlPublicaCatalogo(const QString& IdWeb, int32_t idBase, int32_t idCatalogo, QString& mensajeError);
    /// The same for a shop cart page.
    QString ObtenerUrlPublicaCarrito(const QString& IdWeb, int32_t idBase, int32_t IdReferencia, QString& mensajeError);
    /// Fetches the address into the file; true when the whole reply arrived with a status below 400, else
    /// `failure` (when given) says why.
    bool DownloadFile(const QString& sSourceUrl, const QString& sLocalFile, QString* failure = nullptr);
    /// The limits of the window's own link and QR requests, and the CA certificates they trust in place of
    /// the system's (empty: the setting OrvoCoreCaFile, else the system's). Tests shorten and point them; a
    /// publication's link follows its settings.
    HttpTimeouts linkTimeouts;
    QString linkCaFile;

    // ---- handlers -----------------------------------------------------------------------------------
    /// "PUBLICAR": the publication (publishCatalogue) with the settings read again, or, started by the load,
    /// with those the load read; refused while other work runs (WorkGuard). Until its end box has been read,
    /// whatever starts work or saves a setting is unavailable (setPublishing) and a window closed meanwhile closes
    /// only then. The window shows the link the run gives back; an unattended run prints it and ends the program
    /// with its outcome.
    virtual void CmdPublicar_Click();
    /// "PUBLICAR TODO": every image counts as changed, then the publication.
    void cmdPublicarTodo_Click();
    /// "Salir": closes the window, which ends the program.
    void cmdSalir_Click();
    /// Starts the suite's catalogue editor (setting CatalogueEditorProgram) on the current catalogue.
    void cmdEditarCatalogo_Click();
    void CmdVerCatalogo_Click();
    void CmdCopiarLink_Click();
    void cmdCopiarURL_Click();
    /// "Generar QR": the QR image's address of the catalogue's link, checked by fetching the image, then opened.
    /// The fetch waits under the busy banner, whose "Cancelar" ends it at once (no box then); it holds the WorkGuard,
    /// so other work, a second fetch included, is refused meanwhile, and a link the settings ask for meanwhile
    /// comes once it is over.
    void cmdGenerarQR_Click();
    /// Whether a publication is running.
    bool publishing() const { return m_publishing; }
    void CmdGuardar_Click();
    void cmdGrabar_Click();
    void chkCfgServerOrvo_Click();
    void cmdEditar_Click();
    void chkCfgCatalogoWeb_Click();
    void chkCfgQrPredeterminado_Click();
    void chkQrPredeterminado_Click();
    void TxtFields_LostFocus(int index);
    void Image1_Click(int index);
    void Image1_MouseMove(int index);
    /// Opens the scheduled task frame, widening the window, with the task name "CATALOGO".
    void cmdCrearTarea_Click();
    /// Registers the scheduled publication of the frame's catalogue and reports the outcome.
    void CmdAceptar_Click();
    /// Publishes the catalogue's images to the maker's image server.
    void cmdPublicarImagenes_Click();
    /// Writes the image upload script into the program folder.
    void cmdGenerarScriptImagenes_Click();

    // ---- scheduled publication ----------------------------------------------------------------------
    /// The crontab program registration runs (tests give a fake).
    QString crontabProgram = QStringLiteral("crontab");
    /// The program cron starts; empty: this program's own executable.
    QString scheduledExecutable;

    // ---- the settings field array -------------------------------------------------------------------
    /// The element of TxtFields whose key is `key` (letter case ignored); nullptr when none is.
    QLineEdit* campo(const QString& key) const;
    /// The text of the element with that key (empty when none has it).
    QString campoTexto(const QString& key) const;
    /// The elements by index.
    const std::map<int, QLineEdit*>& TxtFields() const { return m_txtFields; }

    /// The window's width while the task frame is closed: 10245 twips.
    static constexpr int NormalWidth = twipsToPixels(10245);
    /// The window's width while the task frame is open: 14745 twips.
    static constexpr int TaskFrameWidth = twipsToPixels(14745);
    /// The window's designed height, status bar included.
    static constexpr int DesignHeight = 570;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // ---- controls (found by their object names from outside) ---------------------------------------
    QTabWidget* SSTab1 = nullptr;
    QStatusBar* sbStatusBar = nullptr;
    QLabel* LblGrabado = nullptr;
    QPushButton* cmdSalir = nullptr;
    PictureBox* PicMsg = nullptr;
    QPushButton* cmdEditarCatalogo = nullptr;
    QGroupBox* frmTareaProgramada = nullptr;
    QPushButton* CmdAceptar = nullptr;
    QList<QLabel*> Image1;   ///< picture buttons, by index
    QList<ShapeBox*> Shape2; ///< the boxes behind them, by index

    QLabel* lblTitulo = nullptr;
    QPushButton* CmdPublicar = nullptr;
    QPushButton* cmdPublicarTodo = nullptr;
    QCheckBox* chkIgnorarPrecio = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLineEdit* txtLink = nullptr;
    QPushButton* CmdCopiarLink = nullptr;
    QPushButton* CmdVerCatalogo = nullptr;
    QGroupBox* Frame1 = nullptr;
    QCheckBox* chkQrPredeterminado = nullptr;
    QList<QRadioButton*> optSizeQR;
    QPushButton* cmdGenerarQR = nullptr;
    QLineEdit* txtURLQR = nullptr;
    QPushButton* cmdCopiarURL = nullptr;
    QGroupBox* Frame4 = nullptr;
    QPushButton* cmdPublicarImagenes = nullptr;
    QLabel* lblCatalogoWebInfo = nullptr;

    QCheckBox* chkCfgServerOrvo = nullptr;
    QGroupBox* Frame3 = nullptr;
    QGroupBox* Frame5 = nullptr;
    QPushButton* CmdGuardar = nullptr;
    QCheckBox* chkCfgCatalogoWeb = nullptr;
    QGroupBox* FrmCatalogoWeb = nullptr;
    QGroupBox* Frame2 = nullptr;
    QCheckBox* chkCfgQrPredeterminado = nullptr;
    QPushButton* cmdEditar = nullptr;
    QPushButton* cmdGrabar = nullptr;
    QPushButton* cmdGenerarScriptImagenes = nullptr;
    QLineEdit* txtcorreo = nullptr;
    QPushButton* cmdCrearTarea = nullptr;

    // ---- state ---------------------------------------------------------------------------------------
    bool PublicarTodo = false;     ///< the next publication sends every image again
    bool Cargando = false;         ///< the load is putting the stored settings into the controls
    int16_t IndiceImagenMouse = 0; ///< the picture button last under the mouse

    void buildControls();
    void buildPublishTab(QWidget* page);
    void buildSettingsTab(QWidget* page);
    void buildTaskFrame();
    /// The window cannot be made smaller than what shows every control it holds now at its designed place (the
    /// task frame when open, and the status bar's panels).
    void updateMinimumSize();
    /// Places the window's own controls for its size (see the .cpp): as designed at the designed size.
    void placeControls();
    /// The window's own controls (outside the tabs) and their designed places.
    std::vector<std::pair<QWidget*, QRect>> m_designPlaces;
    QLineEdit* addField(QWidget* parent, int index, const QString& key, const QRect& geometry, int maxLength = 0);
    void connectHandlers();
    void connectTaskAndImageHandlers();
    /// Puts a stored value into a field whole, even past the field's typing limit.
    void setCampo(const QString& key, const QString& text);
    /// Runs a handler through runWindowStep, after a pending lost-focus save.
    void handler(const char* routine, const std::function<void()>& body);
    /// A field lost the focus: its save (TxtFields_LostFocus) waits until the event that moved the focus,
    /// a click or a key, has been handled whole, so that its work cannot take that click's place.
    void scheduleLostFocusSave(int index);
    /// Runs the lost-focus save that waits, if one does: once no mouse button is held, before any handler
    /// of the window and before the window closes.
    void runLostFocusSave();
    /// Shows the result of a save: "Grabado correctamente!." when nothing failed, else what failed.
    void showSaveResult(const QString& routine, const QStringList& failed);
    void loadSteps();
    /// Says so, and gives true, when the web-catalogue frame shows an account code or base Id that is not
    /// stored: the image buttons use the stored ones.
    bool identityShownButNotSaved();
    /// Reads the stored default-catalogue QR setting and shows the QR box of tab 0 only once it is "SI".
    void AplicaQrPredeterminado();
    /// The public web path: its field, or the stored setting when the field is blank (trimmed).
    QString publicWebPath() const;
    /// What the window's link is made from: the fields and check box as they stand, the stored values
    /// behind blank fields.
    CatalogueLinkSettings windowLinkSettings() const;
    /// Puts the publication's settings into the controls (the load).
    void showSettings();
    /// Reads the publication's settings again: all of them (a publication the person starts), or only the
    /// stored keys (after a save, which changes nothing else).
    void reloadSettings(bool keysOnly = false);
    /// Whether a check box's handler is to rebuild the link: not while the load puts the settings in. The
    /// load asks once, after the window shows; an unattended run's publication asks once, at its end.
    bool linkWantedNow() const;
    /// Shows what a publication gave back: its link, or why there is none. `earlierLink` is what the link box
    /// held before the run: it stays while the web still holds what it showed.
    void showOutcome(const PublicationOutcome& outcome, const QString& earlierLink);
    /// Makes unavailable, or available again, what a running publication must not be started, left or changed by:
    /// the publishing buttons, Salir, the link, QR and image buttons, the "Configurar" tab and the task frame.
    void setPublishing(bool on);
    /// The QR image's address, its fetch under the banner, and the box or the browser (cmdGenerarQR_Click).
    void fetchQrImage();
    QString publicLink(const QString& tipo, const QString& IdWeb, int32_t idBase, int32_t IdReferencia,
                       QString& mensajeError);

    Startup m_startup;
    PublicationSettings m_settings;
    /// The load has just read the settings for the publication it starts: the run takes them as they are.
    bool m_settingsFresh = false;
    std::map<int, QLineEdit*> m_txtFields;
    ExitStatus m_runStatus = ExitStatus::Published;
    QString m_runReason;
    bool m_outcomeSet = false;
    bool m_publishing = false;
    bool m_linkBusy = false;  ///< the window waits for the service's link (GeneraLink)
    bool m_linkAgain = false; ///< what the link is made from changed during that wait: the request is given up
    CatalogueLinkSettings m_linkAskedFor; ///< what the request under way was made from
    bool m_qrBusy = false;                ///< the window fetches the QR image (cmdGenerarQR_Click)
    bool m_linkAfterQr = false;           ///< the link was asked for during that fetch: it comes after it
    /// The load's link is asked for once the window shows.
    bool m_linkWhenShown = false;
    QTimer* m_lostFocusTimer = nullptr;
    std::optional<int> m_lostFocusField; ///< the field whose lost-focus save waits
};
