#pragma once

#include "suitecontrols/lookup/TreeLookupDialog.h"

#include <QDialog>
#include <QHash>
#include <QString>
#include <optional>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

/// The tree lookup dialog: the rows of a statement as a tree (TreeV) under the root "Consulta...", either
/// the family tree, whose parents the family view names, or a tree whose nodes hang under the node with
/// the longest code that begins their own. Typing in the search box (CmbSearch_0) selects the first node
/// whose code or description begins with the text; F5 searches the descriptions on the server. With check
/// boxes, ticking a node ticks what lies below it. Its layout is fixed.
class Lib_FrmCons3Tree : public QDialog, public TreeLookupDialog {
    Q_OBJECT
public:
    explicit Lib_FrmCons3Tree(QWidget* parent = nullptr);
    ~Lib_FrmCons3Tree() override;

    void ArmarTreeVFamilias() override;
    void showModal() override;

    /// Builds the tree of the statement in `sql` (each row under the longest existing prefix of its code).
    void ArmarTreeVAutomatico();
    /// Loads the tree: a new empty Valores, then the family or the automatic tree.
    void Form_Load();
    void CmdAceptar_Click();
    void cmdCancelar_Click();
    void CmdNueva_Click();
    /// F5 in the search box: descriptions holding the text, and the tree loaded again.
    void serverSearch();

    QWidget* picFields;
    QTreeWidget* TreeV;
    QComboBox* CmbSearch_0;
    QFrame* Frame1;
    QPushButton* CmdAceptar;
    QPushButton* cmdCancelar;
    QPushButton* CmdNueva;
    QLabel* lblFieldName;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    enum class Builder { Families, Automatic };
    Builder builder() const;
    void build(Builder b);
    void clearNodes();
    QTreeWidgetItem* addNode(const QString& parentKey, const QString& key, const QString& text);
    void incrementalSearch();
    void propagate(QTreeWidgetItem* node, Qt::CheckState state, int depth);
    QString codeOf(const QTreeWidgetItem* node) const;
    /// The return column's value in the row of `table` whose `column`, trimmed, is the code.
    std::optional<QString> lookupValue(const QString& table, const QString& code, const QString& column);
    void acceptChecked();
    void acceptSelected();

    QString m_queryHead;                      ///< the statement before its order, as F5 extends it
    QString m_orderTail;                      ///< the order F5 puts back
    QHash<QString, QTreeWidgetItem*> m_nodes; ///< by key, letter case ignored
    std::vector<QTreeWidgetItem*> m_order;    ///< in the order they were added
    QHash<QTreeWidgetItem*, QString> m_keys;  ///< each node's key as given
};

/// Makes Lib_FrmCons3Tree the tree dialog of the program's lookups.
void installTreeLookupDialog();
