/*
 * Builds and runs the connection and login dialog. buildControls creates the widgets, lays them
 * out and sets the tab order, and it routes key, focus and label clicks through eventFilter;
 * Form_Load then centres the dialog, fills lstBases from the saved-connections file and sets the
 * cue texts and styling. DatosBase reads that file into the Sel* fields, which AsignarDatosBase,
 * bcAceptar_Click and CmdRegistrar_Click share. Accepting and cancelling only set Aceptar and hide
 * the dialog. frmAccesoDialog keeps one form, copies Values into it before exec and copies them
 * back only when Aceptar is true.
 */
#include "frmAcceso.h"

#include "AplicarEstilo.h"
#include "core/DesktopShortcut.h"
#include "core/Dll_Display.h"
#include "core/FileUtilities.h"
#include "core/ProgramLauncher.h"
#include "core/TratamientoErrores.h"
#include "db/ConnectionRegistration.h"
#include "db/SavedConnections.h"
#include "db/SessionVariables.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/prompt/Prompter.h"
#include "platform/util/ProgramSettings.h"
#include "platform/util/RuntimeError.h"
#include "platform/util/TextRules.h"

#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

QLabel* label(const QString& name, const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

// Each box gets the object name that cueText matches on, and a fixed white base with black text.
QLineEdit* textBox(const QString& name, const QString& toolTip, QWidget* parent) {
    auto* t = new QLineEdit(parent);
    t->setObjectName(name);
    t->setToolTip(toolTip);
    QPalette p = t->palette();
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::black);
    t->setPalette(p);
    return t;
}

QPushButton* button(const QString& name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Enter moves through the boxes: no button takes it as "accept".
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

// Only key presses count; the main Return key and the keypad Enter are treated alike.
bool isEnter(const QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Tab and Shift+Tab (its Shift too) take the focus out of the list: they choose nothing in it.
bool movesFocusOnly(const QEvent* event) {
    // Callers check first that the event is a KeyPress, so the cast to QKeyEvent holds.
    const auto* key = static_cast<const QKeyEvent*>(event);
    switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Shift:
        return true;
    default:
        return false;
    }
}

QString makerAddress() {
    // A missing or blank setting gives an empty label, which then gets no link cursor and opens
    // nothing.
    return vb::trim(ProgramSettings::instance().value(QString::fromLatin1(frmAcceso::MakerAddressKey)));
}

} // namespace

frmAcceso::frmAcceso(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAcceso"));
    setWindowTitle(QStringLiteral("Control de Acceso"));
    setModal(true);
    buildControls();
}

