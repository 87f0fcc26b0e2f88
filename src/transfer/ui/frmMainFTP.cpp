/*
 * A window for working a remote FTP folder by hand: connection fields, mode options, a listing and
 * file buttons, all driven through one cFTP the form creates in Form_Load. Each handler holds a
 * BusyScope that disables the controls while the client runs, because transfers let Qt's events
 * run; a close asked for meanwhile is put off and replayed when the outermost scope ends.
 * ActualizaListaFTP lists the current folder with "*.*" and rebuilds the tree from the client's
 * Directory(), with a ".." row first. Server, user and the encoded password are kept in QSettings
 * between runs. Transfer progress reaches the bar through the observer callback. frmMainFTPWindow
 * creates the form on demand, and installFtpWindow registers it with FtpWindow's seam.
 */
#include "frmMainFTP.h"

#include "ImageList.h"

#include "platform/korvex/ClsHerramientas.h"
#include "platform/prompt/Prompter.h"
#include "platform/util/Clock.h"
#include "platform/util/RuntimeError.h"
#include "platform/util/TextRules.h"
#include "platform/util/Twips.h"
#include "platform/util/Variant.h"
#include "transfer/cFTP.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <climits>

namespace {

// The row always shown first in the listing: double-clicking it sends ".." to SetFTPDirectory, and
// the file handlers skip it.
const QString ParentFolder = QStringLiteral("..");
// 1-based indices into ImageList1, matching the order build adds the icons: the folder icon first,
// the file icon second.
constexpr int FolderImage = 1;
constexpr int FileImage = 2;

// An INI file in the user's scope, named by SettingsApplication; loadSettings and saveSettings
// both work inside the group SettingsSection.
QSettings connectionSettings() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QString::fromLatin1(frmMainFTP::SettingsApplication));
}

/// Nine cells of three characters, one per attribute, " - " where it is not set.
QString attributeText(const cDirItem& item) {
    // The cells keep this order. For example, an archive file that is also read-only reads " A  -
    // -  -  -  -  R  -  - ", which is 27 characters.
    const std::pair<bool, const char*> cells[] = {
        {item.Archive, " A "},  {item.Compressed, " C "}, {item.Directory, " D "},
        {item.Hidden, " H "},   {item.Normal, " N "},     {item.Offline, " O "},
        {item.ReadOnly, " R "}, {item.System, " S "},     {item.Temporary, " T "},
    };
    QString text;
    for (const auto& [set, cell] : cells)
        text += set ? QString::fromLatin1(cell) : QStringLiteral(" - ");
    return text;
}

/// Seconds with two decimals and the user's separators ("###,##0.00").
QString elapsedText(const QElapsedTimer& timer) {
    // Milliseconds are divided by 1000 and formatted by the default locale: 1234 ms shows as
    // "1.23" under an English locale and "1,23" where the comma is the decimal separator.
    return QLocale().toString(static_cast<double>(timer.elapsed()) / 1000.0, 'f', 2);
}

// Used for the login password and for both proxy boxes.
QLineEdit* maskedBox(QWidget* parent, const char* name) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEchoMode(QLineEdit::Password);
    box->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // "*"
    return box;
}

} // namespace

