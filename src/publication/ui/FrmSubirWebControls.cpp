// The controls of the publication window, as the form designer would hold them: names, captions,
// containers, design states and places (in pixels of the designed client area).
#include "FrmSubirWeb.h"

#include "FittingLabel.h"
#include "ShapeBox.h"
#include "core/ui/PictureBox.h"
#include "core/ui/StatusBarPanels.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>

namespace {

// Each control is created as a child of `parent`, so Qt deletes it along with its parent and no
// one else frees it. The object name set here is how tests and handlers find the control from
// outside. The geometry is in pixels of the designed client area.
template <class W> W* make(QWidget* parent, const QString& name, const QRect& geometry) {
    auto* w = new W(parent);
    w->setObjectName(name);
    w->setGeometry(geometry);
    return w;
}

// Captions wrap by default. Pass `wrap` false to keep a single-line caption, such as the title or
// the tab's prompts, from breaking onto a second line.
QLabel* label(QWidget* parent, const QString& name, const QString& caption, const QRect& geometry, bool wrap = true) {
    auto* l = make<QLabel>(parent, name, geometry);
    l->setText(caption);
    l->setWordWrap(wrap);
    return l;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption, const QRect& geometry) {
    auto* b = make<QPushButton>(parent, name, geometry);
    b->setText(caption);
    return b;
}

QCheckBox* checkBox(QWidget* parent, const QString& name, const QString& caption, const QRect& geometry) {
    auto* c = make<QCheckBox>(parent, name, geometry);
    c->setText(caption);
    return c;
}

QGroupBox* frame(QWidget* parent, const QString& name, const QString& caption, const QRect& geometry) {
    auto* f = make<QGroupBox>(parent, name, geometry);
    f->setTitle(caption);
    return f;
}

// A `pointSize` of 0 keeps the size the widget already inherits. Boldness is always set, so a call
// without `bold` makes the font regular even if the inherited font was bold.
void setFamily(QWidget* w, const QString& family, int pointSize = 0, bool bold = false) {
    QFont f = w->font();
    f.setFamily(family);
    if (pointSize > 0)
        f.setPointSize(pointSize);
    f.setBold(bold);
    w->setFont(f);
}

/// The close picture the form holds at design, shown while no style picture is found.
QPixmap designClosePicture() {
    // A 20 by 20 transparent square holding a grey X drawn as two strokes, from (5,5) to (15,15)
    // and from (15,5) to (5,15), 3 px wide with round caps. It matches the 20 by 20 place of the
    // close picture in the task frame.
    QPixmap p(20, 20);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(90, 90, 90), 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(5, 5, 15, 15);
    painter.drawLine(15, 5, 5, 15);
    return p;
}

} // namespace

// The index gives the object name ("TxtFields_6" for index 6). The key goes into "Tag", where
// campo looks it up with letter case ignored. A second field with the same index replaces the
// first in m_txtFields. A `maxLength` of 0 leaves the line edit's default limit in place.
QLineEdit* FrmSubirWeb::addField(QWidget* parent, int index, const QString& key, const QRect& geometry, int maxLength) {
    auto* field = make<QLineEdit>(parent, QStringLiteral("TxtFields_%1").arg(index), geometry);
    field->setProperty("Tag", key);
    field->setProperty("Index", index);
    if (maxLength > 0)
        field->setMaxLength(maxLength);
    m_txtFields[index] = field;
    return field;
}

