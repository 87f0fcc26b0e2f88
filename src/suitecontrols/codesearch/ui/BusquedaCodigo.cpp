/*
 * Builds and drives the code search widget: a search box, three painted image buttons and a result
 * list, all placed in twips converted to pixels. A change of the box text reaches
 * TxtBusqueda_Change, which copies it into Buscar and runs Busqueda; Busqueda builds a statement
 * through SearchStatements, runs it on m_db and fills the list with items that carry each entry's
 * code and description in their own roles. Choosing an entry, pressing Enter or Escape, or
 * clicking an image ends in ObtieneCodigo, which sets codigo and emits CodigoSeleccionado. Key
 * presses reach the handlers through eventFilter, which turns Qt keys into the character codes
 * they compare. m_inChange and m_omitirBusqueda keep text the control writes itself from searching
 * again, and in date mode the calendar takes the list's place while layOut resizes the control.
 */
#include "BusquedaCodigo.h"

#include "platform/prompt/Prompter.h"
#include "platform/util/TextRules.h"
#include "platform/util/Twips.h"
#include "suitecontrols/codesearch/AddableTables.h"
#include "suitecontrols/codesearch/CodeText.h"
#include "suitecontrols/codesearch/ControlGeometry.h"
#include "suitecontrols/codesearch/DateMask.h"
#include "suitecontrols/codesearch/SearchStatements.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <utility>

namespace {

// Item data roles that hold an entry's code and description apart from its shown text:
// ObtieneCodigo reads the code role, LstBusqueda_Click the description role.
constexpr int CodeRole = Qt::UserRole;
// Grey level used for all three channels of the box border drawn in AplicarEstiloPlano.
constexpr int BoxBorderGrey = 160;
constexpr int DescriptionRole = Qt::UserRole + 1;

/// The search box: after the box's own handling of a focus or a mouse press, the control's.
class SearchBox : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    // Callbacks run after QLineEdit's own handling; one left empty is skipped.
    std::function<void()> gotFocus;
    std::function<void()> mouseDown;

protected:
    // The base handler runs first, so the caret that TxtBusqueda_GotFocus places is the one that
    // stays.
    void focusInEvent(QFocusEvent* e) override {
        QLineEdit::focusInEvent(e);
        if (gotFocus)
            gotFocus();
    }
    void mousePressEvent(QMouseEvent* e) override {
        QLineEdit::mousePressEvent(e);
        if (mouseDown)
            mouseDown();
    }
};

/// A 16 by 16 picture stretched into its place, answering a click.
class ImageButton : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> clicked;

protected:
    // Only a left-button release inside the label counts, so pressing on the picture and dragging
    // off it before releasing does not click.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && clicked)
            clicked();
    }
};

enum class Picture { Accept, Add, Clear };

// Each picture is drawn in code onto a transparent 16 by 16 pixmap; imageButton stretches it to
// the button's size.
QPixmap picture(Picture which) {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    switch (which) {
    case Picture::Accept:
        g.setPen(QPen(QColor(0, 140, 60), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        g.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(6.5, 12.5), QPointF(13.5, 3.5)}));
        break;
    case Picture::Add:
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(30, 110, 200));
        g.drawEllipse(QRectF(0.5, 0.5, 15, 15));
        g.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
        g.drawLine(QPointF(8, 4), QPointF(8, 12));
        g.drawLine(QPointF(4, 8), QPointF(12, 8));
        break;
    case Picture::Clear:
        g.setPen(QPen(QColor(200, 30, 30), 2.4, Qt::SolidLine, Qt::RoundCap));
        g.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        g.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
        break;
    }
    return p;
}

// `twipRect` is in twips and each edge is converted on its own, so IMGOK at 3160 twips from the
// left and 200 twips wide lands at twipsToPixels(3160) with width twipsToPixels(200).
ImageButton* imageButton(QWidget* parent, const char* name, Picture which, QRect twipRect) {
    auto* b = new ImageButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setPixmap(picture(which));
    b->setScaledContents(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setGeometry(twipsToPixels(twipRect.x()), twipsToPixels(twipRect.y()), twipsToPixels(twipRect.width()),
                   twipsToPixels(twipRect.height()));
    return b;
}

/// The key a key press stands for as a character code (0 when it is none: arrows, function keys).
int characterCode(const QKeyEvent* e) {
    // Enter, Escape and Backspace are mapped explicitly to the codes the handlers compare; any
    // other key gives the first UTF-16 unit of its text ('a' gives 97), and a key without text
    // gives 0.
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Backspace:
        return 8;
    default:
        break;
    }
    const QString t = e->text();
    return t.isEmpty() ? 0 : t.at(0).unicode();
}

} // namespace