/// Disables the window's controls while a server operation runs; nested scopes share one.
class frmMainFTP::BusyScope {
public:
    // Only the first scope of a nest disables the controls; inner scopes only raise the count.
    explicit BusyScope(frmMainFTP& form) : m_form(form) {
        if (m_form.m_busy++ == 0)
            m_form.setControlsEnabled(false);
    }
    // Only the outermost scope re-enables the controls and replays a close that closeEvent put
    // off. The close is queued so that it runs from the event loop after the handlers on the stack
    // have returned. With WA_DeleteOnClose, a close inside this destructor could delete the form
    // while callers still use it.
    ~BusyScope() {
        if (--m_form.m_busy > 0)
            return;
        m_form.setControlsEnabled(true);
        if (m_form.m_closePending)
            QMetaObject::invokeMethod(&m_form, &QWidget::close, Qt::QueuedConnection);
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    frmMainFTP& m_form;
};

// build must run first: Form_Load checks the option buttons and fills the boxes that build
// creates.
frmMainFTP::frmMainFTP(QWidget* parent) : QWidget(parent) {
    build();
    Form_Load();
}

// Form_Unload sets m_unloaded, so a form that was closed is not unloaded twice; a form destroyed
// without a close still closes its connection here.
frmMainFTP::~frmMainFTP() {
    if (!m_unloaded)
        Form_Unload();
}

void frmMainFTP::build() {
    setObjectName(QStringLiteral("frmMainFTP"));

    auto* conexion = new QGroupBox(QStringLiteral("Propiedades de Conexion"), this);
    txtServer = new QLineEdit(conexion);
    txtServer->setObjectName(QStringLiteral("txtServer"));
    txtUser = new QLineEdit(conexion);
    txtUser->setObjectName(QStringLiteral("txtUser"));
    txtPassword = maskedBox(conexion, "txtPassword");
    TxtProxy = maskedBox(conexion, "TxtProxy");
    TxtProxyPass = maskedBox(conexion, "TxtProxyPass");

    auto* boxes = new QGridLayout;
    const std::pair<const char*, QLineEdit*> labelled[] = {
        {"Server:", txtServer}, {"Usuario:", txtUser},       {"Password:", txtPassword},
        {"Proxy:", TxtProxy},   {"Password:", TxtProxyPass},
    };
    // Indices 0 to 2 go to rows 0 to 2 in columns 0 and 1; indices 3 and 4 go to rows 0 and 1 in
    // columns 2 and 3. For example, the proxy password (i = 4) has its label at row 1, column 2.
    for (int i = 0; i < 5; ++i) {
        auto* label = new QLabel(QString::fromLatin1(labelled[i].first), conexion);
        label->setBuddy(labelled[i].second);
        // Server, user and password on the left; the proxy pair on the right.
        const int row = i < 3 ? i : i - 3;
        const int column = i < 3 ? 0 : 2;
        boxes->addWidget(label, row, column);
        boxes->addWidget(labelled[i].second, row, column + 1);
    }
    // The server-side boxes grow twice as fast as the proxy boxes.
    boxes->setColumnStretch(1, 2);
    boxes->setColumnStretch(3, 1);

    auto* modo = new QGroupBox(QStringLiteral("Modo de conexion"), conexion);
    optPassive = new QRadioButton(QStringLiteral("Conexion Pasiva"), modo);
    optPassive->setObjectName(QStringLiteral("optPassive"));
    optActive = new QRadioButton(QStringLiteral("Conexion Activa"), modo);
    optActive->setObjectName(QStringLiteral("optActive"));
    auto* modoLayout = new QVBoxLayout(modo);
    modoLayout->addWidget(optPassive);
    modoLayout->addWidget(optActive);

    auto* transferencia = new QGroupBox(QStringLiteral("Modo de Transferecia de archivos"), conexion);
    optBin = new QRadioButton(QStringLiteral("Transferencia de archivos binarios"), transferencia);
    optBin->setObjectName(QStringLiteral("optBin"));
    optAscii = new QRadioButton(QStringLiteral("Transferencia de archivos ASCII"), transferencia);
    optAscii->setObjectName(QStringLiteral("optAscii"));
    auto* transferenciaLayout = new QVBoxLayout(transferencia);
    transferenciaLayout->addWidget(optBin);
    transferenciaLayout->addWidget(optAscii);

    cmdConnect = new QPushButton(QStringLiteral("&Conectar"), conexion);
    cmdConnect->setObjectName(QStringLiteral("cmdConnect"));
    cmdDisconnect = new QPushButton(QStringLiteral("&Desconectar"), conexion);
    cmdDisconnect->setObjectName(QStringLiteral("cmdDisconnect"));
    auto* connectButtons = new QVBoxLayout;
    connectButtons->addWidget(cmdConnect);
    connectButtons->addWidget(cmdDisconnect);
    connectButtons->addStretch();

    auto* options = new QHBoxLayout;
    options->addWidget(modo);
    options->addWidget(transferencia);
    options->addStretch();
    options->addLayout(connectButtons);

    auto* conexionLayout = new QVBoxLayout(conexion);
    conexionLayout->addLayout(boxes);
    conexionLayout->addLayout(options);

    TxtDir = new QLineEdit(this);
    TxtDir->setObjectName(QStringLiteral("TxtDir"));
    // The box's key presses pass through eventFilter, which is how Enter changes folder.
    TxtDir->installEventFilter(this);

    ImageList1 = new ImageList(this);
    ImageList1->setObjectName(QStringLiteral("ImageList1"));
    // The order of these two adds fixes FolderImage at 1 and FileImage at 2.
    ImageList1->add(style()->standardIcon(QStyle::SP_DirIcon));
    ImageList1->add(style()->standardIcon(QStyle::SP_FileIcon));

    lv = new QTreeWidget(this);
    lv->setObjectName(QStringLiteral("lv"));
    lv->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Last Accessed"),
                         QStringLiteral("Attributes")});
    lv->setRootIsDecorated(false);
    lv->setUniformRowHeights(true);
    lv->setSelectionMode(QAbstractItemView::SingleSelection);
    lv->setIconSize(QSize(16, 16));
    // Column widths in twips, converted to pixels for the header.
    const int widths[] = {5292, 2646, 3528, 2646};
    for (int i = 0; i < 4; ++i)
        lv->header()->resizeSection(i, twipsToPixels(widths[i]));

    pb = new QProgressBar(this);
    pb->setObjectName(QStringLiteral("pb"));
    pb->setTextVisible(false);
    // The bar is hidden until an upload or download shows it.
    pb->setVisible(false);

    auto button = [this](const char* caption, const char* name) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    cmdUpload = button("Subir Archivo al Server", "cmdUpload");
    cmdDownload = button("Bajar Archivo del Servidor", "cmdDownload");
    cmdRefresh = button("Refrescar Lista", "cmdRefresh");
    cmdDelete = button("Eliminar Item", "cmdDelete");
    cmdRename = button("Renombrar Archivo", "cmdRename");
    cmdCreateDir = button("Crear un Directorio", "cmdCreateDir");
    auto* fileButtons = new QHBoxLayout;
    for (QPushButton* b : {cmdUpload, cmdDownload, cmdRefresh, cmdDelete, cmdRename, cmdCreateDir})
        fileButtons->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(conexion);
    layout->addWidget(TxtDir);
    layout->addWidget(lv, 1);
    layout->addWidget(pb);
    layout->addLayout(fileButtons);

    QWidget* order[] = {txtServer,   txtUser,    txtPassword, TxtProxy,      TxtProxyPass, optPassive, optActive,
                        optBin,      optAscii,   cmdConnect,  cmdDisconnect, TxtDir,       lv,         cmdUpload,
                        cmdDownload, cmdRefresh, cmdDelete,   cmdRename,     cmdCreateDir};
    // Each pair of neighbours forms one link in the tab chain, so the 19 widgets make 18 links.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    resize(1000, 640);

    connect(cmdConnect, &QPushButton::clicked, this, [this] { cmdConnect_Click(); });
    connect(cmdDisconnect, &QPushButton::clicked, this, [this] { cmdDisconnect_Click(); });
    connect(cmdRefresh, &QPushButton::clicked, this, [this] { cmdRefresh_Click(); });
    connect(cmdUpload, &QPushButton::clicked, this, [this] { cmdUpload_Click(); });
    connect(cmdDownload, &QPushButton::clicked, this, [this] { cmdDownload_Click(); });
    connect(cmdRename, &QPushButton::clicked, this, [this] { cmdRename_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdCreateDir, &QPushButton::clicked, this, [this] { cmdCreateDir_Click(); });
    // A double-click that arrives while an operation runs is dropped instead of starting a second
    // one, which the client would refuse.
    connect(lv, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (!busy())
            lv_DblClick();
    });
    // toggled fires both for the button turning on and for its partner turning off; acting only on
    // true sends one change per choice. It also fires when Form_Load checks the defaults.
    connect(optActive, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            optActive_Click();
    });
    connect(optPassive, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            optPassive_Click();
    });
    connect(optAscii, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            optAscii_Click();
    });
    connect(optBin, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            optBin_Click();
    });
}

