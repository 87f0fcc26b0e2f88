/*
 * Runs the caller's statement and shows its rows in ListView1, with a search box over each column,
 * then hands the chosen values back through ValorDevuelto, Valores and Cantidades. load runs
 * Form_Load once per showing; it is a chain of steps under runSteps that opens the recordset,
 * builds the columns (Encolumnar), reads the rows (Leer), sorts, applies saved widths and closes
 * the recordset. unload saves the widths and clears the list, so the next load starts over. Typing
 * in a box selects the first matching row; F5 re-runs the statement filtered on that column. A
 * row's mark lives in Qt's check state while CheckBoxes is on, and in CheckedRole otherwise.
 */
#include "Lib_FrmCons3.h"

#include "ColumnScroller.h"
#include "KeyCodes.h"
#include "ListWindowLayout.h"
#include "LookupListView.h"
#include "LookupModal.h"
#include "core/ConfigStore.h"
#include "core/ProgramLauncher.h"
#include "core/TratamientoErrores.h"
#include "db/DB_Dll.h"
#include "db/SessionVariables.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/prompt/Prompter.h"
#include "platform/util/ProgramFolder.h"
#include "platform/util/RunMode.h"
#include "platform/util/TextRules.h"
#include "platform/util/Twips.h"
#include "suitecontrols/lookup/ColumnWidthsFile.h"
#include "suitecontrols/lookup/ListRows.h"
#include "suitecontrols/lookup/LookupStatements.h"
#include "suitecontrols/lookup/StepRunner.h"
#include "suitecontrols/lookup/StockShortageReport.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTreeWidget>

#include <set>

namespace {

// Column captions IndiceColumna looks for when F12 reports a shortage.
const QString ShortageColumnCode = QStringLiteral("idarticulo");
const QString ShortageColumnDescription = QStringLiteral("Descripcion");
const QString QuantityColumn = QStringLiteral("Cantidad");
// Keeps the mark without drawing a box; setListCheckBoxes moves it between this role and Qt's
// check state.
constexpr int CheckedRole = Qt::UserRole + 1; ///< the check mark of a row while the list shows no boxes

/// A row of the list: sorted by its text as the list always sorted, letter case ignored.
class ListRowItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& other) const override {
        // Outside a tree it sorts by column 0; the text compare puts "10" before "9".
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        return text(column).compare(other.text(column), Qt::CaseInsensitive) < 0;
    }
};

/// A colour number (red in the low byte) as a colour; nothing when the text is no number.
std::optional<QColor> colourOf(const QString& text) {
    bool ok = false;
    const qlonglong n = vb::trim(text).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    // Low byte red, next green, third blue: 255 is red and 65280 green; higher bits are dropped.
    return QColor(static_cast<int>(n & 0xFF), static_cast<int>((n >> 8) & 0xFF), static_cast<int>((n >> 16) & 0xFF));
}

} // namespace

Lib_FrmCons3::Lib_FrmCons3(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Lib_FrmCons3"));
    setWindowTitle(QStringLiteral("Consulta..."));

    picFields = new QWidget(this);
    picFields->setObjectName(QStringLiteral("picFields"));
    ListView1 = new LookupListView(picFields);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers); // row texts are never edited in place
    ListView1->header()->setStretchLastSection(false);
    ListView1->header()->setSectionsClickable(true);
    ListView1->header()->setSectionsMovable(false);
    ListView1->setColumnCount(0);
    ListView1->installEventFilter(this);

    HScroll1 = new QScrollBar(Qt::Horizontal, this);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    // Must exist before searchBox, because each new box is adopted by it.
    m_scroller = new ColumnScroller(picFields, ListView1, HScroll1, twipsToPixels(ListWindowLayout::BoxHeight));
    searchBox(0); // the first box is there from the start, as in the window's design
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    const auto button = [](QWidget* owner, const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, owner);
        b->setObjectName(QString::fromLatin1(name));
        // With auto-default off no button turns default, so Enter reaches the key handlers and
        // does not press a button.
        b->setAutoDefault(false);
        return b;
    };
    CmdAceptar = button(Frame1, "CmdAceptar", QStringLiteral("&Aceptar"));
    cmdCancelar = button(Frame1, "cmdCancelar", QStringLiteral("&Cancelar"));
    CmdNueva = button(Frame1, "CmdNueva", QStringLiteral("&Nueva Busqueda"));
    Label1 = new QLabel(QStringLiteral("CONSULTA"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    CmdTodos = button(this, "CmdTodos", QStringLiteral("&Marcar"));
    CmdNuevo = button(this, "CmdNuevo", QStringLiteral("N&uevo"));
    lblFieldName = new QLabel(this);
    lblFieldName->setObjectName(QStringLiteral("lblFieldName"));
    lblFieldName->hide();

    connect(CmdAceptar, &QPushButton::clicked, this, [this] { CmdAceptar_Click(); });
    connect(cmdCancelar, &QPushButton::clicked, this, [this] { cmdCancelar_Click(); });
    connect(CmdNueva, &QPushButton::clicked, this, [this] { CmdNueva_Click(); });
    connect(CmdNuevo, &QPushButton::clicked, this, [this] { CmdNuevo_Click(); });
    connect(CmdTodos, &QPushButton::clicked, this, [this] { CmdTodos_Click(); });
    // A double click accepts, just as Enter does.
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { CmdAceptar_Click(); });
    connect(ListView1->header(), &QHeaderView::sectionClicked, this, [this](int c) { ListView1_ColumnClick(c); });
    auto* f12 = new QShortcut(QKeySequence(Qt::Key_F12), this);
    connect(f12, &QShortcut::activated, this, [this] { reportShortage(); });

    // Made last, because it arranges the widgets built above.
    m_layout = std::make_unique<ListWindowLayout>(*this);
    m_layout->design();
}

