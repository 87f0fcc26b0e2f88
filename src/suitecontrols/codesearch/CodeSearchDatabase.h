#pragma once

#include "platform/korvex/ClsHerramientas.h"
#include "platform/recordset/BackendKind.h"
#include "platform/util/RuntimeError.h"
#include "platform/util/Variant.h"
#include "suitecontrols/codesearch/ColumnMap.h"
#include "suitecontrols/codesearch/SearchStatements.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class Connection;

/// One line of the search results: what the list shows, and the code it stands for.
struct SearchEntry {
    QString description;
    QString code;
    /// The list's text: the description, 50 blanks and the code.
    QString itemText() const { return description + QString(50, u' ') + code; }
};

/// How an add ended.
enum class AddOutcome {
    NothingToDo, ///< no table or no text
    Duplicate,   ///< the description exists: the user was told, nothing written
    Failed,      ///< the user was told; nothing was written
    Added,       ///< the new row (and a new reason's input rows) were written
};

/// The database side of the code search control: its own connection, opened from its connection text,
/// its settings read through the ERP's settings procedure, its searches, and the adds of new codes.
///
/// Errors of the opening and of the settings procedure are put to the user through the control's own
/// error box (TratamientoErrores, which writes no log) and handled by the answer: 4 runs the failed step
/// again, 5 goes on with the next, anything else leaves. Searches never show a box: a failed search
/// writes one line to the error log and gives no rows. Values typed by the user reach the statements
/// escaped for the connection's database. Not copyable.
class CodeSearchDatabase {
public:
    CodeSearchDatabase();
    ~CodeSearchDatabase();
    CodeSearchDatabase(const CodeSearchDatabase&) = delete;
    CodeSearchDatabase& operator=(const CodeSearchDatabase&) = delete;

    /// The connection text; never logged or shown.
    const QString& connectionText() const { return m_connectionText; }
    void setConnectionText(const QString& text) { m_connectionText = text; }
    /// True once the connection opened (`ConexionAbierta`).
    bool ConexionAbierta() const { return m_open; }
    /// The connection (`Conexion`), made empty the first time it is asked for.
    Connection& Conexion();
    /// The database the connection speaks to (the connection text's, before it opens).
    BackendKind kind();

    /// Opens the connection from the connection text and reads the two settings that disable the
    /// article search and every search ("SI" in any letter case disables). A blank text opens nothing.
    void AbrirConexion(bool& deshabilitarArticulos, bool& deshabilitarTodos);
    /// One setting through the procedure "sp1_getCfg": its Valor (one blank when the key is unknown),
    /// with its ValorAux in `ValorAux`. For the "Mensaje_" keys an empty Valor gives the ValorAux.
    QString sp_Cfg(const QString& Campo, QString& ValorAux);
    QString sp_Cfg(const QString& Campo);
    /// True while sp_Cfg lets pending window events run: a search must not start then.
    bool busy() const { return m_busy; }

    /// Runs a search statement: each row's first `descriptionColumns` values (joined by blanks when
    /// several) and the code after them. A failure logs one line and gives no rows.
    std::vector<SearchEntry> search(const QString& statement, int descriptionColumns);
    /// The condition that narrows clients and suppliers to `usuario`'s salesman: "" when the user has
    /// none or no user is set; nullopt when it cannot be read.
    std::optional<QString> salesmanCondition(const QString& usuario);
    /// Whether a new code may be added to `tabla` by `usuario` (no user: every addable table), and the
    /// width of its codes in `largoCodigo`. False while the connection is not open.
    bool AltaDisponible(const QString& tabla, const QString& usuario, int16_t& largoCodigo);
    /// Adds `typed` (trimmed) as a new description with the next code of `columns.tabla`, and the input
    /// rows of a new reason, in one transaction. Tells the user of a duplicate or a failure. The new
    /// code, with its leading blanks, comes back in `newCode`.
    AddOutcome addNewCode(const SearchColumns& columns, const QString& typed, int largoCodigo, const QString& cuenta,
                          QString& newCode);

    /// The control's error box: "Ha ocurrido el Siguiente Error (n) description", titled with the
    /// error's source, " - " and the routine when given, and " Aviso al operador!!! "; Abort, Retry and
    /// Ignore with the critical icon unless `Botones` says otherwise. Returns the answer, 0 (and shows
    /// nothing) when the error number is 0. Writes no log.
    static int TratamientoErrores(const ErrorInfo& error, const Variant& Botones = Variant(),
                                  const Variant& Rutina = Variant());
    /// The message of a failed add: the table, then `statement` when one was built.
    static QString addFailedMessage(const QString& tabla, const QString& statement, bool statementOnItsLine);

    /// The name of the settings procedure.
    static constexpr const char* SettingsProcedure = "sp1_getCfg";

private:
    std::unique_ptr<Connection> m_connection;
    ClsHerramientas m_herramientas;
    QString m_connectionText;
    bool m_open = false;
    bool m_busy = false;
};