void frmMainFTP::Form_Load() {
    // The client must exist before the options are checked, because setChecked emits toggled and
    // the handlers call mFTP.
    mFTP = std::make_unique<cFTP>();
    mFTP->setObserver(this);
    loadSettings();
    // The options show the modes in force.
    optPassive->setChecked(true);
    optBin->setChecked(true);
    mFTP->SetModePassive();
    mFTP->SetTransferBinary();
    setWindowTitle(QStringLiteral("No Conectado."));
}

// Set first, so that the destructor does not unload a second time after a close.
void frmMainFTP::Form_Unload() {
    m_unloaded = true;
    if (mFTP)
        mFTP->CloseConnection();
}

// False also before a client exists.
bool frmMainFTP::connected() const {
    return mFTP && mFTP->isConnected();
}

void frmMainFTP::closeEvent(QCloseEvent* event) {
    // A transfer in progress lets events run: the client must outlive it.
    if (busy()) {
        // BusyScope's destructor reads this flag and closes the window once the last operation
        // ends.
        m_closePending = true;
        event->ignore();
        return;
    }
    m_closePending = false;
    Form_Unload();
    event->accept();
}

bool frmMainFTP::eventFilter(QObject* watched, QEvent* event) {
    // Return and Enter both become 13, the code TxtDir_KeyPress acts on. Returning true consumes
    // the key. Other keys that carry text only report their first character and still reach the
    // box.
    if (watched == TxtDir && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            TxtDir_KeyPress(13);
            return true;
        }
        if (!key->text().isEmpty())
            TxtDir_KeyPress(key->text().at(0).unicode());
    }
    return QWidget::eventFilter(watched, event);
}