Lib_FrmCons3::~Lib_FrmCons3() = default;

// ---- controls ---------------------------------------------------------------------------------------

QComboBox* Lib_FrmCons3::searchBox(int index) {
    // Asking for box k also makes any missing boxes before it; m_boxFields grows with them, so
    // there is one field name per box.
    while (static_cast<int>(CmbSearch.size()) <= index) {
        const int i = static_cast<int>(CmbSearch.size());
        auto* box = new QComboBox(picFields);
        box->setObjectName(QStringLiteral("CmbSearch_%1").arg(i));
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setToolTip(QStringLiteral("F5 realiza nueva busqueda"));
        box->resize(twipsToPixels(1200), twipsToPixels(ListWindowLayout::BoxHeight));
        m_scroller->adopt(box, i);
        box->lineEdit()->installEventFilter(this);
        box->installEventFilter(this);
        // Each box keeps its own index, so typing in it searches the column it stands over.
        connect(box, &QComboBox::editTextChanged, this, [this, i] { incrementalSearch(i); });
        connect(box, &QComboBox::activated, this, [this, i] { incrementalSearch(i); });
        // Tab goes from box to box in column order.
        if (i > 0)
            setTabOrder(CmbSearch[i - 1], box);
        CmbSearch.push_back(box);
        m_boxFields.emplace_back();
    }
    return CmbSearch[index];
}

DB_Dll& Lib_FrmCons3::database() const {
    // unload clears UsarUDBC, so the choice holds for one showing.
    return UsarUDBC ? gDBConsultas() : gDB();
}

QString Lib_FrmCons3::cell(const QTreeWidgetItem* item, int index) {
    // index is 1-based, as IndiceColumna gives it: 1 is column 0, and 0 or less also reads column
    // 0.
    return item->text(std::max(0, index - 1));
}

bool Lib_FrmCons3::isChecked(const QTreeWidgetItem* item) const {
    // A valid check state means the list shows boxes; otherwise the mark is in CheckedRole, and an
    // unset one reads false.
    const QVariant state = item->data(0, Qt::CheckStateRole);
    if (state.isValid())
        return state.toInt() == Qt::Checked;
    return item->data(0, CheckedRole).toBool();
}

void Lib_FrmCons3::setChecked(QTreeWidgetItem* item, bool on) {
    if (CheckBoxes)
        item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    else
        item->setData(0, CheckedRole, on);
}