void FrmSubirWeb::buildControls() {
    setObjectName(QStringLiteral("FrmSubirWeb"));
    setWindowTitle(QStringLiteral("Publicar Catalogo"));
    // Masked fields show "*", as the suite's do.
    setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    // The window starts at its normal width with the task frame closed. The height includes the
    // status bar, which ends exactly at DesignHeight.
    resize(NormalWidth, DesignHeight);

    // Tabs are added in a fixed order: index 0 "Publicar" and index 1 "Configurar". The rest of
    // the window refers to them by those indices. The tab area ends at y 486, and the message
    // strip and buttons sit below it.
    SSTab1 = make<QTabWidget>(this, QStringLiteral("SSTab1"), QRect(6, 6, 655, 480));
    auto* publish = new QWidget;
    publish->setObjectName(QStringLiteral("SSTab1_Tab0"));
    auto* settings = new QWidget;
    settings->setObjectName(QStringLiteral("SSTab1_Tab1"));
    SSTab1->addTab(publish, QStringLiteral("Publicar"));
    SSTab1->addTab(settings, QStringLiteral("Configurar"));
    buildPublishTab(publish);
    buildSettingsTab(settings);

    // The two lines below the tabs: PicMsg at y 492 and, under it, LblGrabado, which shows the
    // save and run messages.
    PicMsg = make<PictureBox>(this, QStringLiteral("PicMsg"), QRect(8, 492, 430, 18));
    setFamily(PicMsg, QStringLiteral("Calibri"));
    // Two lines high: a run's reason that does not publish is often longer than one.
    // A reason longer than that shows what fits, and whole in its tooltip.
    LblGrabado = make<FittingLabel>(this, QStringLiteral("LblGrabado"), QRect(8, 512, 430, 32));
    LblGrabado->setText(QStringLiteral("..."));
    LblGrabado->setWordWrap(true);
    cmdEditarCatalogo =
        button(this, QStringLiteral("cmdEditarCatalogo"), QStringLiteral("Editar Catalogo"), QRect(450, 494, 112, 30));
    // The catalogue editor button starts hidden and shares the bottom row with Salir, 8 px to its
    // left.
    cmdEditarCatalogo->hide();
    cmdSalir = button(this, QStringLiteral("cmdSalir"), QStringLiteral("&Salir"), QRect(570, 494, 89, 30));

    // The bar's top at y 546 plus its 24 px height gives 570, DesignHeight, so the bar closes off
    // the designed client area. Its width is NormalWidth.
    sbStatusBar = make<QStatusBar>(this, QStringLiteral("sbStatusBar"), QRect(0, 546, NormalWidth, 24));
    sbStatusBar->setSizeGripEnabled(false);
    addStatusPanels(sbStatusBar);

    // The task frame is built before updateMinimumSize, which must run last: the minimum is taken
    // from the controls the window holds, and the status bar's panels were only just added.
    buildTaskFrame();
    updateMinimumSize();
}

void FrmSubirWeb::buildPublishTab(QWidget* page) {
    lblTitulo =
        label(page, QStringLiteral("lblTitulo"), QStringLiteral("Publicar Catalogo"), QRect(16, 10, 615, 32), false);
    setFamily(lblTitulo, QStringLiteral("Tahoma"), 14, true);

    CmdPublicar = button(page, QStringLiteral("CmdPublicar"), QStringLiteral("PUBLICAR"), QRect(16, 54, 150, 40));
    CmdPublicar->setToolTip(QStringLiteral("Publicar solo imagenes modificadas."));
    cmdPublicarTodo =
        button(page, QStringLiteral("cmdPublicarTodo"), QStringLiteral("PUBLICAR TODO"), QRect(176, 54, 150, 40));
    cmdPublicarTodo->setToolTip(QStringLiteral("Publica todas las imagenes."));
    chkIgnorarPrecio =
        checkBox(page, QStringLiteral("chkIgnorarPrecio"), QStringLiteral("Ignorar precio 0"), QRect(342, 64, 160, 20));
    // The catalogue's rows are those priced above 0 whatever the box says: ticked, it would otherwise publish an
    // empty catalogue.
    chkIgnorarPrecio->setToolTip(
        QStringLiteral("Sin efecto: siempre se publican solo los articulos con precio mayor que 0."));
    // Label6 starts without a caption, beside the publish buttons.
    Label6 = label(page, QStringLiteral("Label6"), QString(), QRect(512, 54, 118, 40));
    Label7 =
        label(page, QStringLiteral("Label7"),
              QStringLiteral("Este proceso puede demorar unos minutos, dependiendo de la cantidad de articulos que "
                             "compongan el catalogo."),
              QRect(16, 102, 615, 36));

    // Frame4 covers y 46 to 138 of the tab, the same place as the publish buttons, the price box
    // and Label7. It starts hidden, so at design only the publish set shows there.
    Frame4 = frame(page, QStringLiteral("Frame4"), QString(), QRect(16, 46, 615, 92));
    cmdPublicarImagenes = button(Frame4, QStringLiteral("cmdPublicarImagenes"), QStringLiteral("Publicar Imagenes"),
                                 QRect(12, 26, 150, 40));
    lblCatalogoWebInfo = label(Frame4, QStringLiteral("lblCatalogoWebInfo"),
                               QStringLiteral("El catalogo se administra automaticamente segun la configuracion de "
                                              "\"Configurar catalogo en web\". Si falta alguna imagen, haga clic en "
                                              "\"Publicar Imagenes\"."),
                               QRect(176, 14, 428, 66));
    Frame4->hide();

    auto* label9 = label(page, QStringLiteral("Label9"),
                         QStringLiteral("Copie el enlace para enviar a sus clientes via WhatsApp, email, etc."),
                         QRect(16, 150, 615, 20), false);
    setFamily(label9, QStringLiteral("Tahoma"));
    txtLink = make<QLineEdit>(page, QStringLiteral("txtLink"), QRect(16, 174, 424, 26));
    CmdCopiarLink = button(page, QStringLiteral("CmdCopiarLink"), QStringLiteral("Copiar"), QRect(448, 172, 76, 30));
    CmdVerCatalogo =
        button(page, QStringLiteral("CmdVerCatalogo"), QStringLiteral("Ver Catalogo"), QRect(530, 172, 101, 30));

    auto* label13 =
        label(page, QStringLiteral("Label13"), QStringLiteral("Genere un codigo QR con acceso al catalogo "),
              QRect(16, 214, 615, 20), false);
    setFamily(label13, QStringLiteral("Tahoma"));
    Frame1 = frame(page, QStringLiteral("Frame1"), QStringLiteral("Generar QR segun medida seleccionada"),
                   QRect(16, 238, 615, 132));
    chkQrPredeterminado = checkBox(Frame1, QStringLiteral("chkQrPredeterminado"),
                                   QStringLiteral("Usar Catalogo predeterminado en el QR"), QRect(12, 24, 320, 20));
    // This box starts hidden. AplicaQrPredeterminado shows it once the stored default-catalogue QR
    // setting reads "SI".
    chkQrPredeterminado->hide();
    // Each option sits 96 px to the right of the previous one: x is 12, 108, 204 and 300, each 90
    // px wide, leaving a 6 px gap. The options share Frame1 as parent, so at most one is checked
    // at a time. "Index" carries the list position.
    const QStringList sizes{"150x150", "200x200", "300x300", "500x500"};
    for (int i = 0; i < sizes.size(); ++i) {
        auto* option =
            make<QRadioButton>(Frame1, QStringLiteral("optSizeQR_%1").arg(i), QRect(12 + i * 96, 52, 90, 20));
        option->setText(sizes[i]);
        option->setProperty("Index", i);
        optSizeQR << option;
    }
    // Index 2, "300x300", is the size checked at design.
    optSizeQR[2]->setChecked(true);
    cmdGenerarQR =
        button(Frame1, QStringLiteral("cmdGenerarQR"), QStringLiteral("Generar QR"), QRect(420, 46, 110, 30));
    txtURLQR = make<QLineEdit>(Frame1, QStringLiteral("txtURLQR"), QRect(12, 88, 500, 26));
    cmdCopiarURL = button(Frame1, QStringLiteral("cmdCopiarURL"), QStringLiteral("Copiar"), QRect(520, 86, 80, 30));
}