void frmMainFTP::loadSettings() {
    QSettings settings = connectionSettings();
    settings.beginGroup(QString::fromLatin1(SettingsSection));
    txtServer->setText(settings.value(QStringLiteral("Server")).toString());
    txtUser->setText(settings.value(QStringLiteral("User")).toString());
    // Stored encrypted; a value that does not decrypt (changed, or from another key) loads empty.
    QString password;
    // A RuntimeError from the key leaves the box empty instead of escaping from the constructor
    // through Form_Load.
    try {
        password = ClsHerramientas::instance()
                       .decodeStored(settings.value(QStringLiteral("Password")).toString())
                       .value_or(QString());
    } catch (const RuntimeError&) {
        password.clear();
    }
    txtPassword->setText(password);
}

// Called only after a successful connection, so a failed login never overwrites the stored values.
void frmMainFTP::saveSettings() {
    QSettings settings = connectionSettings();
    settings.beginGroup(QString::fromLatin1(SettingsSection));
    settings.setValue(QStringLiteral("Server"), txtServer->text());
    settings.setValue(QStringLiteral("User"), txtUser->text());
    try {
        settings.setValue(QStringLiteral("Password"), ClsHerramientas::instance().Codificar(txtPassword->text()));
    } catch (const RuntimeError&) {
        // The user has been told the key cannot be used; the password is not kept in the clear instead.
        settings.remove(QStringLiteral("Password"));
    }
}