QTreeWidgetItem* Lib_FrmCons3::selectedRow() const {
    const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

// ---- ListLookupDialog ---------------------------------------------------------------------------------

LoadOutcome Lib_FrmCons3::load() {
    // Until unload clears m_loaded, later calls return the first outcome without loading again;
    // uncheckAllRows and showModal both call load, so either can come first.
    if (!m_loaded) {
        m_loaded = true;
        m_loadOutcome = Form_Load();
        m_scroller->toFirstColumn(); // a lookup opens at its first column
    }
    return m_loadOutcome;
}

void Lib_FrmCons3::uncheckAllRows() {
    load();
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        setChecked(ListView1->topLevelItem(i), false);
}

void Lib_FrmCons3::showModal() {
    load();
    LookupModal::show(*this);
}

void Lib_FrmCons3::unload() {
    UsarUDBC = false;
    // A failure to save the widths is shown, and the unload still clears and hides.
    if (GrabarCfg) {
        try {
            GrabarAnchosColumnas();
        } catch (const RuntimeError& e) {
            msgBox(e.description(), mb::OkOnly | mb::Critical, QStringLiteral("Aviso al Operador"));
        }
    }
    ListView1->clear();
    m_loaded = false;
    hide();
}

void Lib_FrmCons3::setCaption(const QString& caption) {
    setWindowTitle(caption);
}

void Lib_FrmCons3::hideNewSearch() {
    CmdNueva->hide();
    m_layout->arrange();
}

void Lib_FrmCons3::setListCheckBoxes(bool on) {
    CheckBoxes = on;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ListView1->topLevelItem(i);
        const bool checked = isChecked(item);
        if (on) {
            // The other role is emptied so that isChecked reads the mark from the role now in use.
            item->setData(0, CheckedRole, QVariant());
            item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
        } else {
            item->setData(0, Qt::CheckStateRole, QVariant());
            item->setData(0, CheckedRole, checked);
        }
    }
}

void Lib_FrmCons3::useSingleColumn(const QString& caption) {
    m_singleColumn = true;
    ListView1->setColumnCount(1);
    ListView1->setHeaderLabels({caption});
    // The one column fills the list, and its box spans it, whatever width the window takes.
    ListView1->header()->setStretchLastSection(true);
}

// Adds a row by hand, outside the statement's load.
void Lib_FrmCons3::addRow(const QString& text, bool checked) {
    auto* item = new ListRowItem(ListView1);
    item->setText(0, text);
    setChecked(item, checked);
}

double Lib_FrmCons3::screenWidth() const {
    return m_layout->screenWidth();
}

void Lib_FrmCons3::setWindowWidth(double width) {
    m_layout->setWindowWidth(width);
}

// ---- loading ----------------------------------------------------------------------------------------

LoadOutcome Lib_FrmCons3::Form_Load() {
    LoadOutcome outcome = LoadOutcome::Loaded;
    // The columns are built anew: the user's place among them stays (F5 in a box keeps that box in view).
    const int sideways = m_scroller->position();
    // A step returns false to end the load quietly; a RuntimeError goes to the error box under
    // "FORM_LOAD" with Retry and Ignore.
    const std::vector<Step> steps = {
        [this] {
            // Article mode turns on the stock colours in Leer and the F12 report.
            EsConsultaArticulos = vb::contains(sql, QStringLiteral("articulos"));
            // Each load starts with empty outputs, so values from an earlier load are never
            // returned.
            Valores = QStringList();
            Cantidades = QStringList();
            ListView1->clear();
            QFont font = ListView1->font();
            font.setBold(true);
            font.setPointSize(10);
            ListView1->setFont(font);
            return true;
        },
        [this] {
            // Without a statement there is nothing to run: the option pickers fill the list themselves.
            if (!vb::trim(sql).isEmpty())
                return true;
            // Step nine is never reached on this path, so the form is prepared here before
            // stopping.
            ClsHerramientas::instance().PrepararFormulario(this, false);
            return false;
        },
        [this] {
            sql += u' '; // the table's name, when last, ends at a blank too
            TablaConsulta = LookupStatements::tableOf(sql);
            // Only the first load keeps it, so CmdNueva can go back to the statement the lookup
            // opened with.
            if (SqlInicial.isEmpty())
                SqlInicial = sql;
            SqlActual = sql;
            return true;
        },
        [this, &outcome] {
            database().AbrirRecordset(sql, RsConsulta, nullptr, ado::OpenForwardOnly, ado::LockReadOnly, -1, true);
            // The database layer has said why it could not: the load ends with an empty list.
            if (RsConsulta.state() == ado::StateOpen)
                return true;
            // Only this step sets Failed; a load ended by any other step or error still reports
            // Loaded.
            outcome = LoadOutcome::Failed;
            return false;
        },
        [this] {
            setListCheckBoxes(CheckBoxes);
            // Columns first: Leer writes into them and reads field positions from the same open
            // recordset.
            Encolumnar();
            Leer(1, 0);
            return true;
        },
        [this] {
            m_sorting = OrdenarPorLwv;
            applySorting();
            return true;
        },
        [this] {
            // Setting the text fires editTextChanged, so the list moves to the first row matching
            // the filter.
            if (!vb::trim(FiltroInicial).isEmpty())
                searchBox(0)->setEditText(FiltroInicial);
            return true;
        },
        [this] {
            // Closed once the rows are read; the check after runSteps closes it when a step ended
            // earlier.
            database().CierraRecordset(RsConsulta);
            return true;
        },
        [this] {
            // Saved widths replace those Encolumnar set, then the layout fits the columns to the
            // window.
            LeerAnchosColumnas();
            CalcularAncho();
            ClsHerramientas::instance().PrepararFormulario(this, false);
            return true;
        },
    };
    runSteps(QStringLiteral("FORM_LOAD"), steps);
    // Done after the columns and widths exist, so the horizontal place taken before the load can
    // be reached.
    m_scroller->moveTo(sideways);
    // A load left early never keeps its statement open.
    if (RsConsulta.state() == ado::StateOpen) {
        try {
            // A failed close is ignored; the outcome does not depend on it.
            RsConsulta.close();
        } catch (const RuntimeError&) {
        }
    }
    return outcome;
}

