/*
 * Shows a lookup's rows as a checkable tree under one root node, with a search box above it and
 * buttons to accept, cancel and rebuild. showModal loads the tree and shows the dialog; build
 * reads the statement in `sql` and hangs each row under the root, under the row named in its third
 * column (families), or under the node TreeKeys picks from the keys added so far (automatic).
 * m_nodes (by upper-cased key), m_order (insertion order) and m_keys (node to original key)
 * describe the same nodes and are filled and cleared together by addNode and clearNodes. Accepting
 * writes ValorDevuelto for the current node, or Valores for every ticked node, according to
 * CampoDevuelto.
 */
#include "Lib_FrmCons3Tree.h"

#include "KeyCodes.h"
#include "LookupModal.h"
#include "core/TratamientoErrores.h"
#include "db/DB_Dll.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/prompt/Prompter.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"
#include "platform/util/RunMode.h"
#include "platform/util/TextRules.h"
#include "platform/util/Twips.h"
#include "suitecontrols/lookup/LookupStatements.h"
#include "suitecontrols/lookup/StepRunner.h"
#include "suitecontrols/lookup/TreeKeys.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace {

/// How far below a ticked node its tick reaches.
constexpr int PropagationDepth = 6;

// Sizes and positions are given in twips and converted to pixels.
void place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(twipsRect(left, top, width, height));
}

} // namespace

Lib_FrmCons3Tree::Lib_FrmCons3Tree(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Lib_FrmCons3Tree"));
    setWindowTitle(QStringLiteral("Consulta..."));
    // The layout is fixed: resizing the window moves nothing.
    setFixedSize(twipsToPixels(5910), twipsToPixels(4755));

    picFields = new QWidget(this);
    picFields->setObjectName(QStringLiteral("picFields"));
    place(picFields, 0, 0, 5910, 4095);
    CmbSearch_0 = new QComboBox(picFields);
    CmbSearch_0->setObjectName(QStringLiteral("CmbSearch_0"));
    CmbSearch_0->setEditable(true);
    CmbSearch_0->setInsertPolicy(QComboBox::NoInsert);
    CmbSearch_0->setToolTip(QStringLiteral("F5 realiza nueva busqueda"));
    place(CmbSearch_0, 0, 0, 5895, 315);
    TreeV = new QTreeWidget(picFields);
    TreeV->setObjectName(QStringLiteral("TreeV"));
    TreeV->setHeaderHidden(true);
    TreeV->setColumnCount(1);
    TreeV->setRootIsDecorated(true);
    TreeV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    place(TreeV, 0, 330, 5895, 3705);

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    place(Frame1, 0, 4095, 5910, 615);
    const auto button = [this](const char* name, const QString& caption, int left) {
        auto* b = new QPushButton(caption, Frame1);
        b->setObjectName(QString::fromLatin1(name));
        // With no auto-default buttons, Enter does not press whichever button has the focus.
        b->setAutoDefault(false);
        place(b, left, 60, 1695, 495);
        return b;
    };
    CmdAceptar = button("CmdAceptar", QStringLiteral("&Aceptar"), 120);
    cmdCancelar = button("cmdCancelar", QStringLiteral("&Cancelar"), 2040);
    CmdNueva = button("CmdNueva", QStringLiteral("&Nueva Busqueda"), 3915);
    lblFieldName = new QLabel(this);
    lblFieldName->setObjectName(QStringLiteral("lblFieldName"));
    lblFieldName->hide();

    connect(CmdAceptar, &QPushButton::clicked, this, [this] { CmdAceptar_Click(); });
    connect(cmdCancelar, &QPushButton::clicked, this, [this] { cmdCancelar_Click(); });
    connect(CmdNueva, &QPushButton::clicked, this, [this] { CmdNueva_Click(); });
    // A double click accepts exactly as the Aceptar button does.
    connect(TreeV, &QTreeWidget::itemDoubleClicked, this, [this] { CmdAceptar_Click(); });
    connect(TreeV, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* node, int column) {
        if (column != 0 || !CheckBoxes)
            return;
        // Blocks the tree's signals so that ticking the children does not run this handler again
        // for each of them.
        const QSignalBlocker quiet(TreeV);
        propagate(node, node->checkState(0), 1);
    });
    connect(CmbSearch_0, &QComboBox::editTextChanged, this, [this] { incrementalSearch(); });
    connect(CmbSearch_0, &QComboBox::activated, this, [this] { incrementalSearch(); });
    // Keys reach the combo's line editor while it has the focus, so both objects are filtered.
    CmbSearch_0->installEventFilter(this);
    CmbSearch_0->lineEdit()->installEventFilter(this);
}

