/*
 * Owns the code search control's database work: opening its connection, reading settings through a
 * procedure, running searches and adding new codes. Failures in opening and in reading settings go
 * through runStep, which shows the control's error box and repeats the step, moves on or gives up
 * depending on the answer. Searches and the rights checks catch their own errors and give empty or
 * negative results. Adds run inside a transaction that is rolled back on any failure. m_open gates
 * searches and the rights check. m_busy is true only while sp_Cfg lets pending window events run.
 */
#include "CodeSearchDatabase.h"

#include "platform/prompt/Prompter.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/ConnectionText.h"
#include "platform/recordset/Recordset.h"
#include "platform/recordset/sqlite/SqliteBackend.h"
#include "platform/util/Clock.h"
#include "platform/util/ErrorLog.h"
#include "platform/util/TextRules.h"
#include "platform/util/WorkGuard.h"
#include "suitecontrols/codesearch/AddableTables.h"
#include "suitecontrols/codesearch/CodeText.h"

#include <mutex>

namespace {

// The first line of every failed-add message; addFailedMessage adds the table and the statement
// after it.
const QString AddFailed = QStringLiteral("ERROR EN EL ALTA DIRECTA, UTILICE LA OPCION DEL MENÚ CORRESPONDIENTE.");
const QString Crlf = QStringLiteral("\r\n");

enum class Next { Retry, Go, Leave };

/// Runs one step; a failure goes to the control's error box, and the answer decides.
template <typename Step> Next runStep(Step&& step, const Variant& rutina = Variant()) {
    // A Retry answer runs the same step again. Ignore counts as success. Any other answer leaves,
    // including 0, which comes back when the box could not be shown or the error number is 0.
    for (;;) {
        try {
            step();
            return Next::Go;
        } catch (const RuntimeError& e) {
            const int answer = CodeSearchDatabase::TratamientoErrores(e.info(), Variant(), rutina);
            if (answer == mb::Retry)
                continue;
            return answer == mb::Ignore ? Next::Go : Next::Leave;
        }
    }
}

/// A SQLite file has no procedures: the settings procedure answers from the ERP's settings table.
void registerSettingsStandIn() {
    // Registered once per process, however many controls are created, so the backend never sees
    // the procedure twice.
    static std::once_flag once;
    std::call_once(once, [] {
        SqliteBackend::registerProcedure(
            QLatin1String(CodeSearchDatabase::SettingsProcedure),
            QStringLiteral("SELECT VALOR AS Valor, VALORAUX AS ValorAux FROM TA_CONFIGURACION WHERE CLAVE = ?"));
    });
}

// The settings whose long text may be kept in ValorAux instead of Valor.
bool isMessageKey(const QString& campo) {
    for (const char* key : {"Mensaje_Respuesta", "Mensaje_Recibido", "Mensaje_Bienvenida", "Mensaje_FueraHorario",
                            "Mensaje_ContactosIgnorados"})
        if (vb::equals(campo, QLatin1String(key)))
            return true;
    return false;
}

void logFailedSearch(const RuntimeError& e) {
    // One timestamped line in the temporary log, tagged as a search; nothing is shown to the user.
    errorlog::append(errorlog::tempLogPath(),
                     errorlog::formatLine(Clock::instance().now(), QStringLiteral("- Busqueda"),
                                          errorlog::errorMessage(e.number(), e.description()),
                                          QStringLiteral("Respondió : "), QString()));
}

} // namespace

CodeSearchDatabase::CodeSearchDatabase() {
    registerSettingsStandIn();
}

CodeSearchDatabase::~CodeSearchDatabase() = default;

// Created empty on first use; opening it is AbrirConexion's job.
Connection& CodeSearchDatabase::Conexion() {
    if (!m_connection)
        m_connection = std::make_unique<Connection>();
    return *m_connection;
}