void Lib_FrmCons3::Encolumnar() {
    try {
        // Drops the previous load's columns; the boxes made for them stay.
        ListView1->setColumnCount(0);
        const Fields fields = RsConsulta.fields();
        const bool articles = vb::contains(sql, QStringLiteral("V_MA_ARTICULOS")) ||
                              vb::contains(sql, QStringLiteral("STK_MA_ARTICULOS"));
        // Measured in the font the rows are drawn in (bold, 10 points), so a full-width value is not cut.
        const QFontMetrics metrics(ListView1->font());
        for (int k = 0; k < fields.count(); ++k) {
            const Field field = fields.item(k);
            long w = field.definedSize();
            // Money and numeric fields are 12 characters wide, whatever size they declare.
            if (field.type() == ado::adCurrency || field.type() == ado::adNumeric)
                w = 12;
            QComboBox* box = searchBox(k);
            m_boxFields[k] = field.name();
            box->lineEdit()->setPlaceholderText(field.name()); // a box names the column it searches
            box->setVisible(true);
            // Capped at 60 characters: a 255-character text field gets 60.
            w = std::min<long>(w, 60);
            QString caption = field.name();
            if (articles) {
                // In article statements PRECIO1 to PRECIO8 take their captions from the settings:
                // PRECIO3 reads NOM_PCLASE3.
                for (int n = 1; n <= 8; ++n) {
                    if (vb::equals(field.name(), QStringLiteral("PRECIO%1").arg(n))) {
                        QString aux;
                        caption = Cfg(QStringLiteral("NOM_PCLASE%1").arg(n), aux, DefaultConfigGroup);
                    }
                }
            } else if (vb::equals(ValoresDefault, QStringLiteral("@10"))) {
                // The "@10" marker adds 10 characters to each column outside article lists; in
                // Leer it means no rows are pre-checked.
                w += 10;
            }
            ListView1->setColumnCount(k + 1);
            ListView1->headerItem()->setText(k, caption);
            // Width in pixels of w "X"s in the list's bold font; a negative width counts as 0.
            ListView1->header()->resizeSection(k, metrics.horizontalAdvance(QString(std::max<long>(w, 0), u'X')));
        }
    } catch (const RuntimeError& e) {
        // The columns made so far stay.
        msgBox(e.description(), mb::OkOnly, QString());
    }
}

