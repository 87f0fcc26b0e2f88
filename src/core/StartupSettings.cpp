/*
 * Loads the most used configuration keys into gSettings and a few other globals at start-up, and
 * provides the company's data and the server's date. CfgMasUsadas preloads the configuration
 * cache. It then reads fixed tables of keys, the user's row of ta_usuarios, the colour rules and
 * the company's IVA condition, in that order. Each key or part is a step: a failure is logged
 * under CfgMasUsadas and the rest still runs. The order matters: the sales-decimals override
 * follows CantidadDecimales, verproforma follows UsaFacturaProforma, and normaliseColours follows
 * CFondo and CLetra.
 */
#include "StartupSettings.h"

#include "core/ConfigStore.h"
#include "core/Globals.h"
#include "core/TratamientoErrores.h"
#include "db/DB_Dll.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"
#include "platform/util/Clock.h"
#include "platform/util/ProgramFolder.h"
#include "platform/util/TextRules.h"

#include <functional>
#include <variant>

namespace {

// The routine name under which every failed step is logged.
const QString Routine = QStringLiteral("CfgMasUsadas");

// The default colours: a light blue background, and a light yellow one in place of black.
constexpr int32_t DefaultBackground = 16774118;
constexpr int32_t BackgroundReplaced = 16776960;
constexpr int32_t BackgroundForBlack = 15072511;

enum class Conversion {
    Yes,          ///< the value equals "SI" (letter case ignored)
    TrimmedYes,   ///< the same on the trimmed value
    NotNo,        ///< not blank, and the value as read differs from "NO"
    TrimmedNotNo, ///< the trimmed value differs from "NO" (a missing key gives True)
    Text,         ///< the value trimmed
    RawText,      ///< the value as read
    Integer,      ///< Val of the value as a 16-bit integer
    Number,       ///< the number the value holds (either decimal separator)
    Colour,       ///< that number rounded to a 32-bit colour value
};

using Target = std::variant<bool*, QString*, int16_t*, int32_t*, double*>;

// The conversion decides which pointer type target must hold; a mismatched pair makes std::get
// throw std::bad_variant_access instead of storing anything.
struct SettingRead {
    const char* key;
    Conversion conversion;
    Target target;
};

// Read in this order before the user's row.
const SettingRead BeforeUser[] = {
    {"MostrarStockenConsultas", Conversion::Yes, &gSettings.showStockInLookups},
    {"TituloClientes", Conversion::Text, &gSettings.customersTitle},
    {"TituloProveedores", Conversion::Text, &gSettings.suppliersTitle},
    {"EXIGECLAVECONSULTALIKEARTICULOS", Conversion::Yes, &gSettings.likeLookupNeedsPassword},
    {"UsaConsultaLike", Conversion::Yes, &gSettings.useLikeLookups},
    {"CantidadDecimales", Conversion::RawText, &gSettings.decimals},
    {"SS_CONFIDENCIALIDAD", Conversion::Yes, &gConfidencialidad},
};

// Read after the optional CantidadDecimalesVentas override and still before the user's row, whose
// verproforma depends on UsaFacturaProforma read here.
const SettingRead BeforeUserAfterDecimals[] = {
    {"UsaMultilesMonedas", Conversion::Yes, &gSettings.multipleCurrencies},
    {"UsaFacturaProforma", Conversion::Yes, &gSettings.proformaInvoices},
    {"USACCOSTO", Conversion::Yes, &gSettings.costCentres},
    {"USA_STK_STOCK_UDKG", Conversion::Yes, &gSettings.stockInKilograms},
};

// Read in this order after the user's row; the colour rules run after "CLetra".
const SettingRead AfterUser[] = {
    {"UNIDADDEMEDIDA_M3", Conversion::Text, &gSettings.cubicMetreUnit},
    {"UNIDADDEMEDIDA_BL", Conversion::Text, &gSettings.barrelUnit},
    {"UNIDADDEMEDIDA_KG", Conversion::Text, &gSettings.kilogramUnit},
    {"PERIODO", Conversion::Integer, &gSettings.period},
    {"RazonSocialPorUneg", Conversion::TrimmedYes, &gSettings.companyNamePerUnit},
    {"VALIDACODIGOBARRA", Conversion::TrimmedYes, &gSettings.validateBarcode},
    {"CFondo", Conversion::Colour, &gSettings.backgroundColour},
    {"CLetra", Conversion::Colour, &gSettings.textColour},
};

const SettingRead AfterColours[] = {
    {"ModuloOrdenDeTrabajo", Conversion::TrimmedNotNo, &gSettings.workOrders},
    {"V_ModificaCPrecio", Conversion::NotNo, &gSettings.salesChangePrice},
    {"C_ModificaCPrecio", Conversion::NotNo, &gSettings.purchasesChangePrice},
    {"MADERERA", Conversion::NotNo, &gSettings.timberTrade},
    {"MAD_TIRAS", Conversion::Text, &gSettings.timberStrips},
    {"MAD_P2", Conversion::Text, &gSettings.timberSquareFeet},
    {"MAD_ML", Conversion::Text, &gSettings.timberLinearMetres},
    {"MAD_M2", Conversion::Text, &gSettings.timberSquareMetres},
    {"MAD_HOJAS", Conversion::Text, &gSettings.timberSheets},
    {"MAD_ML_P2", Conversion::Text, &gSettings.timberLinearToSquareFeet},
    {"MAD_M2_P2", Conversion::Text, &gSettings.timberSquareMetresToSquareFeet},
    {"MAD_ML_M2", Conversion::Text, &gSettings.timberLinearToSquareMetres},
    {"CuentaCtroDist", Conversion::Text, &gSettings.distributionCentreAccount},
    {"MaxDto", Conversion::Number, &gSettings.maxDiscount},
    {"MaxDtoProforma", Conversion::Number, &gSettings.maxProformaDiscount},
    {"PideClave_StockNeg", Conversion::NotNo, &gSettings.passwordForNegativeStock},
    {"PideClave_MarkUpBase", Conversion::NotNo, &gSettings.passwordForMarkUpBase},
    {"PideClave_LimiteCredito", Conversion::NotNo, &gSettings.passwordForCreditLimit},
    {"SS_BloqueoActivo", Conversion::Yes, &gSettings.blockingActive},
    {"UTILIZARFECHADIA", Conversion::Yes, &gUtilizarFechaDia},
    {"AsignacionAutomaticaDeLoteING", Conversion::Yes, &gSettings.automaticLotOnEntry},
    {"AsignacionAutomaticaDeLoteINGOP", Conversion::Yes, &gSettings.automaticLotOnProductionEntry},
};

// Only the whole value counts: " SI" with a leading blank gives false here, but true under
// TrimmedYes.
bool isYes(const QString& v) {
    return vb::equals(v, QStringLiteral("SI"));
}

// Example: "" or "  " gives false and "x" gives true. The NO test looks at the untrimmed value, so
// " NO" gives true.
bool isNotNo(const QString& v) {
    return !vb::trim(v).isEmpty() && !vb::equals(v, QStringLiteral("NO"));
}

// Converts the value and stores it; a conversion that fails raises and stores nothing.
void store(const SettingRead& s, const QString& v) {
    const ClsHerramientas& h = ClsHerramientas::instance();
    switch (s.conversion) {
    case Conversion::Yes:
        *std::get<bool*>(s.target) = isYes(v);
        break;
    case Conversion::TrimmedYes:
        *std::get<bool*>(s.target) = isYes(vb::trim(v));
        break;
    case Conversion::NotNo:
        *std::get<bool*>(s.target) = isNotNo(v);
        break;
    case Conversion::TrimmedNotNo:
        *std::get<bool*>(s.target) = !vb::equals(vb::trim(v), QStringLiteral("NO"));
        break;
    case Conversion::Text:
        *std::get<QString*>(s.target) = vb::trim(v);
        break;
    case Conversion::RawText:
        *std::get<QString*>(s.target) = v;
        break;
    // The value goes through Val and then cInt into a 16-bit target; in the tables, only PERIODO
    // uses this conversion.
    case Conversion::Integer:
        *std::get<int16_t*>(s.target) = vb::cInt(vb::val(v));
        break;
    case Conversion::Number:
        *std::get<double*>(s.target) = h.ValorNumerico(v).toDouble();
        break;
    // Unlike Number, this goes through ValorEntero into a 32-bit whole number; CFondo and CLetra
    // use it.
    case Conversion::Colour:
        *std::get<int32_t*>(s.target) = h.ValorEntero(v);
        break;
    }
}

// Runs one step; a failure is logged and the next step runs.
void step(const QString& subject, const std::function<void()>& action) {
    // The subject names what failed in the log, for example "clave PERIODO" for a key.
    runSkippingFailure(Routine, subject, action);
}

// Each key is its own step, so a bad value stops only that key. The lambda captures by reference,
// which holds because step runs it before returning.
template <size_t N> void readAll(const SettingRead (&table)[N]) {
    for (const SettingRead& s : table) {
        const QString key = QString::fromLatin1(s.key);
        step(QStringLiteral("clave ") + key, [&] { store(s, Cfg(key)); });
    }
}

// Compares the program's executable name with each entry; an empty list never matches.
bool inList(const QStringList& programs) {
    const QString name = paths::executableName();
    for (const QString& p : programs) {
        if (vb::equals(name, p))
            return true;
    }
    return false;
}

// When the query fails or finds no row for the session user, hasRow stays false and none of the
// three columns is read, but the recordset is still closed.
void readUserRow() {
    DB_Dll& db = gDB();
    const ClsHerramientas& h = ClsHerramientas::instance();
    const QString subject = QStringLiteral("tabla ta_usuarios");
    QString statement =
        QStringLiteral("Select * from ta_usuarios  with(nolock)  where Nombre = ") + db.SQLValue(gUsuarioSistema);
    Recordset rs;
    bool hasRow = false;
    step(subject, [&] {
        db.AbrirRecordset(statement, rs, nullptr, ado::OpenForwardOnly, ado::LockReadOnly, -1, true);
        hasRow = !rs.eof();
    });
    if (hasRow) {
        step(subject + QStringLiteral(" (UNegocio)"),
             [&] { gUNegocio = h.ValorCampo(rs.value(QStringLiteral("UNegocio"))).toString(); });
        // verproforma is read only when UsaFacturaProforma turned proforma invoices on, so the
        // user's row can switch them off but never on.
        if (gSettings.proformaInvoices)
            step(subject + QStringLiteral(" (verproforma)"),
                 [&] { gSettings.proformaInvoices = rs.value(QStringLiteral("verproforma")).toBool(); });
        step(subject + QStringLiteral(" (CLASEPUSA)"), [&] {
            gSettings.userPriceClasses =
                h.Reemplazar(vb::trim(h.ValorCampo(rs.value(QStringLiteral("CLASEPUSA"))).toString()),
                             QStringLiteral(","), QString());
        });
    }
    db.CierraRecordset(rs);
    // When no unit was read and none was set before, for instance because the user has no row, the
    // unit becomes "   1"; CargaDatosEmpresa later looks the company up under it.
    if (gUNegocio.isEmpty())
        gUNegocio = QStringLiteral("   1");
}

// Examples: CFondo and CLetra both 0 saves the default pair and sets the background to
// DefaultBackground. CFondo 0 with a different CLetra gives BackgroundForBlack. BackgroundReplaced
// becomes DefaultBackground in memory only and is not saved.
void normaliseColours() {
    int32_t& background = gSettings.backgroundColour;
    if (background == gSettings.textColour) {
        GrabaCfg(QStringLiteral("CFondo"), Variant(DefaultBackground));
        GrabaCfg(QStringLiteral("CLetra"), Variant(0));
        background = DefaultBackground;
    }
    if (background == BackgroundReplaced)
        background = DefaultBackground;
    if (background == 0)
        background = BackgroundForBlack;
}

QDateTime toSecond(const QDateTime& d) {
    return QDateTime(d.date(), QTime(d.time().hour(), d.time().minute(), d.time().second()));
}

// The text as an IVA condition code; a text that is no number leaves the code as it is.
void ivaCode(const QString& text) {
    const Variant v(text);
    // Example: "3" stores 3, while "RI" or a blank text keeps the code already in gSettings.
    if (v.isNumeric() && !vb::trim(text).isEmpty())
        gSettings.companyIvaCondition = v.toInt16();
}

} // namespace

