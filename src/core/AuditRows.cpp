/*
 * Writes audit rows. RegistraAccionComprobante inserts one action into V_MV_CPTEACCIONES: it fills
 * the shared gListaCamposSQL and joins the fields with ArmaValuesSQL. Any error the connection
 * collected becomes a RuntimeError, so runSkippingFailure logs it. RegistraErrorSQL adds one row
 * to AUX_ERR through an updatable recordset. It opens the table and adds a record, then sets each
 * field in its own step, where a failure is logged and skipped. It then updates and closes the
 * recordset.
 */
#include "AuditRows.h"

#include "core/Globals.h"
#include "core/SqlBuilders.h"
#include "core/StartupSettings.h"
#include "core/TratamientoErrores.h"
#include "db/DB_Dll.h"
#include "platform/korvex/ClsEquipo.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"
#include "platform/util/Clock.h"
#include "platform/util/ProgramFolder.h"
#include "platform/util/TextRules.h"

namespace {

const QString ActionTable = QStringLiteral("V_MV_CPTEACCIONES");

// The order sets the precedence: the error flag beats both others, and with both action flags set
// the result is "A".
QString actionCode(bool firstAction, bool secondAction, bool error) {
    if (error)
        return QStringLiteral("ER");
    if (firstAction)
        return QStringLiteral("A");
    if (secondAction)
        return QStringLiteral("M");
    return QStringLiteral("B");
}

} // namespace

void RegistraAccionComprobante(const QString& voucherType, const QString& voucherNumber, QString& complement,
                               bool firstAction, bool secondAction, const QString& freeText, const QString& account,
                               bool error) {
    const QString routine = QStringLiteral("RegistraAccionComprobante");
    DB_Dll& db = gDB();
    const ClsHerramientas& h = ClsHerramientas::instance();
    // The default "0" is written back, so the caller's variable holds it afterwards.
    if (complement.isEmpty())
        complement = QStringLiteral("0");

    // Every value is a literal for the connected server: quotes inside are doubled, never dropped.
    const auto text = [&db](const QString& v) { return db.SQLValue(Variant(v), QStringLiteral("'")); };
    QString statement = QStringLiteral(" INSERT INTO ") + ActionTable + u' ';
    runSkippingFailure(routine, QStringLiteral("tabla ") + ActionTable, [&] {
        const QString process = vb::trim(paths::executableName()) + u' ' + gParametroAdicional;
        // Replaces gListaCamposSQL with eleven empty entries, dropping whatever an earlier caller
        // left there.
        gListaCamposSQL.assign(11, CampoSQL{});
        // The voucher type is trimmed, then brought to width 4 by AjustarAncho.
        gListaCamposSQL[0] = {QStringLiteral("TC"), text(h.AjustarAncho(vb::trim(voucherType), 4))};
        gListaCamposSQL[1] = {QStringLiteral("IdComprobante"), text(voucherNumber)};
        gListaCamposSQL[2] = {QStringLiteral("IdComplemento"), db.SQLValue(Variant(complement), QStringLiteral("@"))};
        gListaCamposSQL[3] = {QStringLiteral("Tipo_accion"), text(actionCode(firstAction, secondAction, error))};
        // The server's date in the one form every SQL Server reads alike.
        gListaCamposSQL[4] = {QStringLiteral("FECHAHORA"),
                              u'\'' + FechaServidor().toString(QStringLiteral("yyyyMMdd HH:mm:ss")) + u'\''};
        gListaCamposSQL[5] = {QStringLiteral("Usuario"), text(gUsuarioSistema)};
        gListaCamposSQL[6] = {QStringLiteral("PC"), text(ClsEquipo::instance().NombreEquipo())};
        // The free text is cut to 255 characters first and trimmed after, so the stored value can
        // be shorter than 255.
        gListaCamposSQL[7] = {QStringLiteral("SYSTEMUSER"), text(vb::trim(h.AjustarLargo(freeText, 255)))};
        gListaCamposSQL[8] = {QStringLiteral("Proceso"), text(h.AjustarLargo(process, 255))};
        gListaCamposSQL[9] = {QStringLiteral("ProcesoLote"), text(QString())};
        // The account is trimmed before and after the 15-character cut.
        gListaCamposSQL[10] = {QStringLiteral("Cuenta"), text(vb::trim(h.AjustarLargo(vb::trim(account), 15)))};
        ArmaValuesSQL(statement, gListaCamposSQL, true);
        long affected = 0;
        db.EjecutaConsultaSQL(statement, affected, nullptr);
        // Errors the connection holds after the statement become a RuntimeError, so
        // runSkippingFailure reports the insert as failed.
        const Errors& errors = db.gCnn().errors();
        if (!errors.isEmpty())
            throw RuntimeError(errors.item(0).number, errors.item(0).description, errors.item(0).source);
    });
}

void RegistraErrorSQL(const QString& statement, QString& processName, int32_t errorNumber, const QString& description) {
    const QString routine = QStringLiteral("RegistraErrorSQL");
    const QString subject = QStringLiteral("tabla AUX_ERR");
    DB_Dll& db = gDB();
    const ClsHerramientas& h = ClsHerramientas::instance();
    // The executable's name is written back into the caller's variable.
    if (processName.isEmpty())
        processName = paths::executableName();

    // Only the table's columns are needed: the single row is there to open an updatable cursor
    // that addNew extends.
    QString query = QStringLiteral("select  top 1 * from AUX_ERR  with(nolock) ");
    Recordset rs;
    runSkippingFailure(routine, subject, [&] {
        db.AbrirRecordset(query, rs, nullptr, ado::OpenDynamic, ado::LockOptimistic, -1, true);
        rs.addNew();
    });
    // If the open failed the recordset is not open, and no field is written.
    if (rs.state() == ado::StateOpen) {
        const QDateTime now = Clock::instance().now();
        const struct {
            const char* field;
            Variant value;
        } fields[] = {
            {"Proceso", Variant(processName)},
            // A date-time value to the minute, bound as such: no regional text, no two-digit year.
            {"fecha", Variant(QDateTime(now.date(), QTime(now.time().hour(), now.time().minute())))},
            {"Error", Variant(static_cast<int>(errorNumber))},
            {"Descripcion", Variant(h.AjustarLargo(description, 250))},
            {"sql", Variant(statement)},
            {"PC", Variant(ClsEquipo::instance().NombreEquipo())},
            {"Usuario", Variant(gUsuarioSistema)},
        };
        // Each field is its own step, so a missing or rejected column skips only that field and
        // the rest are still set.
        for (const auto& f : fields)
            runSkippingFailure(routine, subject + QStringLiteral(" (") + QLatin1String(f.field) + u')',
                               [&] { rs.field(QLatin1String(f.field)).setValue(f.value); });
        // The row reaches the table only here; a failed update is logged and the row is lost.
        runSkippingFailure(routine, subject + QStringLiteral(" (update)"), [&] { rs.update(); });
    }
    // Closing runs outside any step, whether or not the writes succeeded.
    db.CierraRecordset(rs);
}