void Lib_FrmCons3::Leer(long, int) {
    // Counts rows tried, so a retried or ignored row counts too.
    CantidadFilas = 0;
    // A result that is not open, or is at BOF, fills no rows.
    if (RsConsulta.state() != ado::StateOpen || RsConsulta.bof())
        return;
    const Fields fields = RsConsulta.fields();
    const int count = fields.count();
    // -1 when absent; colours need both columns.
    const int reorderPoint = fields.indexOf(QStringLiteral("PUNTOPEDIDO"));
    const int stock = fields.indexOf(QStringLiteral("Stock"));
    const int returned = fields.indexOf(CampoDevuelto);
    // The rows to check: the listed values, each whole and trimmed, letter case ignored.
    std::set<QString> preChecked;
    // ValoresDefault "a1, B2,," pre-checks rows whose returned field is A1 or B2, ignoring case;
    // empty items are skipped.
    if (!vb::equals(vb::trim(ValoresDefault), QStringLiteral("@10"))) {
        for (const QString& v : ValoresDefault.split(u',')) {
            if (!vb::trim(v).isEmpty())
                preChecked.insert(vb::upper(vb::trim(v)));
        }
    }
    // Colours only when MuestraStock is "SI" and the statement names articulos.
    const bool paint = vb::equals(MuestraStock, QStringLiteral("SI")) && EsConsultaArticulos;
    const ClsHerramientas& h = ClsHerramientas::instance();
    const Variant* levels[] = {&StkNivel1, &StkNivel2, &StkNivel3, &StkNivel4};

    while (!RsConsulta.eof()) {
        // Retry reads the same record again; Ignore keeps the row as far as it got and moves on;
        // any other answer stops reading and keeps the rows so far.
        for (;;) {
            try {
                ++CantidadFilas;
                QString colour;
                if (EsConsultaArticulos && reorderPoint >= 0 && stock >= 0) {
                    const Currency pp = h.ValorCampo(fields.item(reorderPoint).value()).toCurrency();
                    const Currency st = h.ValorCampo(fields.item(stock).value()).toCurrency();
                    // stockLevel's value picks one of the four level settings, each a colour
                    // number as text.
                    colour = levels[static_cast<int>(ListRows::stockLevel(pp, st))]->toString();
                }
                std::vector<QString> values;
                for (int j = 0; j < count; ++j)
                    values.push_back(h.ValorCampo(fields.item(j).value()).toString());
                auto* item = new ListRowItem(ListView1);
                // Column 0 is trimmed; the others go through AjustarAncho.
                item->setText(0, vb::trim(values[0]));
                if (CheckBoxes)
                    setChecked(item, returned >= 0 && preChecked.count(vb::upper(vb::trim(values[returned]))) > 0);
                const std::optional<QColor> rowColour =
                    paint && !vb::trim(colour).isEmpty() ? colourOf(colour) : std::nullopt;
                QFont bold = ListView1->font();
                bold.setBold(true);
                // Column 0 is painted only inside this loop, so a one-column row never takes a
                // colour.
                for (int j = 1; j < count; ++j) {
                    item->setText(j, h.AjustarAncho(values[j]));
                    if (rowColour) {
                        item->setFont(0, bold);
                        item->setForeground(0, *rowColour);
                        item->setForeground(j, *rowColour);
                        item->setFont(j, bold);
                    }
                }
                break;
            } catch (const RuntimeError& e) {
                const int answer = TratamientoErrores(e.info(), Variant(), Variant(QStringLiteral("FORM_LOAD")));
                if (answer == mb::Retry && !runmode::unattended())
                    continue;
                if (answer == mb::Ignore)
                    break;
                return;
            }
        }
        RsConsulta.moveNext();
    }
    // As the list always did, its first row starts selected.
    if (ListView1->topLevelItemCount() > 0 && !selectedRow())
        ListView1->setCurrentItem(ListView1->topLevelItem(0));
}

void Lib_FrmCons3::CalcularAncho() {
    // The boxes stand over their columns by themselves; the list and the strip keep the window's width,
    // and the scroll bar moves both over the columns that do not fit.
    m_layout->fitColumns();
}

// A missing or unreadable file leaves the widths Encolumnar set.
void Lib_FrmCons3::LeerAnchosColumnas() {
    const QString file = ColumnWidthsFile::path();
    if (!QFileInfo(file).isFile())
        return;
    // Stock-article lists share the widths of the article view.
    if (vb::equals(TablaConsulta, QStringLiteral("Stk_ma_articulos")))
        TablaConsulta = QStringLiteral("VT_MA_ARTICULOS");
    const auto records = ColumnWidthsFile::read(file);
    if (!records)
        return;
    QHeaderView* header = ListView1->header();
    for (const auto& [column, width] : ColumnWidthsFile::widthsFor(*records, TablaConsulta, ListView1->columnCount())) {
        // The file keeps widths in twips.
        header->resizeSection(column, std::max(0, twipsToPixels(width)));
    }
}

void Lib_FrmCons3::GrabarAnchosColumnas() {
    std::vector<int> widths;
    // One width per column, in order, in twips.
    for (int i = 0; i < ListView1->columnCount(); ++i)
        widths.push_back(pixelsToTwips(ListView1->header()->sectionSize(i)));
    ColumnWidthsFile::save(paths::programFolder(), TablaConsulta, widths);
}

void Lib_FrmCons3::OrdenarPorFecha(const QString& Cual) {
    const QString saved = sql;
    // Only a statement with no "order" is reordered; the client sort is turned off so the server's
    // order shows.
    if (!vb::contains(sql, QStringLiteral("order"))) {
        m_sorting = false;
        m_sortColumn = 0;
        OrdenarPorLwv = false;
        sql = LookupStatements::orderedByDate(sql, Cual);
    }
    Form_Load();
    // The date order lasts for this load only; later loads run the saved statement.
    sql = saved;
}