void frmAcceso::buildControls() {
    Label1_2 = label(QStringLiteral("Label1_2"), QStringLiteral("Control de Acceso"), this);
    QFont titleFont = Label1_2->font();
    titleFont.setPointSize(titleFont.pointSize() + 6);
    titleFont.setBold(true);
    Label1_2->setFont(titleFont);
    Label1_0 = label(QStringLiteral("Label1_0"), QStringLiteral("AUTENTICACION"), this);
    QFont headingFont = Label1_0->font();
    headingFont.setBold(true);
    Label1_0->setFont(headingFont);
    Label1_1 = label(QStringLiteral("Label1_1"), QStringLiteral("Conexiones registradas"), this);
    Label1_1->setFont(headingFont);

    framAcceso = new QGroupBox(this);
    framAcceso->setObjectName(QStringLiteral("framAcceso"));
    Label2 = label(QStringLiteral("Label2"), QStringLiteral("Usuario"), framAcceso);
    TxtUserId = textBox(QStringLiteral("TxtUserId"), QStringLiteral("Ingrese el nombre de usuario"), framAcceso);
    // The single blank is cleared by MensajeInicial, which treats blank-only text as empty, so the
    // cue shows.
    TxtUserId->setText(QStringLiteral(" "));
    Label3 = label(QStringLiteral("Label3"), QStringLiteral("Contraseña"), framAcceso);
    TxtUserPassword = textBox(QStringLiteral("TxtUserPassword"), QStringLiteral("Ingrese la contraseña"), framAcceso);
    TxtUserPassword->setEchoMode(QLineEdit::Password);
    Label4 = label(QStringLiteral("Label4"), QStringLiteral("Base de datos"), framAcceso);
    TxtDbName =
        textBox(QStringLiteral("TxtDbName"), QStringLiteral("ingrese el nombre de la base de datos"), framAcceso);
    Label5 = label(QStringLiteral("Label5"), QStringLiteral("Servidor"), framAcceso);
    TxtServidor = textBox(QStringLiteral("TxtServidor"), QStringLiteral("ingrese el nombre del servidor e instancia"),
                          framAcceso);
    Label6 = label(QStringLiteral("Label6"), QStringLiteral("Plataforma"), framAcceso);
    CboPlataformaDB = new QComboBox(framAcceso);
    CboPlataformaDB->setObjectName(QStringLiteral("CboPlataformaDB"));
    CboPlataformaDB->addItems({QStringLiteral("SQL Server"), QStringLiteral("ORACLE")});
    // 1433 is the port shown at start; CmdRegistrar_Click falls back to the same value when no
    // port number is read.
    TxtPuerto = new QLineEdit(QStringLiteral("1433"), framAcceso);
    TxtPuerto->setObjectName(QStringLiteral("TxtPuerto"));
    TxtPuerto->setToolTip(QStringLiteral("Ingrese el Puerto "));
    TxtPuerto->setMaximumWidth(70);

    auto* rows = new QGridLayout(framAcceso);
    rows->addWidget(Label2, 0, 0);
    rows->addWidget(TxtUserId, 0, 1, 1, 2);
    rows->addWidget(Label3, 1, 0);
    rows->addWidget(TxtUserPassword, 1, 1, 1, 2);
    rows->addWidget(Label4, 2, 0);
    rows->addWidget(TxtDbName, 2, 1, 1, 2);
    rows->addWidget(Label5, 3, 0);
    rows->addWidget(TxtServidor, 3, 1, 1, 2);
    rows->addWidget(Label6, 4, 0);
    rows->addWidget(CboPlataformaDB, 4, 1);
    rows->addWidget(TxtPuerto, 4, 2);
    rows->setColumnStretch(1, 1);

    bcAceptar = button(QStringLiteral("bcAceptar"), QStringLiteral("Conectar"), this);
    bcCancelar = button(QStringLiteral("bcCancelar"), QStringLiteral("Cancelar"), this);
    bcCancelar->setProperty("Cancel", true);

    lstBases = new QListWidget(this);
    lstBases->setObjectName(QStringLiteral("lstBases"));
    lstBases->setFont(QFont(QStringLiteral("Segoe UI")));
    CmdRegistrar = button(QStringLiteral("CmdRegistrar"), QStringLiteral("Registrar"), this);
    CmdLineaComando = button(QStringLiteral("CmdLineaComando"), QStringLiteral("Crear Acceso Directo"), this);

    Line1 = new QFrame(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);
    Label7 = label(QStringLiteral("Label7"), QStringLiteral("Korvex"), this);
    Label7->setFont(QFont(QStringLiteral("Tahoma")));
    Label8 = label(QStringLiteral("Label8"), makerAddress(), this);
    Label8->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Only an address is a link: without one the place is blank and offers nothing to click.
    if (!Label8->text().isEmpty())
        Label8->setCursor(Qt::PointingHandCursor);

    auto* loginButtons = new QHBoxLayout;
    loginButtons->addStretch();
    loginButtons->addWidget(bcAceptar);
    loginButtons->addWidget(bcCancelar);
    auto* left = new QVBoxLayout;
    left->addWidget(Label1_2);
    left->addWidget(Label1_0);
    left->addWidget(framAcceso);
    left->addLayout(loginButtons);
    left->addStretch();

    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(CmdRegistrar);
    listButtons->addWidget(CmdLineaComando);
    auto* right = new QVBoxLayout;
    right->addWidget(Label1_1);
    right->addWidget(lstBases, 1);
    right->addLayout(listButtons);

    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 3);
    columns->addSpacing(12);
    columns->addLayout(right, 2);
    auto* brand = new QHBoxLayout;
    brand->addWidget(Label7);
    brand->addStretch();
    brand->addWidget(Label8);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addWidget(Line1);
    layout->addLayout(brand);
    resize(660, 360);

    // Tab order: the login rows, the platform, accept and cancel, then the list and its buttons.
    QWidget* order[] = {TxtUserId,  TxtUserPassword, TxtDbName,    TxtServidor, CboPlataformaDB, bcAceptar,
                        bcCancelar, lstBases,        CmdRegistrar, TxtPuerto,   CmdLineaComando};
    // Each setTabOrder call puts order[i] right after order[i-1], so the chain starts at index 1;
    // TxtPuerto comes after CmdRegistrar, not beside the platform.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // The boxes are filtered for Enter navigation and for TxtUserId's focus-in cue. The buttons
    // are filtered so Enter presses them, the list for keyboard selection, and Label8 for clicks,
    // because QLabel has no clicked signal.
    for (QLineEdit* box : {TxtUserId, TxtUserPassword, TxtDbName, TxtServidor})
        box->installEventFilter(this);
    for (QPushButton* b : {bcAceptar, bcCancelar, CmdRegistrar, CmdLineaComando})
        b->installEventFilter(this);
    lstBases->installEventFilter(this);
    Label8->installEventFilter(this);

    // TxtUserId is left out here; its cue is refreshed on load and whenever it takes the focus.
    for (QLineEdit* box : {TxtUserPassword, TxtDbName, TxtServidor})
        connect(box, &QLineEdit::textChanged, this, [this, box] { MensajeInicial(box); });
    // A local database folder has neither a platform to choose nor a port: the row is not shown for it.
    connect(TxtServidor, &QLineEdit::textChanged, this, [this](const QString& server) {
        // This runs on every server change, including the setText calls made when a list entry is
        // applied.
        const bool serverRow = !SavedConnections::isLocalFolder(server);
        for (QWidget* w : std::initializer_list<QWidget*>{Label6, CboPlataformaDB, TxtPuerto})
            w->setVisible(serverRow);
    });
    connect(bcAceptar, &QPushButton::clicked, this, &frmAcceso::bcAceptar_Click);
    connect(bcCancelar, &QPushButton::clicked, this, &frmAcceso::bcCancelar_Click);
    connect(CmdRegistrar, &QPushButton::clicked, this, &frmAcceso::CmdRegistrar_Click);
    connect(CmdLineaComando, &QPushButton::clicked, this, &frmAcceso::CmdLineaComando_Click);
    // The row is -1 while the list is cleared during a refill; the guard skips applying anything
    // then.
    connect(lstBases, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            AsignarDatosBase();
    });
    // A click applies the entry again even when it is already current, which restores boxes the
    // operator edited since.
    connect(lstBases, &QListWidget::itemClicked, this, [this] { AsignarDatosBase(); });
    // A double click applies the entry and connects in a single step.
    connect(lstBases, &QListWidget::itemDoubleClicked, this, [this] {
        AsignarDatosBase();
        bcAceptar_Click();
    });
}