void FrmSubirWeb::buildSettingsTab(QWidget* page) {
    chkCfgServerOrvo = checkBox(page, QStringLiteral("chkCfgServerOrvo"),
                                QStringLiteral("Configurar servidores Korvex"), QRect(8, 4, 300, 20));
    cmdCrearTarea = button(page, QStringLiteral("cmdCrearTarea"), QStringLiteral("&Crear Tarea Programada"),
                           QRect(444, 0, 200, 26));

    // One settings row: the label's object name and caption, then the field's index, key, typing
    // limit (0 for none) and the two places.
    struct Row {
        const char* label;
        const char* caption;
        int index;
        const char* key;
        int maxLength;
        QRect labelGeometry;
        QRect fieldGeometry;
    };
    // For each row, the label is created first and then its field. The label is kept nowhere and
    // is reached only by its object name.
    const auto addRows = [this](QWidget* parent, std::initializer_list<Row> rows) {
        for (const Row& r : rows) {
            label(parent, QLatin1String(r.label), QLatin1String(r.caption), r.labelGeometry);
            addField(parent, r.index, QLatin1String(r.key), r.fieldGeometry, r.maxLength);
        }
    };

    // The web shop's MySQL connection; its options belong to the ERP's point-of-sale settings.
    Frame3 = frame(page, QStringLiteral("Frame3"),
                   QStringLiteral("Datos de conexion a WordPress / PEDIDOS / CATALOGO Base de datos MySQL"),
                   QRect(6, 28, 638, 114));
    // Disabling the group disables every field inside it, so the five MySQL values can be seen
    // here but not typed into.
    Frame3->setEnabled(false);
    label(Frame3, QStringLiteral("Label2_0"),
          QStringLiteral("Opciones configurables desde Configuracion Terminal Punto de Venta"), QRect(8, 18, 620, 18));
    // Indices follow the suite's numbering, not the order on screen: 8, 1, 0, 6, 13 from top left
    // to bottom right.
    addRows(
        Frame3,
        {
            {"lblLabels_7", "Servidor local (pc)", 8, "SERVER", 100, QRect(8, 42, 120, 20), QRect(130, 40, 180, 22)},
            {"lblLabels_2", "Base de Datos", 1, "DBNAME", 100, QRect(8, 66, 120, 20), QRect(130, 64, 180, 22)},
            {"lblLabels_0", "Usuario", 0, "USUARIO", 100, QRect(8, 90, 120, 20), QRect(130, 88, 180, 22)},
            {"lblLabels_1", "Clave", 6, "PASSWORD", 50, QRect(330, 42, 100, 20), QRect(432, 40, 196, 22)},
            {"Label10_1", "Puerto", 13, "PUERTO", 100, QRect(330, 66, 100, 20), QRect(432, 64, 196, 22)},
        });
    // campo cannot give nullptr here, because the PASSWORD field was added just above. The same
    // holds for FTPPASS and the three keys disabled further down.
    campo(QStringLiteral("PASSWORD"))->setEchoMode(QLineEdit::Password);

    // The web site and its FTP access.
    Frame5 = frame(page, QStringLiteral("Frame5"), QStringLiteral("Datos de conexion al sitio web "),
                   QRect(6, 148, 292, 266));
    addRows(Frame5,
            {
                {"Label1_1", "Sitio Web", 2, "FTPSERVER", 0, QRect(8, 20, 124, 26), QRect(134, 22, 150, 22)},
                {"Label3", "Usuario WordPress o FTP", 3, "FTPUSER", 0, QRect(8, 46, 124, 32), QRect(134, 50, 150, 22)},
                {"Label4", "Contrasena", 4, "FTPPASS", 0, QRect(8, 78, 124, 26), QRect(134, 80, 150, 22)},
                {"Label5", "Ruta Local de Imagenes. (Carpeta del sistema)", 5, "RutaImagenes", 0,
                 QRect(8, 104, 124, 46), QRect(134, 114, 150, 22)},
                {"Label8", "Ruta Remota de Imagenes", 7, "DIR_WEB_IMG", 0, QRect(8, 150, 124, 32),
                 QRect(134, 154, 150, 22)},
            });
    campo(QStringLiteral("FTPPASS"))->setEchoMode(QLineEdit::Password);
    label(Frame5, QStringLiteral("Label11"),
          QStringLiteral("La ruta remota debe ser la ruta relativa al sitio web (por ej. catalogo/images/)"),
          QRect(8, 182, 276, 32));
    // Added after the Label11 note so the "Codigo Orvo" row sits below it, at y 214, with the
    // Grabar button under it at y 240.
    addRows(Frame5, {{"Label12", "Codigo Orvo", 9, "codigoOrvo", 0, QRect(8, 214, 124, 22), QRect(134, 214, 150, 22)}});
    CmdGuardar = button(Frame5, QStringLiteral("CmdGuardar"), QStringLiteral("Grabar"), QRect(184, 240, 100, 24));

    // The price list row sits on the page itself, under Frame5, rather than inside a group.
    addRows(page, {{"Label15", "Lista de precios", 10, "GOUR_ClasePr", 0, QRect(10, 420, 120, 22),
                    QRect(140, 420, 158, 22)}});

    chkCfgCatalogoWeb = checkBox(page, QStringLiteral("chkCfgCatalogoWeb"),
                                 QStringLiteral("Configurar catalogo en web"), QRect(310, 148, 300, 20));
    FrmCatalogoWeb = frame(page, QStringLiteral("FrmCatalogoWeb"), QStringLiteral("Configurar Catalogo web"),
                           QRect(300, 170, 348, 214));
    // The web catalogue group starts hidden, next to its check box at x 310.
    FrmCatalogoWeb->hide();
    Frame2 = frame(FrmCatalogoWeb, QStringLiteral("Frame2"), QStringLiteral("Datos:"), QRect(4, 16, 340, 166));
    addRows(Frame2, {
                        {"lblLabels_3", "Nombre Visible: ", 15, "CATALOGOS-NOMBRE-PUBLICO", 100, QRect(8, 20, 100, 20),
                         QRect(110, 18, 214, 22)},
                        {"lblLabels_4", "Ruta de la web: ", 16, "CATALOGOS-RutaWeb", 100, QRect(8, 43, 100, 20),
                         QRect(110, 41, 214, 22)},
                        {"lblLabels_5", "Codigo Orvo: ", 17, "CAT_CodigoOrvo", 50, QRect(8, 66, 100, 20),
                         QRect(110, 64, 214, 22)},
                        {"lblLabels_6", "Id Base: ", 18, "IDBASE", 50, QRect(8, 89, 100, 20), QRect(110, 87, 214, 22)},
                    });
    // Of the four data rows, only the public name starts editable. The web path, account code and
    // base Id start disabled.
    for (const char* key : {"CATALOGOS-RutaWeb", "CAT_CodigoOrvo", "IDBASE"})
        campo(QLatin1String(key))->setEnabled(false);
    chkCfgQrPredeterminado =
        checkBox(Frame2, QStringLiteral("chkCfgQrPredeterminado"),
                 QStringLiteral("Habilitar uso de Catalogo predeterminado en el QR"), QRect(4, 112, 334, 20));
    cmdEditar =
        button(Frame2, QStringLiteral("cmdEditar"), QStringLiteral("Habilitar edicion"), QRect(8, 136, 140, 24));
    cmdGrabar = button(Frame2, QStringLiteral("cmdGrabar"), QStringLiteral("Grabar"), QRect(224, 136, 100, 24));
    // The script button sits in FrmCatalogoWeb below Frame2 (y 184), so it shows and hides with
    // the whole group.
    cmdGenerarScriptImagenes =
        button(FrmCatalogoWeb, QStringLiteral("cmdGenerarScriptImagenes"),
               QStringLiteral("Generar script / bat para subir imagenes"), QRect(4, 184, 340, 26));

    label(page, QStringLiteral("Label14"), QStringLiteral("Los pedidos seran enviados al correo "),
          QRect(310, 394, 300, 20), false);
    // Free text with no key, so it is not part of TxtFields. It is limited to 150 characters.
    txtcorreo = make<QLineEdit>(page, QStringLiteral("txtcorreo"), QRect(310, 416, 330, 22));
    txtcorreo->setMaxLength(150);
}