Lib_FrmCons3Tree::~Lib_FrmCons3Tree() = default;

void Lib_FrmCons3Tree::showModal() {
    Form_Load();
    LookupModal::show(*this);
}

// Clears the previous outcome list, unlike CmdNueva_Click, which rebuilds without touching it.
void Lib_FrmCons3Tree::Form_Load() {
    Valores = QStringList();
    clearNodes();
    build(builder());
}

Lib_FrmCons3Tree::Builder Lib_FrmCons3Tree::builder() const {
    // The statement's text decides the builder: any statement naming v_ta_familias is built from
    // the family statement.
    return vb::contains(sql, QStringLiteral("v_ta_familias")) ? Builder::Families : Builder::Automatic;
}

void Lib_FrmCons3Tree::ArmarTreeVFamilias() {
    build(Builder::Families);
}

void Lib_FrmCons3Tree::ArmarTreeVAutomatico() {
    build(Builder::Automatic);
}

void Lib_FrmCons3Tree::clearNodes() {
    const QSignalBlocker quiet(TreeV);
    TreeV->clear();
    m_nodes.clear();
    m_order.clear();
    m_keys.clear();
}

QTreeWidgetItem* Lib_FrmCons3Tree::addNode(const QString& parentKey, const QString& key, const QString& text) {
    // Keys are unique regardless of letter case, since m_nodes holds them upper-cased; a clash
    // throws error 35602, and a parent key not yet added throws 35601.
    if (m_nodes.contains(vb::upper(key)))
        throw RuntimeError(35602, QStringLiteral("Key is not unique in collection"));
    QTreeWidgetItem* node = nullptr;
    if (parentKey.isEmpty()) {
        // An empty parent key makes a top-level node.
        node = new QTreeWidgetItem(TreeV);
    } else {
        QTreeWidgetItem* parent = m_nodes.value(vb::upper(parentKey));
        if (!parent)
            throw RuntimeError(35601, QStringLiteral("Element not found"));
        node = new QTreeWidgetItem(parent);
    }
    node->setText(0, text);
    // Check boxes are added only when CheckBoxes is already set at build time.
    if (CheckBoxes) {
        node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
        node->setCheckState(0, Qt::Unchecked);
    }
    m_nodes.insert(vb::upper(key), node);
    m_order.push_back(node);
    // m_keys keeps the key as given, so codeOf and the root test see its original case.
    m_keys.insert(node, key);
    return node;
}

void Lib_FrmCons3Tree::build(Builder b) {
    const QString routine =
        b == Builder::Families ? QStringLiteral("ArmarTreeVFamilias") : QStringLiteral("ArmarTreeVAutomatico");
    // Blocked signals keep the check states set by addNode from reaching the itemChanged handler.
    const QSignalBlocker quiet(TreeV);
    std::vector<std::vector<Variant>> rows;
    Recordset rs;
    const std::vector<Step> steps = {
        [this] {
            clearNodes();
            // The root is added first, so the tree shows it even when the statement yields no
            // rows.
            addNode(QString(), TreeKeys::rootKey(), QStringLiteral("Consulta..."))->setExpanded(true);
            return true;
        },
        [this, b] {
            // The families builder replaces `sql`, so a later rebuild reads the family statement
            // too.
            if (b == Builder::Families)
                sql = LookupStatements::familyStatement();
            return true;
        },
        [this, &rs] {
            DB_Dll& db = gDB();
            db.AbrirRecordset(sql, rs, &db.gCnn(), ado::OpenForwardOnly, ado::LockReadOnly, -1, true);
            // The database layer has said why it could not: the tree keeps its root.
            return rs.state() == ado::StateOpen;
        },
        [&rs] { return !(rs.bof() && rs.eof()); },
        [&rs, &rows] {
            rs.moveFirst();
            rs.moveLast();
            rs.moveFirst();
            // getRows returns one vector per field: rows[0] the codes, rows[1] the descriptions,
            // rows[2] the parents for families.
            rows = rs.getRows();
            return true;
        },
    };
    const StepsOutcome outcome = runSteps(routine, steps);
    // Any outcome other than Completed, or fewer than two fields, leaves the tree holding only the
    // root.
    if (outcome != StepsOutcome::Completed || rows.size() < 2)
        return;

    const ClsHerramientas& h = ClsHerramientas::instance();
    const size_t count = rows[0].size();
    for (size_t r = 0; r < count; ++r) {
        for (;;) {
            try {
                const QString code = h.ValorCampo(rows[0][r]).toString();
                const QString key = TreeKeys::keyOf(code);
                // Each node reads "code - description", e.g. code 12 with description Tools gives
                // "12 - Tools".
                const QString text = code + QStringLiteral(" - ") + h.ValorCampo(rows[1][r]).toString();
                QString parent = TreeKeys::rootKey();
                if (b == Builder::Families) {
                    // A null or absent parent field leaves the row under the root.
                    const Variant relative = rows.size() > 2 ? rows[2][r] : Variant::null();
                    if (!relative.isNull())
                        parent = TreeKeys::keyOf(relative.toString());
                } else {
                    QStringList keys;
                    // The candidates are every key added so far, in insertion order, so a row can
                    // only hang under a row read before it.
                    for (QTreeWidgetItem* node : m_order)
                        keys << m_keys.value(node);
                    const int best = TreeKeys::automaticParent(keys, key);
                    if (best >= 0)
                        parent = keys[best];
                }
                addNode(parent, key, text);
                break;
            } catch (const RuntimeError& e) {
                const int answer = TratamientoErrores(e.info(), Variant(), Variant(routine));
                // Retry runs the same row again (never when unattended), Ignore skips the row, and
                // any other answer stops the build, keeping the nodes added so far.
                if (answer == mb::Retry && !runmode::unattended())
                    continue;
                if (answer == mb::Ignore)
                    break;
                return;
            }
        }
    }
}