void frmAcceso::Form_Load() {
    if (QScreen* screen = QApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        // The dialog is centred on the primary screen at its current size. For example, 660×360 on
        // a 1920×1080 screen moves it to (630, 360).
        move((s.width() - width()) / 2, (s.height() - height()) / 2);
    }
    // Filling the list selects row 0, which writes the boxes, so the cues are set afterwards.
    llenarlist();
    for (QLineEdit* box : {TxtUserId, TxtUserPassword, TxtDbName, TxtServidor})
        MensajeInicial(box);
    AplicarEstilo(this, true, -1);
    // The password shows "*" for each character, also under the styling's own style sheet.
    TxtUserPassword->setStyleSheet(TxtUserPassword->styleSheet() +
                                   QStringLiteral("QLineEdit{lineedit-password-character:42;}"));
    // Each cue reads whole, from its first letter, in the program's font.
    for (QLineEdit* box : {TxtUserId, TxtDbName, TxtServidor}) {
        const QMargins m = box->textMargins();
        // The minimum width is the cue's advance in the box's font, plus its text margins and
        // CueSpace. It is measured after AplicarEstilo so that the styled font counts.
        box->setMinimumWidth(box->fontMetrics().horizontalAdvance(cueText(box)) + m.left() + m.right() + CueSpace);
    }
}