void FrmSubirWeb::buildTaskFrame() {
    // It lies beyond the window's normal width; opening it widens the window.
    frmTareaProgramada =
        frame(this, QStringLiteral("frmTareaProgramada"), QStringLiteral("Tarea Programada"), QRect(672, 6, 300, 196));
    frmTareaProgramada->hide();
    label(frmTareaProgramada, QStringLiteral("Label1_0"), QStringLiteral("Nombre de la Tarea programada"),
          QRect(10, 40, 280, 20), false);
    // Index 12, key "Nombre". The field has no typing limit and starts empty; cmdCrearTarea_Click
    // gives it "CATALOGO".
    addField(frmTareaProgramada, 12, QStringLiteral("Nombre"), QRect(10, 62, 280, 22));
    label(frmTareaProgramada, QStringLiteral("Label2_2"), QStringLiteral("Catalogo"), QRect(10, 94, 280, 20), false);
    // Index 11, key "Parametros". It starts at "0" and holds the catalogue the scheduled
    // publication will use.
    addField(frmTareaProgramada, 11, QStringLiteral("Parametros"), QRect(10, 116, 120, 22))
        ->setText(QStringLiteral("0"));
    CmdAceptar =
        button(frmTareaProgramada, QStringLiteral("CmdAceptar"), QStringLiteral("&Aceptar"), QRect(190, 154, 100, 30));

    // Picture button 0 and box 0 are paired by index across Image1 and Shape2, which is how
    // ImagenMouse colours the box behind the hovered picture. The 30 by 28 box at (262,12) centres
    // the 20 by 20 picture at (267,16): 5 px margin on each side and 4 px above and below.
    auto* box = make<ShapeBox>(frmTareaProgramada, QStringLiteral("Shape2_0"), QRect(262, 12, 30, 28));
    box->setProperty("Index", 0);
    Shape2 << box;
    auto* close = make<QLabel>(frmTareaProgramada, QStringLiteral("Image1_0"), QRect(267, 16, 20, 20));
    close->setProperty("Index", 0);
    // "Tag" names what the picture does. The design X is shown until BuscarImagen finds the
    // style's picture.
    close->setProperty("Tag", QStringLiteral("Cerrar"));
    close->setAlignment(Qt::AlignCenter);
    close->setPixmap(designClosePicture());
    // Mouse tracking delivers moves with no button held, so Image1_MouseMove can drive the hover
    // effect. raise keeps the picture above the box drawn behind it.
    close->setMouseTracking(true);
    close->raise();
    Image1 << close;
}