// Empty until callers add program names; while it is empty, CantidadDecimalesVentas is never read.
QStringList& salesDecimalsPrograms() {
    static QStringList programs;
    return programs;
}

void CfgMasUsadas(const QString& folder) {
    gTablaConfiguracion = QStringLiteral("ta_configuracion");
    step(QStringLiteral("cache"), [] { CfgCachePrecargarConfiguracion(true); });

    readAll(BeforeUser);
    if (inList(salesDecimalsPrograms())) {
        step(QStringLiteral("clave CantidadDecimalesVentas"), [] {
            const QString sales = Cfg(QStringLiteral("CantidadDecimalesVentas"));
            // A sales value above 0 replaces CantidadDecimales; "0" or a blank keeps the general
            // value.
            if (vb::val(sales) > 0)
                gSettings.decimals = sales;
        });
    }
    readAll(BeforeUserAfterDecimals);
    // The folder is joined without a separator, so it must end with one: "/opt/suite/" gives
    // "/opt/suite/KXDOCTareas.klb".
    gSettings.taskDocumentsPath = folder + QStringLiteral("KXDOCTareas.klb");

    readUserRow();

    readAll(AfterUser);
    step(QStringLiteral("colores"), normaliseColours);
    readAll(AfterColours);

    // The next two steps set the code again from the company's IVA text, so this value is kept
    // only when that text is not numeric.
    step(QStringLiteral("clave CONDIVAEMPRESA"), [] {
        gSettings.companyIvaCondition = vb::cInt(vb::val(Cfg(QStringLiteral("CONDIVAEMPRESA"))));
        if (gSettings.companyIvaCondition == 0)
            (void)Cfg(QStringLiteral("CONDIVA"));
    });
    // The outputs are thrown away; the call is made for the IVA condition text and code it stores
    // in gSettings.
    step(QStringLiteral("datos de la empresa"), [] {
        QString name, tax, start, grossIncome, iva, pointOfSale, address;
        CargaDatosEmpresa(gUNegocio, name, tax, start, grossIncome, iva, pointOfSale, address);
    });
    step(QStringLiteral("condicion de IVA"), [] { ivaCode(gSettings.companyIvaConditionText); });
    // A code still 0 after every step, whether from a missing key, a non-numeric one or a failure,
    // becomes 1.
    if (gSettings.companyIvaCondition == 0)
        gSettings.companyIvaCondition = 1;

    step(QStringLiteral("clave Top_Default"), [] {
        const QString top = Cfg(QStringLiteral("Top_Default"));
        // Only a blank value falls back to "1000"; any other value is kept untrimmed.
        gSettings.defaultTop = vb::trim(top).isEmpty() ? QStringLiteral("1000") : top;
    });
}