QString frmAcceso::cueText(const QLineEdit* box) {
    const QString name = box->objectName();
    if (name == QStringLiteral("TxtUserId"))
        return QStringLiteral("Ingrese el usuario");
    if (name == QStringLiteral("TxtDbName"))
        return QStringLiteral("ingrese el nombre de la base de datos");
    if (name == QStringLiteral("TxtServidor"))
        return QStringLiteral("ingrese el nombre del servidor e instancia");
    return QString();
}

void frmAcceso::MensajeInicial(QLineEdit* ObjTxt) {
    // Emptying the box changes it again: that change is not handled a second time.
    if (m_inMensajeInicial)
        return;
    // clear() emits textChanged, which calls this method again for the same box; the flag stops
    // that second pass.
    m_inMensajeInicial = true;
    // The cue is shown in an empty box, never part of its text: what the operator types (or clicks into) starts
    // an empty box, and nobody gets the cue back as a user, database or server.
    const QString cue = cueText(ObjTxt);
    ObjTxt->setPlaceholderText(cue);
    // " " becomes empty, and text equal to the cue is cleared; " ana " stays as typed.
    if (!ObjTxt->text().isEmpty() && (vb::trim(ObjTxt->text()).isEmpty() || ObjTxt->text() == cue))
        ObjTxt->clear();
    m_inMensajeInicial = false;
}

void frmAcceso::RegistrarBases() {
    // A connection is registered here only while the file is missing, so only the first accepted
    // connection is saved this way.
    RutaBases = SavedConnections::path();
    if (!ExisteArchivo(RutaBases))
        CmdRegistrar_Click();
}

void frmAcceso::llenarlist() {
    RutaBases = SavedConnections::path();
    // A missing file gives an empty list without any error.
    if (!ExisteArchivo(RutaBases)) {
        lstBases->clear();
        return;
    }
    // TratamientoErrores' answer decides: Retry reads the file again, Ignore keeps the entries
    // added before the failure and selects the first, and any other answer returns without
    // selecting.
    for (;;) {
        try {
            lstBases->clear();
            for (const SavedConnection& c : SavedConnections::read(RutaBases)) {
                // Entries whose key is blank are not listed.
                if (!vb::trim(c.clave).isEmpty())
                    lstBases->addItem(c.clave);
            }
            break;
        } catch (const RuntimeError& e) {
            const int answer = TratamientoErrores(e.info(), Variant(), Variant(QStringLiteral("FormLoad")));
            if (answer == mb::Retry)
                continue;
            if (answer != mb::Ignore)
                return;
            break;
        }
    }
    if (lstBases->count() > 0)
        lstBases->setCurrentRow(0);
}

void frmAcceso::DatosBase(const QString& Nombre) {
    // RutaBases is the path that llenarlist or RegistrarBases stored; when the file is missing,
    // the Sel* fields keep their earlier values.
    if (!ExisteArchivo(RutaBases))
        return;
    try {
        // The Sel* fields are overwritten only when the key is found; callers clear SelServidor
        // beforehand and read an empty one as "not found".
        if (const std::optional<SavedConnection> c =
                SavedConnections::find(SavedConnections::read(RutaBases), Nombre)) {
            SelServidor = c->servidor;
            SelDbName = c->dbName;
            SelUsuario = c->usuario;
        }
    } catch (const RuntimeError& e) {
        // A read error is reported, and the Sel* fields stay as they were.
        TratamientoErrores(e.info(), Variant(), Variant(QStringLiteral("DatosBase")));
    }
}