// The box is raised after the calendar is built because a child created later stacks above earlier
// ones; AplicarEstiloPlano needs the box, so it comes after buildControls.
BusquedaCodigo::BusquedaCodigo(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("BusquedaCodigo"));
    setFocusPolicy(Qt::StrongFocus);
    buildControls();
    buildCalendar();
    m_txtBusqueda->raise();
    resize(twipsToPixels(3930), twipsToPixels(3780));
    AplicarEstiloPlano();
}

BusquedaCodigo::~BusquedaCodigo() = default;

// Outside date mode the hint is the same 3930 by 3780 twips the constructor sets.
QSize BusquedaCodigo::sizeHint() const {
    if (dateMode())
        return dateSize();
    return {twipsToPixels(3930), twipsToPixels(3780)};
}

// The Tag property of the box holds the table name that BusquedaDisponible stores, so date mode
// follows the last table given.
bool BusquedaCodigo::dateMode() const {
    return vb::equals(tag(), QStringLiteral("Fecha"));
}

QSize BusquedaCodigo::dateSize() const {
    // The calendar under the box while it is open; once a date is taken, the box alone, so the control
    // leaves no empty white block on its form.
    const int height = calendarShown() ? m_calendar->height() + m_txtBusqueda->height() : m_txtBusqueda->height();
    // The width is always the calendar's, whether it is open or closed.
    return {m_calendar->width(), height};
}

void BusquedaCodigo::buildControls() {
    auto* box = new SearchBox(this);
    box->setObjectName(QStringLiteral("TxtBusqueda"));
    box->setGeometry(0, 0, twipsToPixels(3045), twipsToPixels(285));
    QFont font(QStringLiteral("Arial Rounded MT Bold"));
    font.setPointSizeF(8.25);
    box->setFont(font);
    // The same limit is set again by BusquedaDisponible on each new table.
    box->setMaxLength(50);
    box->gotFocus = [this] { TxtBusqueda_GotFocus(); };
    box->mouseDown = [this] { TxtBusqueda_MouseDown(); };
    // The filter sees the box's key presses before the box does, which lets eventFilter consume
    // Enter, Escape and Down.
    box->installEventFilter(this);
    // Every text change, including those made by setBoxText, passes through TxtBusqueda_Change;
    // m_inChange decides whether it searches.
    connect(box, &QLineEdit::textChanged, this, [this] { TxtBusqueda_Change(); });
    m_txtBusqueda = box;

    auto* ok = imageButton(this, "IMGOK", Picture::Accept, QRect(3160, 10, 200, 200));
    ok->clicked = [this] { IMGOK_Click(); };
    ok->setToolTip(QStringLiteral("Aceptar"));
    m_imgOk = ok;
    // Hidden until BusquedaDisponible finds that AltaDisponible allows adding to the table.
    auto* mas = imageButton(this, "imgMas", Picture::Add, QRect(3435, 0, 195, 195));
    mas->clicked = [this] { imgMas_Click(); };
    mas->setToolTip(QStringLiteral("Agregar"));
    mas->hide();
    m_imgMas = mas;
    auto* x = imageButton(this, "ImgX", Picture::Clear, QRect(3660, 10, 195, 195));
    x->clicked = [this] { ImgX_Click(); };
    x->setToolTip(QStringLiteral("Limpiar"));
    m_imgX = x;

    m_lstBusqueda = new QListWidget(this);
    m_lstBusqueda->setObjectName(QStringLiteral("LstBusqueda"));
    m_lstBusqueda->setGeometry(twipsToPixels(30), twipsToPixels(280), twipsToPixels(3885), twipsToPixels(1590));
    m_lstBusqueda->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_lstBusqueda->setTextElideMode(Qt::ElideNone); // the code stands far to the right, cut off as the ERP's lists do
    m_lstBusqueda->installEventFilter(this);
    // Clearing the list reports row -1, which is skipped so a new search does not run the click
    // handler; itemClicked is connected too, so clicking the current item again still copies its
    // description.
    connect(m_lstBusqueda, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            LstBusqueda_Click();
    });
    connect(m_lstBusqueda, &QListWidget::itemClicked, this, [this] { LstBusqueda_Click(); });
    connect(m_lstBusqueda, &QListWidget::itemDoubleClicked, this, [this] { LstBusqueda_DblClick(); });
}