// Only these ten widgets are disabled. The connection boxes and the option buttons stay enabled
// during an operation.
void frmMainFTP::setControlsEnabled(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{cmdConnect, cmdDisconnect, cmdUpload, cmdDownload, cmdRefresh,
                                                      cmdDelete, cmdRename, cmdCreateDir, lv, TxtDir})
        w->setEnabled(on);
}

// The list allows a single selection, so the front item is the only one. Its name comes from
// column 0 and may be "..".
std::optional<QString> frmMainFTP::selectedName() const {
    const QList<QTreeWidgetItem*> selected = lv->selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    return selected.front()->text(0);
}

// Looks the name up in the client's last listing; a name that is not listed, such as "..", counts
// as not a folder.
bool frmMainFTP::isListedFolder(const QString& name) {
    const cDirItem* item = mFTP->Directory().find(name);
    return item && item->Directory;
}

void frmMainFTP::cmdConnect_Click() {
    BusyScope busyScope(*this);
    // An empty port text means the default port (21, or EM_TAVELIN_FTP_PORT). On failure the
    // message is generic, and the reason stays in GetLastErrorMessage.
    if (!mFTP->OpenConnection(txtServer->text(), txtUser->text(), txtPassword->text(), QString())) {
        msgBox(QStringLiteral("No se pudo conectar"), mb::Critical, QStringLiteral("Aviso al Operador"));
        return;
    }
    // Every session starts at the root, which ActualizaListaFTP then lists.
    mFTP->SetFTPDirectory(QStringLiteral("/"));
    setWindowTitle(QStringLiteral("Conectado a ") + txtServer->text() + QStringLiteral(" como ") + txtUser->text() +
                   QStringLiteral(" a la hora: ") + Variant(Clock::instance().now()).toString());
    ActualizaListaFTP();
    saveSettings();
}

void frmMainFTP::cmdDisconnect_Click() {
    BusyScope busyScope(*this);
    // The title and the list are reset, but TxtDir keeps the last folder shown.
    mFTP->CloseConnection();
    lv->clear();
    setWindowTitle(QStringLiteral("No Conectado"));
}

void frmMainFTP::cmdRefresh_Click() {
    BusyScope busyScope(*this);
    ActualizaListaFTP();
}

void frmMainFTP::ActualizaListaFTP() {
    // Called from handlers that already hold a scope; the count makes this inner scope a no-op.
    BusyScope busyScope(*this);
    TxtDir->setText(vb::trim(mFTP->GetFTPDirectory()));
    // The result is ignored. On failure or no match, Directory() holds what was read, so the tree
    // may show only "..".
    mFTP->GetDirectoryListing(QStringLiteral("*.*"));
    lv->clear();
    // The ".." row is added even at the root.
    auto* parent = new QTreeWidgetItem(lv, QStringList{ParentFolder});
    parent->setIcon(0, ImageList1->image(FolderImage));
    for (const cDirItem& entry : mFTP->Directory()) {
        auto* item = new QTreeWidgetItem(lv, QStringList{entry.Filename});
        // Folder rows leave the date and attribute columns empty.
        if (entry.Directory) {
            item->setIcon(0, ImageList1->image(FolderImage));
            item->setText(1, QStringLiteral("< DIRECTORIO >"));
        } else {
            item->setIcon(0, ImageList1->image(FileImage));
            item->setText(1, QString::number(entry.FileSize));
            item->setText(2, Variant(entry.LastWriteTime).toString());
            item->setText(3, attributeText(entry));
        }
    }
}

void frmMainFTP::lv_DblClick() {
    BusyScope busyScope(*this);
    if (const std::optional<QString> name = selectedName()) {
        if (*name == ParentFolder) {
            // ".." is sent as a relative name and resolved against the current folder.
            mFTP->SetFTPDirectory(ParentFolder);
        } else {
            // Both looks go to the listing the user clicked in, before any change of folder.
            const bool folder = isListedFolder(*name);
            if (folder)
                mFTP->SetFTPDirectory(*name);
            else
                cmdDownload_Click();
        }
    }
    // The list is refreshed even when nothing was selected or the change of folder failed.
    ActualizaListaFTP();
}

