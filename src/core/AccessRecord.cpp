/*
 * Records a user's entry into a program as one row of Control_Acceso, and cuts a server text down
 * to its bare name. RegistraIngresoTarea picks the program name and consults accessNameRules(). A
 * rule can rename the program, skip the rights lookup or skip recording. grantedTask then finds
 * the menu task by joining TA_TAREAS and TA_MENU. The insert is built through the shared
 * gListaCamposSQL with AgregaCampoSQL and ArmaSentenciaSQL, and GActualizarDatoScript runs it.
 * Each database step runs under runSkippingFailure, so one failure does not stop the steps after
 * it.
 */
#include "AccessRecord.h"

#include "core/GActualizarDatoScript.h"
#include "core/Globals.h"
#include "core/SqlBuilders.h"
#include "core/TratamientoErrores.h"
#include "db/DB_Dll.h"
#include "platform/korvex/ClsEquipo.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"
#include "platform/util/Clock.h"
#include "platform/util/ProgramFolder.h"
#include "platform/util/Seam.h"
#include "platform/util/TextRules.h"

namespace {

const QString Routine = QStringLiteral("RegistraIngresoTarea");

QString column(const QString& value) {
    // Trimmed and uppercased, so stored machine, user, program and task values compare alike
    // whatever spacing or case they arrived with.
    return vb::upper(vb::trim(value));
}

// The first rule whose executable matches without regard to case wins; null when none matches.
const AccessNameRule* ruleFor(const QString& program) {
    for (const AccessNameRule& rule : accessNameRules()) {
        if (vb::equals(rule.executable, program))
            return &rule;
    }
    return nullptr;
}

bool isMainMenuProgram(const QString& executable) {
    return vb::equals(executable, QStringLiteral("RK512TW"));
}

/// The menu task the user's rights give for the program; empty when none is granted.
QString grantedTask(const QString& program, const QString& executable) {
    DB_Dll& db = gDB();
    QString task;
    bool found = false;
    Recordset rs;
    // The LIKE pattern wraps the program in %, so any Proceso containing it matches; only the
    // first row's Nombre is taken.
    runSkippingFailure(Routine, QStringLiteral("tablas TA_TAREAS y TA_MENU"), [&] {
        // The user keeps the blank after it inside its quotes; the server ignores trailing blanks.
        QString statement =
            QStringLiteral("SELECT TA_TAREAS.USUARIO, TA_MENU.Proceso, TA_MENU.Clave , TA_MENU.Nombre ") +
            QStringLiteral(" FROM TA_TAREAS  with(nolock) INNER JOIN TA_MENU ON TA_TAREAS.TAREA = TA_MENU.Clave ") +
            QStringLiteral(" WHERE (TA_TAREAS.USUARIO = ") + db.SQLValue(Variant(gUsuarioSistema + u' ')) +
            QStringLiteral(") AND (TA_MENU.Proceso LIKE ") + db.SQLValue(Variant(u'%' + program + u'%')) + u')';
        db.AbrirRecordset(statement, rs, nullptr, ado::OpenForwardOnly, ado::LockReadOnly, -1, true);
        if (rs.state() == ado::StateOpen && !rs.eof()) {
            rs.moveFirst();
            task = ClsHerramientas::instance().ValorCampo(rs.value(QStringLiteral("Nombre"))).toString();
            found = true;
        }
    });
    // Closing is a separate step, so it still runs when the query step failed part-way.
    runSkippingFailure(Routine, QStringLiteral("tablas TA_TAREAS y TA_MENU"), [&] { db.CierraRecordset(rs); });
    if (found)
        return task;
    // Fallbacks apply only when no row was found: the main menu program gets "Menu Principal".
    if (isMainMenuProgram(executable))
        return QStringLiteral("Menu Principal");
    // Next, a login whose database name equals the user name, or that named operator, gets the
    // executable itself as its task; anyone else gets an empty task.
    if (vb::equals(db.gDBName, db.gUsuario) || vb::equals(db.gUsuario, QStringLiteral("OPERADOR MAESTRO RTVQ")))
        return executable;
    return QString();
}

} // namespace

std::vector<AccessNameRule>& accessNameRules() {
    static std::vector<AccessNameRule> rules;
    // The static initializer registers the list once, on the first call, before any caller sees
    // it.
    [[maybe_unused]] static const bool entered = processstate::addVariables(rules);
    return rules;
}

void RegistraIngresoTarea(const QString& name) {
    const QString executable = paths::executableName();
    // An empty name means this executable.
    QString program = name.isEmpty() ? executable : name;
    if (gUsuarioSistema.isEmpty())
        gUsuarioSistema = gDB().gUsuario;

    bool askRights = true;
    if (const AccessNameRule* rule = ruleFor(program)) {
        switch (rule->kind) {
        case AccessNameRule::Kind::FiledAs:
            program = rule->filedAs;
            break;
        case AccessNameRule::Kind::NoRights:
            askRights = false;
            break;
        case AccessNameRule::Kind::NoRecord:
            // NoRecord leaves before any query or insert runs.
            return;
        }
    }
    const QString task = askRights ? grantedTask(program, executable) : QString();
    // The main menu program still runs the rights query but writes no row.
    if (isMainMenuProgram(executable))
        return;

    runSkippingFailure(Routine, QStringLiteral("tabla Control_Acceso"), [&] {
        const QString text = QStringLiteral("'");
        AgregaCampoSQL(QStringLiteral("Maquina"), column(ClsEquipo::instance().NombreEquipo()), text, true);
        AgregaCampoSQL(QStringLiteral("Usuario"), column(gUsuarioSistema), text, false);
        AgregaCampoSQL(QStringLiteral("Formulario"), column(program), text, false);
        AgregaCampoSQL(QStringLiteral("Tarea"), column(task), text, false);
        // The local time in the one form every SQL Server reads alike.
        AgregaCampoSQL(QStringLiteral("Ingreso"), Clock::instance().now().toString(QStringLiteral("yyyyMMdd HH:mm:ss")),
                       text, false);
        // NombreUsuario keeps the user as it is, while Usuario above stores it trimmed and
        // uppercased.
        AgregaCampoSQL(QStringLiteral("NombreUsuario"), gUsuarioSistema, text, false);
        QStringList statements{QString()};
        QString condition;
        // Builds the insert for Control_Acceso from the fields gathered above into statements.
        ArmaSentenciaSQL(gListaCamposSQL, statements, QStringLiteral("Control_Acceso"), false, condition, false);
        bool failed = false;
        int32_t nativeError = 0;
        QString script;
        QString errorText;
        GActualizarDatoScript(statements, failed, nativeError, false, false, script, errorText, true);
    });
}

QString ObtieneIP(const QString& server) {
    // A local "sqlite:" server passes through untouched; the test trims first, so leading blanks
    // do not hide the prefix.
    if (vb::trim(server).startsWith(QStringLiteral("sqlite:"), Qt::CaseInsensitive))
        return server;
    QString kept = server;
    // Only the first "/" counts: "a/b/c" keeps "b/c".
    const qsizetype slash = kept.indexOf(u'/');
    if (slash >= 0)
        kept = kept.mid(slash + 1);
    const qsizetype colon = kept.indexOf(u':');
    // Cuts at the first ":" after the slash, so "srv:1433" with no slash gives "srv".
    if (colon >= 0)
        kept = kept.left(colon);
    return kept;
}