QString BusquedaCodigo::ConnString() const {
    return m_db.connectionText();
}

void BusquedaCodigo::setConnString(const QString& text) {
    m_db.setConnectionText(text);
}

QString BusquedaCodigo::tag() const {
    return m_txtBusqueda->property("Tag").toString();
}

bool BusquedaCodigo::calendarShown() const {
    return !m_calendar->isHidden();
}

// The flag is saved and restored instead of cleared, so a call made inside TxtBusqueda_Change,
// where m_inChange is already true, leaves it true; with `search` true the flag is untouched and
// the change searches unless a change is already being handled.
void BusquedaCodigo::setBoxText(const QString& text, bool search) {
    const bool was = m_inChange;
    if (!search)
        m_inChange = true;
    m_txtBusqueda->setText(text);
    m_inChange = was;
}

// The name is copied so the overload that may rewrite it can work on a local; the rewritten name
// is dropped.
bool BusquedaCodigo::BusquedaDisponible(const QString& tabla) {
    QString name = tabla;
    return BusquedaDisponible(name);
}

bool BusquedaCodigo::BusquedaDisponible(QString& tabla) {
    m_txtBusqueda->setProperty("Tag", tabla);
    // Opened first, so that the settings that disable the search hold from the first call.
    if (!m_db.ConexionAbierta())
        AbrirConexion();
    if (DeshabilitarBCTodos) {
        m_imgMas->hide();
        return false;
    }
    // Hidden before the columns are chosen so a calendar from an earlier table does not remain;
    // choice.openCalendar opens it again.
    m_calendar->hide();
    const QString telephones = SearchStatements::telephoneSource(Cuenta, m_db.kind());
    const ColumnChoice choice = ColumnMap::choose(tabla, m_columns, DeshabilitarBCArticulos, telephones);
    if (choice.articlesRefused) {
        m_imgMas->hide();
        return false;
    }
    if (choice.salesmanRestriction) {
        // A user whose salesman cannot be read must not see every client.
        const std::optional<QString> restriction = m_db.salesmanCondition(Usuario);
        if (!restriction) {
            m_imgMas->hide();
            return false;
        }
        // The salesman condition is appended to the condition ColumnMap::choose just wrote into
        // m_columns.
        m_columns.condicionExtra += *restriction;
    }
    if (choice.openCalendar)
        CargarCalendario();
    // AltaDisponible also sets m_largoCodigo, the width of codes the add image later creates.
    m_imgMas->setVisible(AltaDisponible());
    m_txtBusqueda->setMaxLength(50);
    // Laid out after the Tag is stored, so a switch to or from "FECHA" resizes the control here.
    layOut();
    if (!m_columns.tabla.isEmpty() && !Buscar.isEmpty())
        setBoxText(vb::trim(Buscar));
    return choice.searchable;
}

void BusquedaCodigo::AbrirConexion() {
    m_db.AbrirConexion(DeshabilitarBCArticulos, DeshabilitarBCTodos);
}

QString BusquedaCodigo::sp_Cfg(const QString& Campo, QString& ValorAux) {
    return m_db.sp_Cfg(Campo, ValorAux);
}

QString BusquedaCodigo::sp_Cfg(const QString& Campo) {
    return m_db.sp_Cfg(Campo);
}

QString BusquedaCodigo::FmtLeerCodigo(const QString& codigo, const Variant& Largo) {
    return CodeText::formatCode(codigo, Largo);
}

QString BusquedaCodigo::FieldVal(const Variant& recFieldVal) {
    return CodeText::fieldText(recFieldVal);
}

int BusquedaCodigo::TratamientoErrores(const ErrorInfo& error, const Variant& Botones, const Variant& Rutina) {
    return CodeSearchDatabase::TratamientoErrores(error, Botones, Rutina);
}

bool BusquedaCodigo::AltaDisponible() {
    return m_db.AltaDisponible(m_columns.tabla, Usuario, m_largoCodigo);
}