QString Lib_FrmCons3Tree::codeOf(const QTreeWidgetItem* node) const {
    // Drops the first character of the node's stored key; a node without a key gives an empty
    // string.
    return m_keys.value(const_cast<QTreeWidgetItem*>(node)).mid(1);
}

void Lib_FrmCons3Tree::propagate(QTreeWidgetItem* node, Qt::CheckState state, int depth) {
    // Depth starts at 1 for the ticked node's children, so the state reaches six levels below it
    // and stops at the seventh.
    if (depth > PropagationDepth)
        return;
    for (int i = 0; i < node->childCount(); ++i) {
        QTreeWidgetItem* child = node->child(i);
        child->setCheckState(0, state);
        propagate(child, state, depth + 1);
    }
}

void Lib_FrmCons3Tree::incrementalSearch() {
    const QString text = CmbSearch_0->currentText();
    // Picks the first match in insertion order; with no match, the current node stays as it was.
    for (QTreeWidgetItem* node : m_order) {
        if (TreeKeys::matches(node->text(0), text)) {
            TreeV->setCurrentItem(node);
            TreeV->scrollToItem(node);
            return;
        }
    }
}

void Lib_FrmCons3Tree::serverSearch() {
    const LookupStatements::ServerSearch s =
        LookupStatements::treeServerSearch(sql, CmbSearch_0->currentText(), gDB().connectionDialect());
    m_orderTail = s.tail;
    m_queryHead = s.head;
    sql = s.sql;
    // Clearing the box runs the incremental search on empty text before the tree is rebuilt.
    CmbSearch_0->setEditText(QString());
    m_queryHead = sql;
    Form_Load();
}