// Once the connection is open its own backend decides. Before that, the kind is parsed from the
// connection text, so statements can still be built for the right database.
BackendKind CodeSearchDatabase::kind() {
    if (m_connection && m_connection->state() == ado::StateOpen)
        return m_connection->backendKind();
    return ConnectionText::translate(m_connectionText).kind;
}

int CodeSearchDatabase::TratamientoErrores(const ErrorInfo& error, const Variant& Botones, const Variant& Rutina) {
    if (error.number == 0)
        return 0;
    const QString message = errorlog::errorMessage(error.number, error.description);
    const QString title = errorlog::boxTitle(error.source, Rutina.isMissing() ? QString() : Rutina.toString(),
                                             QStringLiteral(" Aviso al operador!!! "));
    // The style stays the default unless Botones is given. A failure to convert it or to show the
    // box returns 0, which runStep treats as leave.
    int style = mb::AbortRetryIgnore | mb::Critical;
    try {
        if (!Botones.isMissing())
            style = Botones.toInt32();
        return msgBox(message, style, title);
    } catch (const std::exception&) {
        return 0;
    }
}

QString CodeSearchDatabase::addFailedMessage(const QString& tabla, const QString& statement, bool statementOnItsLine) {
    // With "TA_PAISES", true gives AddFailed, CRLF, "TA_PAISES", CRLF, then the statement. False
    // puts the statement right after the table with no separator. An empty statement leaves only
    // the table.
    return AddFailed + Crlf + tabla + (statementOnItsLine ? Crlf : QString()) + statement;
}