void BusquedaCodigo::Busqueda() {
    // The settings procedure lets window events run; a search then would share its connection.
    if (m_db.busy())
        return;
    // While the calendar is open no list search runs: the typed text, when not blank, becomes
    // Buscar, otherwise the previous Buscar is kept, and the calendar is loaded again.
    if (calendarShown()) {
        if (!vb::trim(m_txtBusqueda->text()).isEmpty()) {
            TextoIngresado = m_txtBusqueda->text();
            Buscar = TextoIngresado;
        } else {
            TextoIngresado = Buscar;
        }
        CargarCalendario();
        m_txtBusqueda->setFocus();
        return;
    }
    // Set by LstBusqueda_Click so that showing a chosen description in the box does not replace
    // the list; it is consumed by one search.
    if (m_omitirBusqueda) {
        m_omitirBusqueda = false;
        return;
    }
    m_lstBusqueda->clear();
    TextoIngresado = m_txtBusqueda->text();
    if (vb::equals(m_columns.tabla, QStringLiteral("FECHA")))
        return;
    if (Buscar.isEmpty() || m_columns.tabla.isEmpty()) {
        m_lstBusqueda->clear();
        Buscar.clear();
        return;
    }
    // Blanks become "%" so the words match in order with anything between them: "tornillo 10"
    // becomes "tornillo%10".
    QString pattern = Buscar;
    pattern.replace(u' ', u'%');
    const QString statement = SearchStatements::search(m_columns, pattern, idLista, m_db.kind());
    // m_db.search needs the count of description columns to know how many columns precede the code
    // in each row.
    const int descriptionColumns = static_cast<int>(SearchStatements::descriptionColumns(m_columns, idLista).size());
    for (const SearchEntry& entry : m_db.search(statement, descriptionColumns)) {
        // The list is made visible only when the search returns at least one row.
        m_lstBusqueda->setVisible(true);
        auto* item = new QListWidgetItem(entry.itemText(), m_lstBusqueda);
        item->setData(CodeRole, entry.code);
        item->setData(DescriptionRole, entry.description);
    }
    // Buscar is emptied after every search.
    Buscar.clear();
}

void BusquedaCodigo::ObtieneCodigo(bool DesdeTxt) {
    if (DesdeTxt) {
        codigo = vb::trim(m_txtBusqueda->text());
    } else if (calendarShown()) {
        codigo = vb::trim(m_txtBusqueda->text());
        // Taking a date closes the calendar, and layOut shrinks the control to the box alone.
        m_calendar->hide();
        layOut();
    } else {
        // Each entry carries its own code; with no current entry there is none.
        const QListWidgetItem* item = m_lstBusqueda->currentItem();
        codigo = item ? vb::trim(item->data(CodeRole).toString()) : QString();
    }
    emit CodigoSeleccionado();
}

// When DateMask does not apply the key passes untouched; otherwise the box text, caret and key are
// all replaced, and a key of 0 makes eventFilter swallow the press.
void BusquedaCodigo::ClsDatosOk(QLineEdit* Textos, int16_t& KeyAscii) {
    const DateMaskResult r = DateMask::apply(Textos->property("Tag").toString(), Textos->text(),
                                             Textos->cursorPosition(), Textos->maxLength(), KeyAscii);
    if (!r.applies)
        return;
    Textos->setText(r.text);
    Textos->setCursorPosition(r.caret);
    KeyAscii = static_cast<int16_t>(r.key);
}

// --- text box -----------------------------------------------------------------------------------

void BusquedaCodigo::TxtBusqueda_Change() {
    // Buscar and CodigoNoConfirmado follow the box even when the change does not search.
    Buscar = m_txtBusqueda->text();
    CodigoNoConfirmado = Buscar;
    // A change made while a change is being handled (the calendar writing its box) does not search.
    if (m_inChange)
        return;
    // Set for the search so any text change it causes does not enter Busqueda again.
    m_inChange = true;
    Busqueda();
    m_inChange = false;
}

// With the calendar shown and text 10 characters long, a SelStartInicial of 3 puts the caret at 3;
// with text of 2 characters the caret goes to the end, 2.
void BusquedaCodigo::TxtBusqueda_GotFocus() {
    const int length = static_cast<int>(m_txtBusqueda->text().size());
    if (calendarShown() && length >= m_selStartInicial)
        m_txtBusqueda->setCursorPosition(m_selStartInicial);
    else
        m_txtBusqueda->setCursorPosition(length);
}

