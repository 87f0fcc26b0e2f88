#pragma once

#include "core/ProcessEnd.h"
#include "platform/curl/HttpRequest.h"
#include "platform/util/Twips.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>

class PictureBox;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabWidget;
class ShapeBox;

/// The catalogue publication window, the program's one main window ("Publicar Catalogo"). Its load
/// carries the start-up: the application core's connection and login, the common look, the mode flags of
/// the command line, the stored settings into the controls and into the publisher's shared texts, the web
/// shop's row, and for an unattended run the publication. Tab 0 publishes, tab 1 holds the settings.
///
/// Controls carry the names the suite gives them (objectName); the settings text boxes form the array
/// `TxtFields` ("TxtFields_<index>", no 14), each with its key in the property "Tag", reached by key.
/// A check box set in code runs its click handler when its value changes, as a click does.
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
    QString catalogo; ///< the current catalogue number as text; empty when none was given
    QString Server;   ///< web shop MySQL server, database, user and password of the current publication
    QString Dbname;
    QString User;
    QString Pass;
    bool ModoCatalogo = false;
    bool Automatico = false; ///< an unattended run
    bool EsDesdeCatalogo = false;
    bool ModoLista = false;
    bool PublicarTodo = false;     ///< the next publication sends every image again
    bool Cargando = false;         ///< the load is putting the stored settings into the controls
    int16_t IndiceImagenMouse = 0; ///< the picture button last under the mouse

    // ---- start and end ------------------------------------------------------------------------------
    /// The start-up, in its 23 steps. Called once, before the window is first shown.
    void Form_Load();
    /// Ends the program at once with the run's status (closing the window does this); it does not
    /// return in the program.
    virtual void Form_Unload();
    /// How the run ends when the window closes: the publication sets it (Published, no reason, until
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
    /// Builds the catalogue's public link into txtLink, and opens it with Ejecuta.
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
    /// Fetches the address into the file; true when the whole reply arrived with a status below 400.
    bool DownloadFile(const QString& sSourceUrl, const QString& sLocalFile);
    /// The limits of the link and QR requests, and the CA certificates they trust in place of the
    /// system's (empty: the system's). Tests shorten and point them.
    HttpTimeouts linkTimeouts;
    QString linkCaFile;

    // ---- handlers -----------------------------------------------------------------------------------
    /// "PUBLICAR": the publication. PUBLICAR, PUBLICAR TODO and Salir are disabled while it runs; an
    /// unattended run ends the program with its outcome.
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

    // ---- controls -----------------------------------------------------------------------------------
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

    /// The window's width while the task frame is closed.
    static constexpr int NormalWidth = twipsToPixels(10245);
    /// The window's width while the task frame is open.
    static constexpr int TaskFrameWidth = twipsToPixels(14745);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();
    void buildPublishTab(QWidget* page);
    void buildSettingsTab(QWidget* page);
    void buildTaskFrame();
    QLineEdit* addField(QWidget* parent, int index, const QString& key, const QRect& geometry, int maxLength = 0);
    void connectHandlers();
    void connectTaskAndImageHandlers();
    /// Puts a stored value into a field whole, even past the field's typing limit.
    void setCampo(const QString& key, const QString& text);
    /// Runs a handler through runWindowStep.
    void handler(const char* routine, const std::function<void()>& body);
    /// Shows the result of a save: "Grabado correctamente!." when nothing failed, else what failed.
    void showSaveResult(const QString& routine, const QStringList& failed);
    void loadSteps();
    /// Reads the stored default-catalogue QR setting and shows the QR box of tab 0 only once it is "SI".
    void AplicaQrPredeterminado();
    /// The public web path: its field, or the stored key when the field is blank (trimmed).
    QString publicWebPath() const;
    /// The service's address as configured (the public web path, else ORVOCORE_URL of the statistics
    /// database, else the setting OrvoCoreUrl), and in `setting` the name of the one it came from.
    QString serviceAddress(QString* setting) const;
    /// Whether a check box's handler is to rebuild the link: not while the load of an unattended run
    /// puts the settings in (its publication asks for the link once, at its end).
    bool linkWantedNow() const;
    /// Enables or disables the buttons a running publication must not be started or left by.
    void setPublishing(bool on);
    QString publicLink(const QString& tipo, const QString& IdWeb, int32_t idBase, int32_t IdReferencia,
                       QString& mensajeError);

    Startup m_startup;
    std::map<int, QLineEdit*> m_txtFields;
    ExitStatus m_runStatus = ExitStatus::Published;
    QString m_runReason;
    bool m_outcomeSet = false;
    bool m_publishing = false;
    bool m_linkBusy = false;
};