void CodeSearchDatabase::AbrirConexion(bool& deshabilitarArticulos, bool& deshabilitarTodos) {
    // A blank text leaves both output flags as the caller set them.
    if (vb::trim(m_connectionText).isEmpty()) {
        m_open = false;
        return;
    }
    QString database;
    const auto readName = [&] {
        const std::optional<QString> name = CodeText::databaseName(m_connectionText);
        if (!name)
            throw RuntimeError(errnum::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"));
        database = *name;
    };
    // m_open is cleared before closing so that, if the reopen fails, m_open stays false rather
    // than describing the closed connection.
    const auto open = [&] {
        Connection& c = Conexion();
        // Opened again from the current text when a host asks a second time.
        if (c.state() == ado::StateOpen) {
            m_open = false;
            c.close();
        }
        c.open(m_connectionText, QString(), QString());
        m_open = true;
    };
    // Short-circuit: if the name step is abandoned, open never runs. If it is ignored, the
    // connection opens with database still empty.
    if (runStep(readName) == Next::Leave || runStep(open) == Next::Leave)
        return;
    // The remaining steps need the open connection; after an ignored failure to open there is none.
    if (!m_open)
        return;
    if (runStep([&] { Conexion().setDefaultDatabase(database); }) == Next::Leave)
        return;
    if (runStep([&] { Conexion().setCommandTimeout(60); }) == Next::Leave)
        return;
    // An unknown key gives " ", and a failed read gives "". Both trim to empty and so leave that
    // search enabled.
    deshabilitarArticulos =
        vb::equals(vb::trim(sp_Cfg(QStringLiteral("DeshabilitaBusquedaCodigoArt"))), QStringLiteral("SI"));
    deshabilitarTodos = vb::equals(vb::trim(sp_Cfg(QStringLiteral("DeshabilitaBusquedaCodigo"))), QStringLiteral("SI"));
}

QString CodeSearchDatabase::sp_Cfg(const QString& Campo) {
    QString valorAux;
    return sp_Cfg(Campo, valorAux);
}

// A failure answered with leave returns "" rather than the " " of an unknown key.
QString CodeSearchDatabase::sp_Cfg(const QString& Campo, QString& ValorAux) {
    const Variant rutina(QStringLiteral("sp_Cfg"));
    Recordset rs;
    // Tells an ignored failure, which leaves rs unopened, apart from a call that ran.
    bool ran = false;
    const Next call = runStep(
        [&] {
            {
                // Pending window events run once; a search must not start meanwhile.
                m_busy = true;
                // Resets m_busy when the scope ends, even if event processing throws, so searches
                // are not blocked for good.
                struct Release {
                    bool& busy;
                    ~Release() { busy = false; }
                } release{m_busy};
                // Input is held only while pending events run; the scope closes before the
                // procedure is called.
                const WorkGuard::HoldInput holdInput;
                WorkGuard::processEvents();
            }
            // The procedure's parameter is a fixed-length text of 50 characters.
            rs = Conexion().callProcedure(QLatin1String(SettingsProcedure), {Variant(Campo.left(50))});
            ran = true;
        },
        rutina);
    if (call == Next::Leave)
        return QString();
    // The value when the procedure gives no row; AbrirConexion's "SI" checks trim it away.
    QString result = QStringLiteral(" ");
    ValorAux.clear();
    if (ran && rs.state() == ado::StateOpen && !rs.eof()) {
        if (runStep([&] { result = CodeText::fieldText(rs.value(QStringLiteral("Valor"))); }, rutina) == Next::Leave)
            return QString();
        if (runStep([&] { ValorAux = CodeText::fieldText(rs.value(QStringLiteral("ValorAux"))); }, rutina) ==
            Next::Leave)
            return QString();
    }
    // Long texts are kept in the auxiliary value.
    if (isMessageKey(Campo) && result.isEmpty() && !ValorAux.isEmpty())
        result = ValorAux;
    return result;
}

std::vector<SearchEntry> CodeSearchDatabase::search(const QString& statement, int descriptionColumns) {
    std::vector<SearchEntry> entries;
    if (!m_open)
        return entries;
    try {
        Recordset rs = Conexion().execute(statement);
        if (rs.state() != ado::StateOpen)
            return entries;
        const int columns = rs.fields().count();
        // With descriptionColumns 1 and two columns the code comes from column 1. With 2 and only
        // two columns it is clamped to column 1, the same value as the second description part.
        const int codeColumn = std::min(descriptionColumns, columns - 1);
        for (; !rs.eof(); rs.moveNext()) {
            SearchEntry e;
            if (descriptionColumns == 1) {
                e.description = CodeText::fieldText(rs.field(0).value());
            } else {
                QStringList parts;
                for (int i = 0; i < descriptionColumns && i < columns; ++i)
                    parts << vb::trim(CodeText::fieldText(rs.field(i).value()));
                // Several columns are trimmed and joined by single blanks; a single description
                // column is kept untrimmed.
                e.description = parts.join(u' ');
            }
            e.code = CodeText::fieldText(rs.field(codeColumn).value());
            entries.push_back(std::move(e));
        }
    } catch (const RuntimeError& e) {
        logFailedSearch(e);
        // Rows read before the failure are dropped, so a search gives all its rows or none.
        entries.clear();
    }
    return entries;
}

std::optional<QString> CodeSearchDatabase::salesmanCondition(const QString& usuario) {
    // When the user value, as ValorCampo gives it, trims to empty, there is no salesman narrowing
    // at all; this is checked before the connection.
    if (vb::trim(m_herramientas.ValorCampo(Variant(usuario)).toString()).isEmpty())
        return QString();
    if (!m_open)
        return std::nullopt;
    try {
        const BackendKind k = kind();
        Recordset rs = Conexion().execute(SearchStatements::userRow(usuario, k));
        if (rs.state() != ado::StateOpen || rs.eof())
            return QString();
        const QString vendedor = CodeText::fieldText(rs.value(QStringLiteral("IdVendedor")));
        if (vb::trim(vendedor).isEmpty())
            return QString();
        return SearchStatements::salesmanCondition(vendedor, k);
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
}

bool CodeSearchDatabase::AltaDisponible(const QString& tabla, const QString& usuario, int16_t& largoCodigo) {
    // The width is set to 4 even when false is returned, then to the table's width once the table
    // is found.
    largoCodigo = 4;
    const std::optional<AddableTable> row = AddableTables::find(tabla);
    if (!row)
        return false;
    largoCodigo = static_cast<int16_t>(row->width);
    // Without an open connection there is nothing to add to: the add is not offered, even to a control
    // with no user (which would otherwise be offered every addable table), so the image never promises
    // an add that can only fail.
    if (!m_open)
        return false;
    // A blank user skips the rights query and is offered every addable table.
    if (vb::trim(m_herramientas.ValorCampo(Variant(usuario)).toString()).isEmpty())
        return true;
    try {
        Recordset rs = Conexion().execute(SearchStatements::taskRight(row->task, usuario, kind()));
        // The right exists when the task query returns any row.
        return rs.state() == ado::StateOpen && !rs.eof();
    } catch (const RuntimeError&) {
        return false;
    }
}

AddOutcome CodeSearchDatabase::addNewCode(const SearchColumns& columns, const QString& typed, int largoCodigo,
                                          const QString& cuenta, QString& newCode) {
    const QString text = vb::trim(typed);
    if (vb::trim(columns.tabla).isEmpty() || text.isEmpty())
        return AddOutcome::NothingToDo;
    const std::optional<AddableTable> row = AddableTables::find(columns.tabla);
    if (!row)
        return AddOutcome::NothingToDo;
    Connection& c = Conexion();
    QString statement;
    try {
        const BackendKind k = kind();
        // The duplicate check runs before the transaction, so a Duplicate outcome needs no
        // rollback.
        Recordset same = c.execute(SearchStatements::duplicate(columns, text, k));
        if (same.state() == ado::StateOpen && !same.eof()) {
            msgBox(QStringLiteral("El detalle ingresado ya existe, seleccionelo de la lista"), mb::OkOnly);
            return AddOutcome::Duplicate;
        }
        c.beginTrans();
        std::vector<QString> stored;
        Recordset codes = c.execute(SearchStatements::storedCodes(columns));
        if (codes.state() == ado::StateOpen)
            for (; !codes.eof(); codes.moveNext())
                stored.push_back(CodeText::fieldText(codes.field(0).value()));
        // The next code is derived from every code already stored in the table, at the requested
        // width, inside the transaction.
        const QString code = CodeText::nextCode(stored, largoCodigo);
        const QString description = m_herramientas.AjustarLargo(text, 50);
        statement =
            SearchStatements::insert(row->form, columns, code, description, cuenta, Clock::instance().now().date(), k);
        // Starts below 1 so that a backend that reports no count is treated as a failed insert.
        long affected = -1;
        c.execute(statement, &affected);
        if (affected < 1) {
            c.rollbackTrans();
            msgBox(addFailedMessage(columns.tabla, statement, true), mb::OkOnly);
            return AddOutcome::Failed;
        }
        // After a successful insert, some tables get extra rows built from a template row's column
        // values.
        if (SearchStatements::hasInputRows(columns.tabla)) {
            Recordset model = c.execute(SearchStatements::inputTemplate(columns.tabla));
            if (model.state() == ado::StateOpen && !model.eof()) {
                QStringList values;
                for (const QString& column : SearchStatements::inputCopiedColumns(columns.tabla))
                    values << CodeText::fieldText(model.value(column));
                c.execute(SearchStatements::inputRows(columns.tabla, code, values, k));
            }
        }
        c.commitTrans();
        // newCode is written only on success; on every other outcome the caller's value is left as
        // it was.
        newCode = code;
        return AddOutcome::Added;
    } catch (const RuntimeError&) {
        // Rolls back only a transaction that actually began; a failure in the duplicate check
        // comes before beginTrans. A failed rollback is swallowed so that the message still
        // appears.
        if (c.state() == ado::StateOpen && c.inTransaction()) {
            try {
                c.rollbackTrans();
            } catch (const RuntimeError&) {
            }
        }
        // If the failure came before the insert was built, statement is empty and the message
        // names only the table.
        msgBox(addFailedMessage(columns.tabla, statement, false), mb::OkOnly);
        return AddOutcome::Failed;
    }
}