void BusquedaCodigo::TxtBusqueda_MouseDown() {
    m_txtBusqueda->setCursorPosition(m_txtBusqueda->cursorPosition());
}

// Returns true to consume the down arrow; with the calendar shown it returns false and the box
// handles the key. Selecting row 0 fires currentRowChanged, which copies that entry's description
// into the box.
bool BusquedaCodigo::TxtBusqueda_KeyDown(int keyCode) {
    if (keyCode != KeyDown || calendarShown())
        return false;
    m_lstBusqueda->setFocus();
    if (m_lstBusqueda->count() > 0)
        m_lstBusqueda->setCurrentRow(0);
    return true;
}

void BusquedaCodigo::enterInBox() {
    // The add is offered only when the add image is shown, the list is empty and the trimmed text
    // has more than 4 characters; otherwise the box text is reported as the code straight away.
    if (m_imgMas->isHidden() || m_lstBusqueda->count() >= 1 || vb::trim(m_txtBusqueda->text()).size() <= 4) {
        ObtieneCodigo(true);
        return;
    }
    const int answer = msgBox(AddableTables::shownName(m_columns.tabla) + QStringLiteral("\r\n") +
                                  QStringLiteral("Desea dar de alta un registro nuevo?"),
                              mb::YesNo, QStringLiteral("Aviso al operador"));
    if (answer == mb::Yes)
        imgMas_Click();
    else
        ObtieneCodigo(true);
}

void BusquedaCodigo::TxtBusqueda_KeyPress(int16_t& KeyAscii) {
    if (KeyAscii == KeyEnter) {
        enterInBox();
    } else if (KeyAscii == KeyEscape) {
        // Emptying the box makes Busqueda clear the list before the empty code is reported.
        setBoxText(QString());
        ObtieneCodigo(true);
    } else {
        ClsDatosOk(m_txtBusqueda, KeyAscii);
    }
}

// --- list ---------------------------------------------------------------------------------------

void BusquedaCodigo::LstBusqueda_Click() {
    const QListWidgetItem* item = m_lstBusqueda->currentItem();
    if (!item)
        return;
    // The description is trimmed and cut to the box's maximum length, 50 as set by
    // BusquedaDisponible.
    const QString description = vb::trim(item->data(DescriptionRole).toString()).left(m_txtBusqueda->maxLength());
    // The box shows the description without a new search; when it already does, nothing changes and
    // the next typed change must search.
    if (m_txtBusqueda->text() == description)
        return;
    // The flag is set before the text so the change it causes reaches Busqueda only to clear the
    // flag.
    m_omitirBusqueda = true;
    setBoxText(description);
}

void BusquedaCodigo::LstBusqueda_DblClick() {
    ObtieneCodigo(false);
}

void BusquedaCodigo::LstBusqueda_KeyUp(int keyCode) {
    if (keyCode != KeyBackspace)
        return;
    const QString text = m_txtBusqueda->text();
    // With box text "perno " the trimmed length is 5, so the box becomes "pern"; the change
    // searches again.
    const int n = static_cast<int>(vb::trim(text).size());
    if (n >= 1)
        setBoxText(vb::left(text, n - 1));
}

void BusquedaCodigo::UserControl_KeyDown(int keyCode) {
    if (keyCode != KeyEscape)
        return;
    // Buscar is cleared as well, so no earlier text is searched after Escape.
    setBoxText(QString());
    Buscar.clear();
    ObtieneCodigo(true);
}

// --- images and the add -------------------------------------------------------------------------

void BusquedaCodigo::IMGOK_Click() {
    // A current entry with visible text is taken as a double click would take it; otherwise this
    // acts as Enter in the box.
    const QListWidgetItem* item = m_lstBusqueda->currentItem();
    if (item && !vb::trim(item->text()).isEmpty())
        LstBusqueda_DblClick();
    else
        enterInBox();
}

void BusquedaCodigo::ImgX_Click() {
    setBoxText(QString());
    ObtieneCodigo(true);
}

void BusquedaCodigo::imgMas_Click() {
    // Asked again here: the right or the table may have changed since the image was shown.
    if (!AltaDisponible())
        return;
    QString code;
    // Any outcome other than Added leaves the box and `codigo` as they were; on success the new
    // code fills the box and is reported.
    if (m_db.addNewCode(m_columns, m_txtBusqueda->text(), m_largoCodigo, Cuenta, code) != AddOutcome::Added)
        return;
    setBoxText(code);
    ObtieneCodigo(true);
}