void frmMainFTP::TxtDir_KeyPress(int KeyAscii) {
    // Only Enter (13) acts; every other character is left for the box to take.
    if (KeyAscii != 13)
        return;
    BusyScope busyScope(*this);
    // The list is refreshed only when the folder was entered. On failure the box keeps the typed
    // text and the old listing stays.
    if (mFTP->SetFTPDirectory(TxtDir->text()))
        ActualizaListaFTP();
}

void frmMainFTP::cmdUpload_Click() {
    // The file is chosen before the controls are disabled. A cancelled dialog gives an empty path,
    // so remote is empty and nothing is sent, although the bar still flashes and the list
    // refreshes.
    const QString local = Prompter::instance().openFile(QString(), QString()).value_or(QString());
    // Only the local file's name is used, trimmed, and it goes to the current remote folder.
    const QString remote = vb::trim(QFileInfo(local).fileName());
    BusyScope busyScope(*this);
    pb->setVisible(true);
    // A monotonic clock: the elapsed time never goes negative (across midnight, or when the clock is set).
    QElapsedTimer started;
    started.start();
    if (!remote.isEmpty()) {
        if (!mFTP->FTPUploadFile(local, remote))
            msgBox(mFTP->GetLastErrorMessage());
        else
            msgBox(QStringLiteral("Subida de archivos completa en ") + elapsedText(started) +
                   QStringLiteral(" segundos."));
    }
    pb->setVisible(false);
    ActualizaListaFTP();
}

void frmMainFTP::cmdDownload_Click() {
    const std::optional<QString> name = selectedName();
    // Only listed files are downloaded: an empty selection, ".." and listed folders return without
    // a dialog.
    if (!name || *name == ParentFolder || isListedFolder(*name))
        return;
    // The dialog opens where a file dialog does, the current folder, and proposes the remote file's own
    // name there (never a path a listed name could carry).
    const QString proposed = QDir::current().filePath(QFileInfo(*name).fileName());
    const QString local = vb::trim(Prompter::instance().saveFile(QString(), QString(), proposed).value_or(QString()));
    BusyScope busyScope(*this);
    pb->setVisible(true);
    QElapsedTimer started;
    started.start();
    // A cancelled or blank save dialog sends nothing.
    if (!local.isEmpty()) {
        // The listed name is relative, so it is fetched from the current remote folder.
        if (!mFTP->FTPDownloadFile(local, *name))
            msgBox(mFTP->GetLastErrorMessage());
        else
            msgBox(QStringLiteral("Bajada completada en ") + elapsedText(started) + QStringLiteral(" Segundos."));
    }
    pb->setVisible(false);
    ActualizaListaFTP();
}

void frmMainFTP::cmdRename_Click() {
    const std::optional<QString> name = selectedName();
    if (!name || *name == ParentFolder || isListedFolder(*name))
        return;
    const QString newName =
        vb::trim(Prompter::instance()
                     .inputBox(QStringLiteral("Por favor ingrese un nuevo nombre para este archivo:"), QString())
                     .value_or(QString()));
    if (newName.isEmpty())
        return;
    BusyScope busyScope(*this);
    // Both names are relative to the current folder. On failure the list is left unrefreshed.
    if (mFTP->RenameFTPFile(*name, newName)) {
        msgBox(QStringLiteral("Se ha renombrado al archivo correctamente"));
        ActualizaListaFTP();
    } else {
        msgBox(mFTP->GetLastErrorMessage());
    }
}