void Lib_FrmCons3::applySorting() {
    QHeaderView* header = ListView1->header();
    header->setSortIndicatorShown(m_sorting);
    if (!m_sorting)
        return;
    header->setSortIndicator(m_sortColumn, m_sortOrder);
    ListView1->sortItems(m_sortColumn, m_sortOrder);
}

void Lib_FrmCons3::ListView1_ColumnClick(int column) {
    m_sorting = true;
    m_sortColumn = column;
    // The order flips at every click, whatever the column, so a click on a new column can start
    // descending.
    m_sortOrder = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    applySorting();
    // Dates sort wrongly as text: the rows are fetched again in the database's order for that column.
    const QString caption = ListView1->headerItem()->text(column);
    // A caption containing "fecha" or "VENCIMIENTO" also reloads from the server, after the client
    // sort.
    if (vb::contains(caption, QStringLiteral("fecha")) || vb::contains(caption, QStringLiteral("VENCIMIENTO")))
        OrdenarPorFecha(caption);
}

// ---- layout -----------------------------------------------------------------------------------------

void Lib_FrmCons3::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // m_layout is null until the constructor's end, and resize events can come earlier.
    if (m_layout)
        m_layout->arrange();
}

// ---- searching --------------------------------------------------------------------------------------

long Lib_FrmCons3::Busqueda(long Clave, const QString& QueValor) {
    const QString wanted = vb::trim(QueValor);
    // Clave is a 0-based column here; zero or less means column 0.
    const int column = Clave <= 0 ? 0 : static_cast<int>(Clave);
    // A column out of range finds nothing.
    if (column >= ListView1->columnCount() && column > 0)
        return 0;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        // 1-based row, 0 for none: " Abc " at index 3 matches "ab" and gives 4; empty text matches
        // the first row.
        if (vb::trim(ListView1->topLevelItem(i)->text(column)).startsWith(wanted, Qt::CaseInsensitive))
            return i + 1;
    }
    return 0;
}

int16_t Lib_FrmCons3::IndiceColumna(const QString& Columna) {
    const QString wanted = vb::trim(Columna);
    for (int i = 0; i < ListView1->columnCount(); ++i) {
        // 1-based index, 0 when no caption matches.
        if (vb::equals(vb::trim(ListView1->headerItem()->text(i)), wanted))
            return static_cast<int16_t>(i + 1);
    }
    return 0;
}

void Lib_FrmCons3::incrementalSearch(int index) {
    // Box k searches column k; an emptied box matches the first row.
    const long row = Busqueda(index, vb::trim(searchBox(index)->currentText()));
    if (row == 0)
        return;
    QTreeWidgetItem* item = ListView1->topLevelItem(static_cast<int>(row - 1));
    ListView1->setCurrentItem(item);
    ListView1->scrollToRow(item);
}

void Lib_FrmCons3::serverSearch(int index) {
    // Needs a statement and a field name for this box.
    if (vb::trim(sql).isEmpty() || index >= static_cast<int>(m_boxFields.size()) ||
        vb::trim(m_boxFields[index]).isEmpty())
        return;
    QComboBox* box = searchBox(index);
    const LookupStatements::ServerSearch s = LookupStatements::listServerSearch(
        sql, m_boxFields[index], box->currentText(), CfgUsaConsultaLIKE, database().connectionDialect());
    SqlOrden = s.tail;
    SqlActual = s.head;
    box->setEditText(s.boxText);
    // The filtered statement replaces sql, so CmdNueva is the way back to SqlInicial; the box is
    // emptied before the reload.
    sql = s.sql;
    box->setEditText(QString());
    SqlActual = sql;
    Form_Load();
}

bool Lib_FrmCons3::eventFilter(QObject* watched, QEvent* event) {
    // The list's keys go to ListView1_KeyDown; true eats the key.
    if (watched == ListView1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        return ListView1_KeyDown(keycodes::keyCodeOf(key), keycodes::shiftOf(key), keycodes::typedText(key));
    }
    // Only the box whose combo or editor is watched is handled; the loop ends after it.
    for (int i = 0; i < static_cast<int>(CmbSearch.size()); ++i) {
        QComboBox* box = CmbSearch[i];
        if (watched != box && watched != box->lineEdit())
            continue;
        if (event->type() == QEvent::FocusIn) {
            // Remembers the box that list typing goes to; its editor turns cyan while it has the
            // focus.
            IndiceBusqueda = i;
            QPalette p = box->lineEdit()->palette();
            p.setColor(QPalette::Base, QColor(0, 255, 255));
            box->lineEdit()->setPalette(p);
        } else if (event->type() == QEvent::FocusOut) {
            QPalette p = box->lineEdit()->palette();
            p.setColor(QPalette::Base, Qt::white);
            box->lineEdit()->setPalette(p);
        } else if (event->type() == QEvent::KeyPress) {
            // A typed key reaches the combo box, which has the focus for its editor; the box's own
            // handling would take the arrows for its drop-down list.
            if (searchBoxKey(i, keycodes::keyCodeOf(static_cast<QKeyEvent*>(event))))
                return true;
        }
        break;
    }
    return QDialog::eventFilter(watched, event);
}

