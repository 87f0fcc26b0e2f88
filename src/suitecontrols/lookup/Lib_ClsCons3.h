#pragma once

#include "platform/util/Variant.h"

#include <QString>
#include <QStringList>
#include <optional>

/// The front end of the suite's lookups. A caller asks it for a lookup on a table, a view or a ready
/// statement; it composes the statement (from the definition file "consultas.klb", from the table's own
/// columns, or from what the caller passed), shows the list dialog or the tree dialog modally and hands
/// the chosen values back through ValorDevuelto, Valores and Cantidades. Three small pickers reuse the
/// list dialog without a database.
///
/// Every lookup and picker uses a fresh dialog, unloaded and released before the call returns. Checks and
/// CampoDevuelto are one-shot: every lookup resets them, also a cancelled one. Database errors are shown
/// by the database layer; a lookup whose statement cannot be opened ends without a choice.
class Lib_ClsCons3 {
public:
    /// Reads the lookup settings through Cfg, so the ERP connection must be open.
    Lib_ClsCons3();
    Lib_ClsCons3(const Lib_ClsCons3&) = delete;
    Lib_ClsCons3& operator=(const Lib_ClsCons3&) = delete;

    // ---- public members, in their declared order ----------------------------------------------
    Variant StkNivel1; ///< colour numbers of the four stock levels ("Stk_Nivel1" ..); an empty one is 0
    Variant StkNivel2;
    Variant StkNivel3;
    Variant StkNivel4;
    QString MuestraStock; ///< "MostrarStockenConsultas" as stored; "SI" paints article rows by stock
    std::optional<QStringList> CmpsDevueltos; ///< empty at creation; the lookups take their own argument
    std::optional<QStringList> Valores;       ///< values of the last lookup or check picker; nothing on cancel
    std::optional<QStringList> Cantidades;    ///< quantities of the last list lookup, in step with Valores
    bool Checks = false;                      ///< the next lookup shows check boxes
    Variant ValorDevuelto;                    ///< the value of the last single choice
    QString gConnString;                      ///< connection text; when empty, gDB's is taken
    QString gRutaMascaraConsultas;            ///< full path of "consultas.klb"
    bool gUsarMascarasConsultas = false;      ///< bare table names take their definition from the file
    bool UsaCantidades = false;               ///< the list lets the user enter a quantity per row
    QString CampoDevuelto;                    ///< column whose value becomes ValorDevuelto; reset after each lookup

    /// A lookup. `sql` is a table or view name, or a whole statement (it holds SELECT). `CmpsDevueltos`
    /// names further columns a single choice returns; it is emptied and released at the end. `Clave` is
    /// the first search text; `CampoBusqueda` the column to order by and search (it may come back set);
    /// `Where` an extra condition (it comes back framed as the lookup used it). `SentenciaOpcional` is
    /// used instead of a statement built from the table's columns; `TreeView` shows the tree dialog;
    /// `ValoresDefault` lists the values whose rows start checked.
    void ConsultaSearch(const QString& sql, std::optional<QStringList>& CmpsDevueltos, const QString& Clave,
                        QString& CampoBusqueda, QString& Where, const QString& SentenciaOpcional = QString(),
                        bool TreeView = false, const QString& ValoresDefault = QString());
    /// One choice among `opciones`: the chosen text, empty when cancelled.
    QString MenuOpciones(const QString& Titulo, const QStringList& opciones);
    /// Several choices: each option begins with its state ("1" checked). Returns the empty text; the
    /// checked options' texts are in Valores (nothing when cancelled). `CmpsDevueltos` is not used.
    QString CheckOpciones(const QString& Titulo, const Variant& CmpsDevueltos, const QStringList& opciones);
    /// One line of a text file: the chosen line, empty when cancelled or when the file does not exist
    /// (which is said). `Separador` is not used.
    QString ConsultaDesdeArchivo(const QString& Titulo, const QString& QueArchivo,
                                 const QString& Separador = QString());
    /// Kept for the suite's callers; does nothing.
    void GrabaConsultaDefault();

    /// Whether the list searches for text anywhere in a column ("UsaConsultaLike" is "SI").
    bool usaLike() const { return m_usaLike; }

private:
    enum class Picker { Menu, Check, File };
    QString pick(Picker kind, const QString& Titulo, const QStringList& opciones, const QString& QueArchivo);
    /// The statement of a lookup on a bare table name; nothing when the lookup must end here.
    std::optional<QString> tableStatement(const QString& sql, QString& CampoBusqueda, const QString& Where,
                                          const QString& SentenciaOpcional, int rowCap, bool& definitionMissing);
    std::optional<QString> defaultWayStatement(const QString& sql, QString& CampoBusqueda, const QString& Where,
                                               const QString& SentenciaOpcional, int rowCap);
    void showList(const QString& statement, std::optional<QStringList>& callerColumns, const QString& Clave,
                  const QString& CampoBusqueda, const QString& ValoresDefault);
    void showTree(const QString& statement);
    void endLookup(std::optional<QStringList>& callerColumns);

    bool m_usaLike = false;
};

/// The program's one lookup object, created on first use (after the ERP connection is open) and kept
/// until the process ends.
Lib_ClsCons3& gConsultas();

/// Makes gConsultas the lookup object start-up configures (LookupService).
void installLookupService();