// --- events -------------------------------------------------------------------------------------

void BusquedaCodigo::keyPressEvent(QKeyEvent* event) {
    // Escape reaching the control itself clears and reports an empty code like the clear image.
    if (event->key() == Qt::Key_Escape) {
        UserControl_KeyDown(KeyEscape);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool BusquedaCodigo::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == m_txtBusqueda && type == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Down)
            return TxtBusqueda_KeyDown(KeyDown);
        // Keys without a character go to the box unchanged.
        int code = characterCode(key);
        if (code == 0)
            return false;
        int16_t keyAscii = static_cast<int16_t>(code);
        TxtBusqueda_KeyPress(keyAscii);
        // The press is consumed when the handler zeroed the key, and always for Enter and Escape
        // so the box does not act on them too; otherwise the box gets the original press.
        return keyAscii == 0 || code == KeyEnter || code == KeyEscape;
    }
    if (watched == m_lstBusqueda && type == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter in the list takes the current entry; every other key goes on to the list.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            ObtieneCodigo(false);
            return true;
        }
        return false;
    }
    if (watched == m_lstBusqueda && type == QEvent::KeyRelease) {
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backspace)
            LstBusqueda_KeyUp(KeyBackspace);
        return false;
    }
    // A day button is found by its index in m_optDia; double clicks and Enter go to the day
    // handlers, all other events pass through.
    for (int i = 0; i < static_cast<int>(m_optDia.size()); ++i) {
        if (watched != m_optDia[i])
            continue;
        if (type == QEvent::MouseButtonDblClick) {
            OptDia_DblClick(i);
            return true;
        }
        if (type == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                int16_t keyAscii = KeyEnter;
                OptDia_KeyPress(i, keyAscii);
                return true;
            }
        }
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

// --- look and layout ----------------------------------------------------------------------------

void BusquedaCodigo::AplicarEstiloPlano() {
    // Also called from every layOut, so the look is applied again after each resize.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    m_txtBusqueda->setFrame(false);
    QPalette box = m_txtBusqueda->palette();
    box.setColor(QPalette::Base, Qt::white);
    box.setColor(QPalette::Text, Qt::black);
    m_txtBusqueda->setPalette(box);
    // A thin line marks where the white box lies on the white control.
    m_txtBusqueda->setStyleSheet(
        QStringLiteral("QLineEdit{border:1px solid rgb(%1,%1,%1);background:white;color:black;}").arg(BoxBorderGrey));
}

// Each resize places the children again through layOut.
void BusquedaCodigo::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

void BusquedaCodigo::layOut() {
    AplicarEstiloPlano();
    if (dateMode()) {
        // The size the host gave the control for codes comes back when it leaves the date.
        if (!m_codeSize)
            m_codeSize = size();
        // The resize only happens when the size differs: the resizeEvent it causes calls layOut
        // again, and the equal size then ends that loop.
        if (size() != dateSize()) {
            resize(dateSize());
            updateGeometry();
        }
        m_lstBusqueda->hide();
    } else {
        if (m_codeSize) {
            // The stored size is restored once and the slot emptied, so the next switch to date
            // mode stores the host's size afresh.
            const QSize codes = *std::exchange(m_codeSize, std::nullopt);
            resize(codes);
            updateGeometry();
        }
        m_calendar->hide();
        m_lstBusqueda->show();
    }
    // The geometry is worked out in twips from the current pixel size; the box height is fixed and
    // the images keep their vertical positions.
    const ControlGeometry g = ControlGeometry::forSize(pixelsToTwips(width()), pixelsToTwips(height()));
    m_txtBusqueda->resize(twipsToPixels(g.boxWidth), twipsToPixels(ControlGeometry::BoxHeight));
    m_imgOk->move(twipsToPixels(g.okLeft), m_imgOk->y());
    m_imgMas->move(twipsToPixels(g.addLeft), m_imgMas->y());
    m_imgX->move(twipsToPixels(g.clearLeft), m_imgX->y());
    m_lstBusqueda->setGeometry(twipsToPixels(g.listLeft), twipsToPixels(g.listTop), twipsToPixels(g.listWidth),
                               twipsToPixels(g.listHeight));
}