bool Lib_FrmCons3::searchBoxKey(int index, int keyCode) {
    if (keyCode == keycodes::F5) {
        serverSearch(index);
        return true;
    }
    if (keycodes::isListMove(keyCode)) {
        ListView1_KeyDown(keyCode, 0);
        // After a move key the focus goes to the list.
        ListView1->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (keyCode == keycodes::Enter) {
        // The row the typing found is taken as Enter in the list takes it.
        ListView1_KeyDown(keyCode, 0);
        return true;
    }
    return false;
}

// ---- keys of the list -------------------------------------------------------------------------------

bool Lib_FrmCons3::ListView1_KeyDown(int KeyCode, int Shift, const QString& typed) {
    // 32 is Space.
    if (KeyCode == 32 && CheckBoxes) {
        // The list's own toggle: the row's check, from whichever of its cells was clicked.
        if (QTreeWidgetItem* item = ListView1->currentItem())
            setChecked(item, !isChecked(item));
        return true;
    }
    if (KeyCode == 13) {
        CmdAceptar_Click();
        return true;
    }
    // With quantities: Shift+Insert asks for one, Insert adds 1, Delete takes 1; any other shift
    // state does nothing, and the key is still eaten.
    if ((KeyCode == 45 || KeyCode == 46) && UsaCantidades) {
        if (KeyCode == 45 && Shift == 1)
            editQuantity(true, 0);
        else if (Shift == 0)
            editQuantity(false, KeyCode == 45 ? 1 : -1);
        return true;
    }
    // Without quantities, Insert and Delete go on to the list.
    if (KeyCode == 45 || KeyCode == 46)
        return false;
    // Typing goes to the search box that last had the focus: the character the key types (a keypad digit is
    // a digit, a function key types nothing); Backspace takes the last one back.
    const bool ctrlOrAlt = (Shift & 6) != 0;
    // Keypad "7" with IndiceBusqueda 2 adds "7" to box 2 and focuses it, which searches column 2;
    // Ctrl or Alt keys are left to the list.
    if (KeyCode == 8 || (!typed.isEmpty() && !ctrlOrAlt)) {
        // No box focused yet (below 0) means box 0.
        QComboBox* box = searchBox(std::max(0, IndiceBusqueda));
        QString text = box->currentText();
        if (KeyCode == 8)
            text.chop(1);
        else
            text += typed;
        box->setEditText(text);
        box->setFocus();
        return true;
    }
    return false;
}

void Lib_FrmCons3::editQuantity(bool ask, int step) {
    QTreeWidgetItem* item = selectedRow();
    if (!item)
        return; // no row, no quantity
    runSteps(QStringLiteral("ListView1_KeyDown"), {[&] {
                 const int column = IndiceColumna(QuantityColumn) - 1;
                 // With no Cantidad column it throws error 380, shown in the error box under
                 // "ListView1_KeyDown".
                 if (column < 0)
                     throw RuntimeError(380, QStringLiteral("Invalid property value"));
                 if (ask) {
                     const std::optional<QString> answer =
                         Prompter::instance().inputBox(QStringLiteral("Ingrese la Cantidad del Articulo..."),
                                                       QStringLiteral("Carga de Datos"), item->text(column));
                     if (!answer)
                         return true; // cancelled: nothing changes
                     const std::optional<double> quantity = ListRows::typedQuantity(*answer);
                     if (!quantity)
                         return true; // not a quantity: refused
                     item->setText(column, ListRows::enteredText(*quantity));
                     setChecked(item, true);
                     return true;
                 }
                 // "1" with Delete gives 0, so the row is unchecked and shows 0; Insert always
                 // checks the row.
                 const double q = ListRows::leadingNumber(item->text(column)) + step;
                 item->setText(column, ListRows::steppedText(q));
                 if (step > 0) {
                     setChecked(item, true);
                 } else if (ListRows::leadingNumber(item->text(column)) <= 0) {
                     setChecked(item, false);
                     item->setText(column, ListRows::enteredText(0));
                 }
                 return true;
             }});
}

// ---- commands ---------------------------------------------------------------------------------------

QString Lib_FrmCons3::cellOf(QTreeWidgetItem* item, const QString& caption) {
    // A caption that names no column gives the empty text, never another column's value.
    const int index = IndiceColumna(caption);
    return index > 0 ? cell(item, index) : QString();
}

void Lib_FrmCons3::acceptChecked() {
    // With no CampoDevuelto, the first column's caption is stored in it and used.
    if (CampoDevuelto.isEmpty() && ListView1->columnCount() > 0)
        CampoDevuelto = ListView1->headerItem()->text(0);
    // Values are appended; each load resets them to empty and Cancel to none.
    if (!Valores)
        Valores = QStringList();
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ListView1->topLevelItem(i);
        if (!isChecked(item))
            continue;
        Valores->append(cellOf(item, CampoDevuelto));
        if (UsaCantidades) {
            // Each returned row's quantity, in step with its value.
            if (!Cantidades)
                Cantidades = QStringList();
            // Appended alongside Valores, so index i of both lists belongs to the same row.
            Cantidades->append(cellOf(item, QuantityColumn));
        }
    }
}

