#pragma once

#include "platform/util/Seam.h"

#include "platform/util/Variant.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

/// How the list dialog's load ended.
enum class LoadOutcome {
    Loaded, ///< the statement ran and the rows are in the list (or there was no statement to run)
    Failed, ///< the statement could not be opened: the database layer has said why, the list is empty
};

/// What the lookup class needs of the list lookup dialog (Lib_FrmCons3): its public members, which the
/// class sets before the dialog is shown and reads back once the modal show returns, and the few steps
/// the class takes on it. The dialog itself lives in the ui library and installs itself here
/// (setFactory), so the lookup class never depends on widgets; a run without widgets gets a dialog that
/// shows nothing and returns as if cancelled.
///
/// A collection that is "nothing" is an empty optional; an empty collection is an empty list.
class ListLookupDialog {
public:
    virtual ~ListLookupDialog() = default;

    // ---- public members, in their declared order ------------------------------------------------
    Variant StkNivel1; ///< colour numbers (red in the low byte) of the four stock levels
    Variant StkNivel2;
    Variant StkNivel3;
    Variant StkNivel4;
    QString MuestraStock;                     ///< "SI" (any case): article rows are painted by stock level
    QString sql;                              ///< the statement; blank: run nothing
    QString CampoDevuelto;                    ///< caption of the column whose value is returned
    std::optional<QStringList> CmpsDevueltos; ///< captions of further columns a single choice returns
    bool CheckBoxes = false;
    QString gConnString;
    Variant ValorDevuelto; ///< the single choice's value
    QString FiltroInicial; ///< first text of the first search box
    QString CampoBusqueda;
    bool OrdenarPorLwv = false; ///< the list keeps itself sorted
    std::optional<QStringList> Valores;
    std::optional<QStringList> Cantidades;
    bool UsaCantidades = false;
    QString ValoresDefault;          ///< comma-separated values whose rows start checked
    bool CfgUsaConsultaLIKE = false; ///< F5 finds the text anywhere in a column, not only at its start
    bool GrabarCfg = false;          ///< save the column widths when the dialog unloads
    bool UsarUDBC = false;           ///< run the statement through gDBConsultas instead of gDB

    // ---- what the lookup class does with it ----------------------------------------------------
    /// Loads the dialog when it is not loaded yet (running its statement); the outcome of that load.
    virtual LoadOutcome load() = 0;
    /// Unchecks every row (loading the dialog first).
    virtual void uncheckAllRows() = 0;
    /// Loads the dialog when needed and shows it modally: returns once it is hidden.
    virtual void showModal() = 0;
    /// Unloads the dialog (saves the widths when asked to, empties the list).
    virtual void unload() = 0;

    // ---- the option pickers, which fill the list themselves ------------------------------------
    virtual void setCaption(const QString& caption) = 0;
    virtual void hideNewSearch() = 0; ///< hides "&Nueva Busqueda"
    virtual void setListCheckBoxes(bool on) = 0;
    /// Replaces the list's columns with one column captioned `caption`, as wide as the list, and makes
    /// the first search box as wide too.
    virtual void useSingleColumn(const QString& caption) = 0;
    virtual void addRow(const QString& text, bool checked) = 0;
    /// The screen's width, where the window is shown, in twips.
    virtual double screenWidth() const = 0;
    virtual void setWindowWidth(double twips) = 0;

    /// A new dialog, from the installed factory; without one, a dialog that shows nothing and returns as
    /// if cancelled.
    static std::unique_ptr<ListLookupDialog> create() { return seam().make(); }
    static Seam<ListLookupDialog>& seam();
};
