#pragma once

#include "platform/util/Seam.h"

#include "platform/util/Variant.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

/// What the lookup class needs of the tree lookup dialog (Lib_FrmCons3Tree): its public members, in the
/// order the list dialog declares the same ones, and its modal show. The dialog lives in the ui library
/// and installs itself here; a run without widgets gets one that shows nothing and returns as if
/// cancelled.
class TreeLookupDialog {
public:
    virtual ~TreeLookupDialog() = default;

    QString sql;
    QString CampoDevuelto; ///< "IDFAMILIA", "IDPOSICION" or "CODIGO" (any case)
    std::optional<QStringList> CmpsDevueltos;
    bool CheckBoxes = false;
    QString gConnString;
    Variant ValorDevuelto;
    QString FiltroInicial;
    QString CampoBusqueda;
    bool OrdenarPorLwv = false;
    std::optional<QStringList> Valores;
    std::optional<QStringList> Cantidades;
    bool UsaCantidades = false;

    /// Builds the family tree from the family view.
    virtual void ArmarTreeVFamilias() = 0;
    /// Loads the dialog and shows it modally: returns once it is hidden.
    virtual void showModal() = 0;

    static std::unique_ptr<TreeLookupDialog> create() { return seam().make(); }
    static Seam<TreeLookupDialog>& seam();
};