void Lib_FrmCons3::acceptSelected() {
    QTreeWidgetItem* item = selectedRow();
    if (!item)
        return;
    // The value is the last one taken: CampoDevuelto's, or without it the last of CmpsDevueltos.
    QString taken;
    // Each caption's cell is appended in order; a caption that is not a column adds an empty text.
    if (CmpsDevueltos) {
        if (!Valores)
            Valores = QStringList();
        for (const QString& caption : *CmpsDevueltos) {
            taken = cellOf(item, caption);
            Valores->append(taken);
        }
    }
    // CmpsDevueltos {"Codigo","Nombre"} and no CampoDevuelto give the Nombre cell.
    if (!vb::trim(CampoDevuelto).isEmpty())
        taken = cellOf(item, CampoDevuelto);
    ValorDevuelto = taken;
}

void Lib_FrmCons3::CmdAceptar_Click() {
    // An error answered other than Ignore leaves the dialog open.
    const StepsOutcome outcome = runSteps(QStringLiteral("CmdAceptar_Click"), {[this] {
                                              if (CheckBoxes)
                                                  acceptChecked();
                                              else
                                                  acceptSelected();
                                              return true;
                                          }});
    // The values are the cells as shown; the lookup class reads them once the dialog hides.
    if (outcome == StepsOutcome::Completed)
        done(QDialog::Accepted);
}

void Lib_FrmCons3::cmdCancelar_Click() {
    // No outputs at all, so the lookup reads a cancel.
    ValorDevuelto = QString();
    CmpsDevueltos.reset();
    Valores.reset();
    done(QDialog::Rejected);
}

void Lib_FrmCons3::reject() {
    // Esc cancels as the button does.
    cmdCancelar_Click();
}

void Lib_FrmCons3::closeEvent(QCloseEvent* event) {
    // Closing the window is cancelling the lookup.
    if (isVisible())
        cmdCancelar_Click();
    event->accept();
}

void Lib_FrmCons3::CmdNueva_Click() {
    sql = SqlInicial;
    Form_Load();
    searchBox(0)->setFocus();
}

void Lib_FrmCons3::CmdNuevo_Click() {
    // The table's maintenance program of the suite; the dialog stays open and the list as it is.
    LookupStatements::Maintenance m = LookupStatements::maintenanceProgram(TablaConsulta);
    int32_t process = 0;
    MenuExes(m.entry, m.parameter, process);
}

void Lib_FrmCons3::CmdTodos_Click() {
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ListView1->topLevelItem(i);
        // Toggles each row's mark rather than setting them all.
        setChecked(item, !isChecked(item));
    }
}

void Lib_FrmCons3::reportShortage() {
    // F12 works only in article lists.
    if (!EsConsultaArticulos)
        return;
    QTreeWidgetItem* item = selectedRow();
    if (!item)
        return; // no row, nothing to report
    const int codeColumn = IndiceColumna(ShortageColumnCode);
    const int descriptionColumn = IndiceColumna(ShortageColumnDescription);
    const QString code = codeColumn > 0 ? cell(item, codeColumn) : QString();
    const QString description = descriptionColumn > 0 ? cell(item, descriptionColumn) : QString();
    // Written through gDB even when UsarUDBC chose the lookup database.
    reportStockShortage(gDB(), code, description);
}

void installListLookupDialog() {
    // From here on, ListLookupDialog::create makes this dialog.
    ListLookupDialog::seam().setFactory([] { return std::make_unique<Lib_FrmCons3>(); });
}