void frmAcceso::AsignarDatosBase() {
    // No entry (an empty list) has nothing to apply: the boxes keep what the operator typed.
    const QListWidgetItem* item = lstBases->currentItem();
    if (!item)
        return;
    DatosBase(vb::trim(item->text()));
    // When portSeparator finds a separator, SelPuerto takes the text after it and SelServidor
    // keeps only the server part.
    const qsizetype colon = SavedConnections::portSeparator(SelServidor);
    if (colon >= 0) {
        SelPuerto = SelServidor.mid(colon + 1);
        SelServidor = SavedConnections::serverPart(SelServidor);
    }
    TxtServidor->setText(SelServidor);
    // The user and password are emptied on every apply, so SelUsuario is not shown in the box.
    TxtUserId->setText(QString());
    TxtUserPassword->setText(QString());
    TxtDbName->setText(SelDbName);
    TxtPuerto->setText(SelPuerto);
}

void frmAcceso::bcAceptar_Click() {
    // The key is built from the typed database and server, the same way CmdRegistrar_Click builds
    // it.
    const QString key = SavedConnections::key(TxtDbName->text(), TxtServidor->text());
    SelServidor.clear();
    DatosBase(key);
    // The session globals take the typed user and password before RegistrarBases can change the
    // boxes.
    gUsuarioSistema = TxtUserId->text();
    gClaveSistema = TxtUserPassword->text();
    // When the key is not saved, the typed values become the selection.
    if (SelServidor.isEmpty()) {
        SelServidor = TxtServidor->text();
        SelDbName = TxtDbName->text();
        SelUsuario = TxtUserId->text();
    }
    Aceptar = true;
    // Registering refills the list and applies its first entry; the caller still gets the boxes as
    // the operator left them.
    QLineEdit* const boxes[] = {TxtServidor, TxtDbName, TxtUserId, TxtUserPassword};
    QStringList typed;
    for (QLineEdit* box : boxes)
        typed << box->text();
    // RegistrarBases can call CmdRegistrar_Click, which trims the boxes, and llenarlist, which
    // applies row 0; the loop below puts back the values as they were typed.
    RegistrarBases();
    for (int i = 0; i < typed.size(); ++i)
        boxes[i]->setText(typed[i]);
    // Hiding a modal QDialog ends its exec() in showModal; the outcome is read from Aceptar, not
    // from exec's return value.
    hide();
}

void frmAcceso::bcCancelar_Click() {
    Aceptar = false;
    hide();
}

// Escape and the window's close button go through reject, so they set Aceptar to false and only
// hide the form.
void frmAcceso::reject() {
    bcCancelar_Click();
}

void frmAcceso::CmdRegistrar_Click() {
    const QString key = SavedConnections::key(TxtDbName->text(), TxtServidor->text());
    SelServidor.clear();
    DatosBase(key);
    // A connection whose key is already saved is not registered twice.
    if (!vb::trim(SelServidor).isEmpty()) {
        msgBox(QStringLiteral("La conexion que intenta registrar ya existe "), mb::Information,
               QStringLiteral("Atencion"));
        return;
    }
    Currency port;
    try {
        // If ValorNumerico throws, port keeps its default-constructed value.
        port = ClsHerramientas::instance().ValorNumerico(TxtPuerto->text());
    } catch (const RuntimeError&) {
        // A number too large for any port is no port: the default one stands.
    }
    // A port equal to a default Currency gives "1433"; "1500" is stored as "1500".
    SelPuerto = port == Currency() ? QStringLiteral("1433") : port.toString();
    // The boxes are trimmed in place, so the values saved and the values shown agree.
    for (QLineEdit* box : {TxtServidor, TxtUserId, TxtUserPassword, TxtDbName})
        box->setText(vb::trim(box->text()));
    const QString servidor = TxtServidor->text();
    const QString dbName = TxtDbName->text();
    if (!SavedConnections::canSave(servidor) || !SavedConnections::canSave(dbName)) {
        msgBox(QStringLiteral("La conexion no se puede registrar: el servidor y la base de datos no pueden llevar "
                              "comillas dobles."),
               mb::Information, QStringLiteral("Atencion"));
        return;
    }
    // The list is refilled only after a successful registration, and the refill selects row 0.
    if (registrarConexion(key, servidor, dbName, TxtUserId->text(), TxtUserPassword->text()))
        llenarlist();
}

