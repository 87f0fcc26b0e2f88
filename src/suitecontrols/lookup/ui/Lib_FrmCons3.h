#pragma once

#include "platform/recordset/Recordset.h"
#include "suitecontrols/lookup/ListLookupDialog.h"

#include <QDialog>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class ColumnScroller;
class DB_Dll;
class ListWindowLayout;
class LookupListView;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QScrollBar;
class QTreeWidget;
class QTreeWidgetItem;

/// The list lookup dialog: the rows of one statement in a multi-column list (ListView1), one search box
/// per column above it (CmbSearch_0, CmbSearch_1 ...), and the buttons to accept, cancel, search anew,
/// open the table's maintenance program and invert the checks. Typing searches the rows on screen; F5
/// narrows the statement on the server; F12 reports an article as a stock shortage.
///
/// The lookup class sets the public members, shows the dialog modally and reads the outcome once it
/// hides. Accepting or cancelling only hides it; unload() ends it.
class Lib_FrmCons3 : public QDialog, public ListLookupDialog {
    Q_OBJECT
public:
    explicit Lib_FrmCons3(QWidget* parent = nullptr);
    ~Lib_FrmCons3() override;

    // ---- ListLookupDialog ------------------------------------------------------------------------
    LoadOutcome load() override;
    void uncheckAllRows() override;
    void showModal() override;
    void unload() override;
    void setCaption(const QString& caption) override;
    void hideNewSearch() override;
    void setListCheckBoxes(bool on) override;
    void useSingleColumn(const QString& caption) override;
    void addRow(const QString& text, bool checked) override;
    double screenWidth() const override;
    void setWindowWidth(double twips) override;
    /// An option picker's list: one column, as wide as the list.
    bool singleColumn() const { return m_singleColumn; }

    // ---- the dialog's public methods ---------------------------------------------------------------
    /// Places and sizes the search boxes, the list, the strip, the scroll bar and the window from the
    /// column widths.
    void CalcularAncho();
    /// Reads every row of the open statement into the list (the arguments have no effect).
    void Leer(long Cdesde, int Cuantas);
    /// Builds the column headers and search boxes from the fields of the open statement.
    void Encolumnar();
    /// Runs the load again with the statement ordered by `Cual` (a date column).
    void OrdenarPorFecha(const QString& Cual);
    /// The 1-based index of the first row whose value in column `Clave` (0 or less: the first column; k:
    /// column k + 1) begins with `QueValor`, trimmed and letter case ignored; 0 when none does.
    long Busqueda(long Clave, const QString& QueValor);
    /// The 1-based position of the first column whose caption is `Columna` (trimmed, letter case
    /// ignored); 0 when none is.
    int16_t IndiceColumna(const QString& Columna);

    // ---- the handlers the user's actions run -----------------------------------------------------
    /// A key down in the list: `KeyCode` as the platform numbered it (13 Enter, 45 Insert ...), `Shift`
    /// 1 Shift, 2 Ctrl, 4 Alt, added; `typed` the character the key types, if any. True when handled.
    bool ListView1_KeyDown(int KeyCode, int Shift, const QString& typed = QString());
    void CmdAceptar_Click();
    void cmdCancelar_Click();
    void CmdNueva_Click();
    void CmdNuevo_Click();
    void CmdTodos_Click();
    void ListView1_ColumnClick(int column);
    /// F5 in search box `index`: narrows the statement with the box's text and loads again. A list
    /// without a statement, or a box without a field (the option pickers), has nothing to narrow.
    void serverSearch(int index);
    /// F12: reports the selected article as a stock shortage.
    void reportShortage();

    // ---- controls ----------------------------------------------------------------------------------
    QWidget* picFields;
    LookupListView* ListView1;
    std::vector<QComboBox*> CmbSearch;
    QScrollBar* HScroll1;
    QFrame* Frame1;
    QPushButton* CmdAceptar;
    QPushButton* cmdCancelar;
    QPushButton* CmdNueva;
    QPushButton* CmdNuevo;
    QPushButton* CmdTodos;
    QLabel* Label1;
    QLabel* lblFieldName;

    // ---- state -------------------------------------------------------------------------------------
    int IndiceBusqueda = 0; ///< the search box that last had the focus
    QString SqlActual;      ///< the statement without its ordering tail, as F5 extends it
    QString SqlInicial;     ///< the statement of the first load
    QString SqlOrden;       ///< the ordering or grouping tail F5 puts back
    QString TablaConsulta;  ///< the lookup's table: key of the saved widths
    bool EsConsultaArticulos = false;
    long CantidadFilas = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    LoadOutcome Form_Load();
    void LeerAnchosColumnas();
    void GrabarAnchosColumnas();
    QComboBox* searchBox(int index);
    void incrementalSearch(int index);
    /// A key down in search box `index`: F5, the list moves and Enter act; true when one did.
    bool searchBoxKey(int index, int keyCode);
    void readRow(QTreeWidgetItem* item, const std::vector<QString>& values);
    DB_Dll& database() const;
    /// The text of a row's cell in the 1-based column `index` (1 the row's own text).
    static QString cell(const QTreeWidgetItem* item, int index);
    bool isChecked(const QTreeWidgetItem* item) const;
    void setChecked(QTreeWidgetItem* item, bool on);
    QTreeWidgetItem* selectedRow() const;
    void editQuantity(bool ask, int step);
    QString cellOf(QTreeWidgetItem* item, const QString& caption);
    void acceptChecked();
    void acceptSelected();
    void applySorting();

    Recordset RsConsulta;
    std::vector<QString> m_boxFields; ///< the field each search box filters by
    bool m_loaded = false;
    LoadOutcome m_loadOutcome = LoadOutcome::Loaded;
    int m_sortColumn = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_sorting = false;
    bool m_singleColumn = false; ///< an option picker's one column, as wide as the list
    std::unique_ptr<ListWindowLayout> m_layout;
    ColumnScroller* m_scroller = nullptr; ///< moves the boxes with the columns
};

/// Makes Lib_FrmCons3 the list dialog of the program's lookups.
void installListLookupDialog();