// Fills the company's data first from the business unit's row of v_ta_unidadNegocio, found by the
// code through AjustarAncho(…, 4), then fills each field still empty from the general keys. The
// outputs are not cleared first when the unit is empty or not found, so values the caller passes
// in are kept.
void CargaDatosEmpresa(const QString& businessUnit, QString& companyName, QString& taxNumber, QString& activityStart,
                       QString& grossIncomeNumber, QString& ivaCondition, QString& pointOfSale, QString& address) {
    const ClsHerramientas& h = ClsHerramientas::instance();
    const auto text = [&h](const Recordset& rs, const char* column) {
        return h.ValorCampo(rs.value(QLatin1String(column))).toString();
    };
    Recordset rs;
    bool found = false;
    if (!businessUnit.isEmpty())
        found = gDB().ExisteEnTabla(QStringLiteral("v_ta_unidadNegocio"), h.AjustarAncho(businessUnit, 4),
                                    QStringLiteral("codigo"), &rs, Variant(8), QString(), true);
    if (found) {
        companyName = text(rs, "razon_social");
        taxNumber = text(rs, "Cuit");
        // A unit row without a Cuit clears the per-unit fields, company name included, so all of
        // them come from the general keys below. The point of sale is still taken from the row.
        if (taxNumber.isEmpty()) {
            companyName.clear();
            activityStart.clear();
            grossIncomeNumber.clear();
            ivaCondition.clear();
            address.clear();
        } else {
            const QString unit = vb::trim(businessUnit);
            // Per-unit keys end with the trimmed unit: unit "   1" reads INICIO_ACTIVIDADES_UN_1,
            // and likewise for the others.
            activityStart = vb::trim(Cfg(QStringLiteral("INICIO_ACTIVIDADES_UN_") + unit));
            grossIncomeNumber = vb::trim(Cfg(QStringLiteral("INGRESOS_BRUTOS_UN_") + unit));
            ivaCondition = vb::trim(Cfg(QStringLiteral("CONDICIONIVA_UN_") + unit));
            address = vb::trim(Cfg(QStringLiteral("DOMICILIO_UN_") + unit));
        }
        pointOfSale = vb::trim(text(rs, "PDV"));
    }
    gDB().CierraRecordset(rs);

    if (companyName.isEmpty())
        companyName = Cfg(QStringLiteral("NOMBRE"));
    if (taxNumber.isEmpty())
        taxNumber = Cfg(QStringLiteral("cuit"));
    if (activityStart.isEmpty())
        activityStart = vb::trim(Cfg(QStringLiteral("INICIOACTIVIDADES")));
    if (grossIncomeNumber.isEmpty())
        grossIncomeNumber = vb::trim(Cfg(QStringLiteral("NROINGRESOSBRUTOS")));
    if (ivaCondition.isEmpty())
        ivaCondition = Cfg(QStringLiteral("CONDIVAEMPRESA"));
    // Example: CALLE "Av", NUMERO "12", and PISO and Departamento empty give "Av 12   ": two
    // blanks before PISO and one before Departamento.
    if (address.isEmpty())
        address = Cfg(QStringLiteral("CALLE")) + u' ' + Cfg(QStringLiteral("NUMERO")) + QStringLiteral("  ") +
                  Cfg(QStringLiteral("PISO")) + u' ' + Cfg(QStringLiteral("Departamento"));

    gSettings.companyIvaConditionText = ivaCondition;
    ivaCode(ivaCondition);
}