void frmAcceso::CmdLineaComando_Click() {
    ::CmdLineaComando(TxtServidor->text(), TxtDbName->text(), TxtUserId->text());
}

void frmAcceso::Label8_Click() {
    // The address the label shows is the one it opens; a blank label opens nothing.
    const QString address = vb::trim(Label8->text());
    if (!address.isEmpty())
        EjecutaComando(address, true);
}

bool frmAcceso::eventFilter(QObject* watched, QEvent* event) {
    // Focusing TxtUserId clears its initial blank, so the cue appears.
    if (watched == TxtUserId && event->type() == QEvent::FocusIn)
        MensajeInicial(TxtUserId);
    if (isEnter(event)) {
        // Enter walks the login rows down to "Conectar", and presses a button that has the focus.
        QWidget* next = watched == TxtUserId         ? static_cast<QWidget*>(TxtUserPassword)
                        : watched == TxtUserPassword ? static_cast<QWidget*>(TxtDbName)
                        : watched == TxtDbName       ? static_cast<QWidget*>(TxtServidor)
                        : watched == TxtServidor     ? static_cast<QWidget*>(bcAceptar)
                                                     : nullptr;
        if (next) {
            next->setFocus(Qt::TabFocusReason);
            return true;
        }
        // Any other widget receiving Enter is pressed if it is a button; the event is consumed so
        // the dialog does not also handle it.
        if (auto* b = qobject_cast<QPushButton*>(watched)) {
            b->click();
            return true;
        }
    }
    // The filter runs before the list handles the key, so an arrow key first applies the entry
    // that is current; currentRowChanged then applies the new one.
    if (watched == lstBases && event->type() == QEvent::KeyPress && !movesFocusOnly(event))
        AsignarDatosBase();
    if (watched == Label8 && event->type() == QEvent::MouseButtonRelease)
        Label8_Click();
    return QDialog::eventFilter(watched, event);
}

// ---- the form as the program's connection dialog -------------------------------------------------

frmAccesoDialog::frmAccesoDialog() = default;

frmAccesoDialog::~frmAccesoDialog() {
    // The form has no parent, so this object deletes it.
    delete m_form;
}

frmAcceso* frmAccesoDialog::form() {
    // The form is created and loaded once, on first use; later calls return the same form.
    if (!m_form) {
        m_form = new frmAcceso;
        m_form->Form_Load();
    }
    return m_form;
}

bool frmAccesoDialog::showModal(Values& values) {
    frmAcceso* f = form();
    f->TxtDbName->setText(values.TxtDbName);
    f->TxtServidor->setText(values.TxtServidor);
    f->TxtUserId->setText(values.TxtUserId);
    f->TxtUserPassword->setText(values.TxtUserPassword);
    // Any positive value selects ORACLE (index 1); zero or a negative value selects SQL Server.
    f->CboPlataformaDB->setCurrentIndex(values.CboPlataformaDB > 0 ? 1 : 0);
    // Every showing starts on the user box, which then shows its cue text when empty.
    f->TxtUserId->setFocus();
    {
        // The start-up's banner does not stay behind the dialog while the person types.
        const Dll_Display::Aside bannerAside(gDisplay());
        // The scope closes right after exec, so the banner is set aside only while the dialog
        // runs.
        f->exec();
    }
    // A cancel leaves the caller's values untouched.
    if (f->Aceptar) {
        values.TxtDbName = f->TxtDbName->text();
        values.TxtServidor = f->TxtServidor->text();
        values.TxtUserId = f->TxtUserId->text();
        values.TxtUserPassword = f->TxtUserPassword->text();
        values.CboPlataformaDB = f->CboPlataformaDB->currentIndex();
    }
    return f->Aceptar;
}

void frmAccesoDialog::hide() {
    if (m_form)
        m_form->hide();
}

void frmAccesoDialog::unload() {
    // Resetting the pointer lets form() build and load a fresh form next time.
    delete m_form;
    m_form = nullptr;
}

void installAccessDialog() {
    // make_unique passes the instance by unique_ptr, so the seam holds its ownership.
    AccessDialog::seam().install(std::make_unique<frmAccesoDialog>());
}