bool Lib_FrmCons3Tree::eventFilter(QObject* watched, QEvent* event) {
    // A typed key reaches the combo box, which has the focus for its editor; its own handling would
    // open an empty drop-down list on the arrows.
    if ((watched == CmbSearch_0 || watched == CmbSearch_0->lineEdit()) && event->type() == QEvent::KeyPress) {
        // Only F5 and the list-move keys are consumed; a list-move key just moves the focus to the
        // tree, without being passed on to it.
        const int code = keycodes::keyCodeOf(static_cast<QKeyEvent*>(event));
        if (code == keycodes::F5) {
            serverSearch();
            return true;
        }
        if (keycodes::isListMove(code)) {
            TreeV->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

std::optional<QString> Lib_FrmCons3Tree::lookupValue(const QString& table, const QString& code, const QString& column) {
    Recordset rs;
    // Returns the field named by CampoDevuelto from the row found in `table`, or nothing when the
    // code is not there.
    if (!gDB().ExisteEnTabla(table, code, column, &rs, Variant(8), QString(), true))
        return std::nullopt;
    return ClsHerramientas::instance().ValorCampo(rs.value(CampoDevuelto)).toString();
}

void Lib_FrmCons3Tree::acceptChecked() {
    // Starts a list when none is held, so ticked codes are appended to any list already kept.
    if (!Valores)
        Valores = QStringList();
    for (QTreeWidgetItem* node : m_order) {
        // The root stands for the whole lookup: it is never a result.
        if (node->checkState(0) != Qt::Checked || m_keys.value(node) == TreeKeys::rootKey())
            continue;
        const QString code = codeOf(node);
        if (vb::equals(CampoDevuelto, QStringLiteral("IDFAMILIA")) ||
            vb::equals(CampoDevuelto, QStringLiteral("CODIGO"))) {
            // For families and codes, the trimmed code itself is the result, with no database
            // lookup.
            Valores->append(vb::trim(code));
        } else if (vb::equals(CampoDevuelto, QStringLiteral("IDPOSICION"))) {
            // A position is appended only when MA_POSICIONES has that code.
            if (const auto value = lookupValue(QStringLiteral("MA_POSICIONES"), code, QStringLiteral("IDPOSICION")))
                Valores->append(*value);
        }
    }
}

void Lib_FrmCons3Tree::acceptSelected() {
    QTreeWidgetItem* node = TreeV->currentItem();
    // Having no current node raises error 91 instead of returning an empty value.
    if (!node)
        throw RuntimeError(91, QStringLiteral("Object variable or With block variable not set"));
    const bool root = m_keys.value(node) == TreeKeys::rootKey();
    const QString code = codeOf(node);
    // The root gives an empty value, and a code the table lacks also gives an empty value; any
    // other CampoDevuelto leaves ValorDevuelto as it was.
    if (vb::equals(CampoDevuelto, QStringLiteral("IDFAMILIA"))) {
        ValorDevuelto = root ? QString()
                             : lookupValue(QStringLiteral("@admin_V_TA_FAMILIAS"), code, QStringLiteral("IDFAMILIA"))
                                   .value_or(QString());
    } else if (vb::equals(CampoDevuelto, QStringLiteral("IDPOSICION"))) {
        ValorDevuelto =
            root ? QString()
                 : lookupValue(QStringLiteral("MA_POSICIONES"), code, QStringLiteral("IDPOSICION")).value_or(QString());
    } else if (vb::equals(CampoDevuelto, QStringLiteral("CODIGO"))) {
        std::optional<QString> value;
        if (!root) {
            // TA_CCOSTO is tried first, and MA_CUENTAS only when TA_CCOSTO does not have the code.
            value = lookupValue(QStringLiteral("TA_CCOSTO"), code, QStringLiteral("CODIGO"));
            if (!value)
                value = lookupValue(QStringLiteral("MA_CUENTAS"), code, QStringLiteral("CODIGO"));
        }
        ValorDevuelto = value.value_or(QString());
    }
}

void Lib_FrmCons3Tree::CmdAceptar_Click() {
    const StepsOutcome outcome = runSteps(QStringLiteral("CmdAceptar_Click"), {[this] {
                                              if (CheckBoxes)
                                                  acceptChecked();
                                              else
                                                  acceptSelected();
                                              return true;
                                          }});
    // The dialog closes only on a completed run, so a failed accept leaves it open.
    if (outcome == StepsOutcome::Completed)
        done(QDialog::Accepted);
}

void Lib_FrmCons3Tree::cmdCancelar_Click() {
    // Cancelling empties all three outcomes, unlike closing the window through reject.
    ValorDevuelto = QString();
    CmpsDevueltos.reset();
    Valores.reset();
    done(QDialog::Rejected);
}

void Lib_FrmCons3Tree::CmdNueva_Click() {
    // Rebuilds from the current `sql`, which includes any narrowing done by F5.
    build(builder());
}

void Lib_FrmCons3Tree::reject() {
    // Closing the window unloads it without accepting: the outcome keeps what it held.
    clearNodes();
    done(QDialog::Rejected);
}

void Lib_FrmCons3Tree::closeEvent(QCloseEvent* event) {
    // The nodes are dropped, but the outcome fields are left as they were.
    clearNodes();
    event->accept();
}

void installTreeLookupDialog() {
    // Each lookup gets a new dialog from this factory.
    TreeLookupDialog::seam().setFactory([] { return std::make_unique<Lib_FrmCons3Tree>(); });
}