void frmMainFTP::cmdDelete_Click() {
    const std::optional<QString> name = selectedName();
    if (!name || *name == ParentFolder)
        return;
    // Anything but Yes cancels before the controls are disabled.
    if (msgBox(QStringLiteral("Esta usted seguro que desea eliminar ") + *name + u'?', mb::Question | mb::YesNo,
               QStringLiteral("Delete?")) != mb::Yes)
        return;
    BusyScope busyScope(*this);
    // Whether to remove a folder or delete a file is decided from the last listing. Either failure
    // falls through to the shared error message.
    if (isListedFolder(*name)) {
        if (mFTP->RemoveFTPDirectory(*name)) {
            msgBox(QStringLiteral("El directorio ") + *name + QStringLiteral(" fue eliminado correctamente"),
                   mb::Information);
            ActualizaListaFTP();
            return;
        }
    } else if (mFTP->DeleteFTPFile(*name)) {
        msgBox(QStringLiteral("El Archivo ") + *name + QStringLiteral(" fue eliminado correctamente."),
               mb::Information);
        ActualizaListaFTP();
        return;
    }
    msgBox(mFTP->GetLastErrorMessage());
}

void frmMainFTP::cmdCreateDir_Click() {
    const QString name =
        vb::trim(Prompter::instance()
                     .inputBox(QStringLiteral("Por Favor ingrese el nombre para el directorio:"), QString())
                     .value_or(QString()));
    if (name.isEmpty())
        return;
    BusyScope busyScope(*this);
    // A relative name is created inside the current folder. The list is refreshed only on success.
    if (mFTP->CreateFTPDirectory(name)) {
        msgBox(QStringLiteral("El Directorio ") + name + QStringLiteral(" fue creado correctamente"), mb::Information);
        ActualizaListaFTP();
    } else {
        msgBox(mFTP->GetLastErrorMessage());
    }
}

void frmMainFTP::optActive_Click() {
    // Active or passive takes effect from the next OpenConnection, not on the open connection.
    mFTP->SetModeActive();
}

void frmMainFTP::optPassive_Click() {
    mFTP->SetModePassive();
}

void frmMainFTP::optAscii_Click() {
    mFTP->SetTransferASCII();
}

void frmMainFTP::optBin_Click() {
    mFTP->SetTransferBinary();
}

void frmMainFTP::FileTransferProgress(int64_t lCurrentBytes, int64_t lTotalBytes) {
    // The observer entry point only forwards to the handler.
    mFTP_FileTransferProgress(lCurrentBytes, lTotalBytes);
}

void frmMainFTP::mFTP_FileTransferProgress(int64_t lCurrentBytes, int64_t lTotalBytes) {
    // A total of zero or less (an empty file) fills the bar: range 0 to 1 at value 1.
    if (lTotalBytes <= 0) {
        // An empty file: nothing to measure; the bar shows the transfer whole.
        pb->setRange(0, 1);
        pb->setValue(1);
        return;
    }
    // The bar counts in int: files past 2 GB are drawn in larger units.
    const int64_t unit = lTotalBytes / INT_MAX + 1;
    pb->setMaximum(static_cast<int>(lTotalBytes / unit));
    pb->setMinimum(0);
    if (lCurrentBytes < lTotalBytes)
        pb->setValue(static_cast<int>(lCurrentBytes / unit));
}

frmMainFTPWindow::~frmMainFTPWindow() {
    // Deletes the form this wrapper created, if it still holds one.
    delete m_form.data();
}

void frmMainFTPWindow::showWindow() {
    // The form is created on first show. With WA_DeleteOnClose, a close destroys it together with
    // its client, and the next show builds a fresh one that reloads the settings.
    if (!m_form) {
        m_form = new frmMainFTP;
        m_form->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_form->show();
    m_form->raise();
}

void frmMainFTPWindow::closeWindow() {
    // Goes through closeEvent, so a close during an operation is put off until the operation ends.
    if (m_form)
        m_form->close();
}

void installFtpWindow() {
    // Registers the factory through which FtpWindow's seam creates this window's wrapper on
    // demand.
    FtpWindow::seam().setFactory([] { return std::make_unique<frmMainFTPWindow>(); });
}