// Returns the database server's date and time to the second, from select getDate(). If the query
// gives no row, it falls back to FECHAOPERHASTA when gUtilizarFechaDia is on, and otherwise to the
// local clock. A raised error is logged and also gives the local clock.
QDateTime FechaServidor() {
    DB_Dll& db = gDB();
    QString statement = QStringLiteral("select  getDate() as fecha");
    Recordset rs;
    QDateTime result;
    try {
        db.AbrirRecordset(statement, rs, nullptr, ado::OpenForwardOnly, ado::LockReadOnly, -1, true);
        if (!rs.eof()) {
            // Taken as a date-time value: no text round trip through the regional date order.
            result = toSecond(rs.value(QStringLiteral("fecha")).toDate());
        } else if (gUtilizarFechaDia) {
            // An unreadable FECHAOPERHASTA gives an invalid date-time, and the local clock is used
            // instead.
            const QDateTime operation = parseDateText(Cfg(QStringLiteral("FECHAOPERHASTA")));
            result = operation.isValid() ? operation : toSecond(Clock::instance().now());
        } else {
            result = toSecond(Clock::instance().now());
        }
    } catch (const RuntimeError& e) {
        logSkippedStep(QStringLiteral("FechaServidor"), QStringLiteral("fecha del servidor"), e.info());
        result = toSecond(Clock::instance().now());
    }
    // Closed after the try, so this runs both on success and after a logged failure.
    db.CierraRecordset(rs);
    return result;
}
