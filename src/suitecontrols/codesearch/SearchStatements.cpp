/*
 * Builds the SQL texts the code search control sends. These cover the search itself, the telephone
 * source, the user, salesman and task-right queries, and the duplicate and stored-code reads. They
 * also cover the insert of a new code and the eight input rows written for a new purchase or sales
 * reason. Values from the caller go through literal or likeLiteral before they are placed between
 * single quotes, while table and column names from SearchColumns are placed as they are. The
 * backend kind decides the escaping and the date format.
 */
#include "SearchStatements.h"

#include "platform/util/TextRules.h"
#include "suitecontrols/codesearch/CodeText.h"

namespace {

// Each row of an inputRows batch is preceded by this line break.
const QString Crlf = QStringLiteral("\r\n");

// Splits a comma-separated column list and trims each piece: "PATENTE, MARCA" gives "PATENTE" and
// "MARCA".
QStringList splitColumns(const QString& list) {
    QStringList out;
    for (const QString& c : list.split(u','))
        out << vb::trim(c);
    return out;
}

// The 25 columns copied for both kinds of reason. SalesTail adds 4 and PurchaseTail 5, so a row
// carries 29 or 30 copied values.
const char* const CommonInputColumns[] = {
    "Repuestos",    "Servicios",     "Otros",         "V_DFI_CTAVTA",    "V_DFI_IMPINT",
    "V_DFI_PERCIB", "V_DFI_PERCIVA", "V_DFI_PERCGAN", "V_DFI_DESCUENTO", "C_CFI_CTACPRA",
    "C_CFI_IMPINT", "C_CFI_PERCIB",  "C_CFI_PERCIVA", "C_CFI_PERCGAN",   "C_CFI_DESCUENTO",
    "PG_DESCUENTO", "PG_RETGAN",     "PG_RETIB",      "PG_RETIVA",       "PG_ANTICIPOS",
    "CB_DESCUENTO", "CB_RETGAN",     "CB_RETIB",      "CB_RETIVA",       "CB_ANTICIPOS"};
const char* const PurchaseTail[] = {"CFI_IVARI", "CFI_IVARNI", "C_CFI_IMPITC", "CFI_IVARI1", "CFI_IVARI2"};
const char* const SalesTail[] = {"DFI_IVARI", "DFI_IVARNI", "COSTO_MERCADERIA", "V_DFI_IMPITC"};

bool isPurchaseReason(const QString& tabla) {
    return vb::equals(tabla, QStringLiteral("V_TA_MotivoCpra"));
}
bool isSalesReason(const QString& tabla) {
    return vb::equals(tabla, QStringLiteral("V_TA_MotivoVta"));
}

// The CondIva value of row n: three blanks and the number, e.g. "   3".
QString condition(int n) {
    return QStringLiteral("   ") + QString::number(n);
}

QString purchaseRow(const QStringList& columns, const QString& code, const QString& cond, const QStringList& values,
                    BackendKind kind) {
    // The reason code and CondIva come first, then the copied columns in order. values holds one
    // value per column in the same order, and each is quoted and escaped.
    QString s = QStringLiteral("INSERT INTO V_TA_Input_Compras ") +
                QStringLiteral("                  ([IdMotivoCpra]") + QStringLiteral("  ,[CondIva]");
    // This writes every column but the last, which closes the column list. It needs a non-empty
    // columns list, which inputRows checks.
    for (qsizetype i = 0; i + 1 < columns.size(); ++i)
        s += QStringLiteral("  ,[") + columns[i] + u']';
    s += QStringLiteral("  ,[") + columns.last() + QStringLiteral("])");
    s += QStringLiteral(" vALUES           (") + QStringLiteral("  '") + SearchStatements::literal(code, kind) + u'\'';
    s += QStringLiteral("  ,'") + cond + u'\'';
    for (const QString& v : values)
        s += QStringLiteral("  ,'") + SearchStatements::literal(v, kind) + u'\'';
    return s + QStringLiteral("  )");
}

QString salesRow(const QStringList& columns, const QString& code, const QString& cond, const QStringList& values,
                 BackendKind kind) {
    QString s = QStringLiteral("INSERT INTO [dbo].[V_TA_Input_Ventas]") + QStringLiteral(" ( [IdMotivoVta]") +
                QStringLiteral(" , [CondIva]");
    bool spaced = true; // up to V_DFI_DESCUENTO the columns are written " , [x]", from C_CFI_CTACPRA on " ,[x]"
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (columns[i] == u"C_CFI_CTACPRA")
            spaced = false;
        s += (spaced ? QStringLiteral(" , [") : QStringLiteral(" ,[")) + columns[i] + u']';
    }
    s += u')';
    s += QStringLiteral(" Values  (") + QStringLiteral(" '") + SearchStatements::literal(code, kind) + u'\'';
    s += QStringLiteral(" ,'") + cond + u'\'';
    for (const QString& v : values)
        s += QStringLiteral(" ,'") + SearchStatements::literal(v, kind) + u'\'';
    return s + u')';
}

} // namespace

// Doubles each single quote, so O'Brien becomes O''Brien. For MySql each backslash is doubled as
// well, because MySQL string literals treat backslash as an escape.
QString SearchStatements::literal(const QString& value, BackendKind kind) {
    QString v = value;
    if (kind == BackendKind::MySql)
        v.replace(u'\\', QStringLiteral("\\\\"));
    v.replace(u'\'', QStringLiteral("''"));
    return v;
}

// For MySql a backslash is written four times. The string literal halves the four to two, and LIKE
// reads the pair as one literal backslash.
QString SearchStatements::likeLiteral(const QString& value, BackendKind kind) {
    QString v = value;
    if (kind == BackendKind::MySql)
        v.replace(u'\\', QStringLiteral("\\\\\\\\"));
    v.replace(u'\'', QStringLiteral("''"));
    return v;
}

// A price list search selects only DESCRIPCION, so that is the only column listed; otherwise the
// list comes from c's description columns.
QStringList SearchStatements::descriptionColumns(const SearchColumns& c, const QString& idLista) {
    if (!vb::trim(idLista).isEmpty())
        return {QStringLiteral("DESCRIPCION")};
    return splitColumns(c.campoDescripcion);
}

QString SearchStatements::search(const SearchColumns& c, const QString& buscar, const QString& idLista,
                                 BackendKind kind) {
    // The search text is escaped for LIKE. The extra condition follows the closing bracket of the
    // tests, and the texts ColumnMap stores begin with their own "and".
    const QString b = likeLiteral(buscar, kind);
    const QString& e = c.condicionExtra;
    if (!vb::trim(idLista).isEmpty()) {
        // Price list codes are stored right-aligned in four characters.
        const QString lista = CodeText::formatCode(idLista, 4);
        // Articles priced in the given list, matched on the article code or the description.
        return QStringLiteral("select top 100 DESCRIPCION, v_ma_articulos.IDarticulo from v_ma_articulos inner join "
                              "v_ma_precios on v_ma_articulos.idarticulo = v_ma_precios.idarticulo and idlista = '") +
               literal(lista, kind) + QStringLiteral("'   where (v_ma_articulos.idarticulo like '%") + b +
               QStringLiteral("%' or Descripcion like '%") + b + QStringLiteral("%')  ") + e +
               QStringLiteral(" order by DESCRIPCION ");
    }
    // Models are grouped by name, since NOMBRE is both their code and their description column.
    if (vb::equals(c.tabla, QStringLiteral("MA_MODELOS")))
        return QStringLiteral("select top 100 NOMBRE from MA_MODELOS where NOMBRE like '%") + b +
               QStringLiteral("%'  GROUP BY NOMBRE ");
    const QString& d = c.campoDescripcion;
    const QString& k = c.campoCodigo;
    QString tests;
    // There is one LIKE test per description column, then one on the code column. For code IDX and
    // description "A,B", the where clause reads (A like '%b%' or B like '%b%' or IDX like '%b%' ).
    for (const QString& column : splitColumns(d))
        tests += column + QStringLiteral(" like '%") + b + QStringLiteral("%' or ");
    // d is placed untouched, so a comma list such as the vehicle columns is both selected and
    // ordered by all its columns.
    return QStringLiteral("select top 100 ") + d + u',' + k + QStringLiteral(" from ") + c.tabla +
           QStringLiteral(" where (") + tests + k + QStringLiteral(" like '%") + b + QStringLiteral("%' )  ") + e +
           QStringLiteral(" order by ") + d;
}

QString SearchStatements::telephoneSource(const QString& cuenta, BackendKind kind) {
    // A telephone qualifies when it is not null, holds no letter and has at least six digits. The
    // digits are counted as the length minus the length with every digit removed, so "45-12-3456"
    // gives 10 - 2 = 8.
    const QString c =
        QStringLiteral("TELEFONO IS NOT NULL AND TELEFONO NOT LIKE '%[a-zA-Z]%' AND ") +
        QStringLiteral("(LEN(TELEFONO) - LEN(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE("
                       "REPLACE(TELEFONO,'0',''),'1',''),'2',''),'3',''),'4',''),'5',''),'6',''),'7',''),'8',''),'9',"
                       "''))) >= 6");
    // The union of client rows and the V_MV_CPTE rows of the trimmed account gives CODIGO and
    // TELEFONO, with the name appended after " - " when it is not blank. It is wrapped as derived
    // table X, which ColumnMap puts in place of VT_CLIENTES_TEL.
    return QStringLiteral("(SELECT CODIGO, (TELEFONO + ISNULL(' - ' + NULLIF(LTRIM(RTRIM(RAZON_SOCIAL)), ''), '')) AS "
                          "TELEFONO FROM VT_CLIENTES WHERE ") +
           c + u' ' +
           QStringLiteral("UNION SELECT DISTINCT IDCOMPROBANTE AS CODIGO, (TELEFONO + ISNULL(' - ' + "
                          "NULLIF(LTRIM(RTRIM(NOMBRE)), ''), '')) AS TELEFONO FROM V_MV_CPTE WHERE CUENTA = '") +
           literal(vb::trim(cuenta), kind) + QStringLiteral("' AND ") + c + QStringLiteral(") AS X");
}

QString SearchStatements::userRow(const QString& usuario, BackendKind kind) {
    // NOMBRE is trimmed on the database side; the given name is not.
    return QStringLiteral("SELECT * FROM ta_USUARIOS where LTRIM(RTRIM(NOMBRE)) = '") + literal(usuario, kind) + u'\'';
}

QString SearchStatements::salesmanCondition(const QString& idVendedor, BackendKind kind) {
    // The text begins with " and", so it can follow a where clause or condicionExtra.
    return QStringLiteral(" and IDVENDEDOR = '") + literal(idVendedor, kind) + u'\'';
}

QString SearchStatements::taskRight(const QString& tarea, const QString& usuario, BackendKind kind) {
    return QStringLiteral("SELECT tarea FROM ta_tareas where tarea = '") + literal(tarea, kind) +
           QStringLiteral("' and usuario = '") + literal(usuario, kind) + u'\'';
}

QString SearchStatements::duplicate(const SearchColumns& c, const QString& text, BackendKind kind) {
    // Matches the trimmed description column exactly against text, which itself is not trimmed.
    return QStringLiteral("SELECT ") + c.campoDescripcion + QStringLiteral(" FROM ") + c.tabla +
           QStringLiteral(" where ltrim(rtrim(") + c.campoDescripcion + QStringLiteral(")) = '") + literal(text, kind) +
           QStringLiteral("' ");
}

QString SearchStatements::storedCodes(const SearchColumns& c) {
    // Reads every code of the table, with no condition.
    return QStringLiteral("SELECT ") + c.campoCodigo + QStringLiteral(" FROM ") + c.tabla;
}

QString SearchStatements::dateLiteral(const QDate& date, BackendKind kind) {
    // MySql gets dashes, Sqlite gets dashes plus midnight, and every other kind gets the
    // eight-digit yyyyMMdd form.
    switch (kind) {
    case BackendKind::MySql:
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    case BackendKind::Sqlite:
        return date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    default:
        return date.toString(QStringLiteral("yyyyMMdd"));
    }
}

QString SearchStatements::insert(InsertForm form, const SearchColumns& c, const QString& code,
                                 const QString& description, const QString& cuenta, const QDate& today,
                                 BackendKind kind) {
    // head leaves the column list open and values leaves the value list open; each form below
    // closes both.
    const QString head = QStringLiteral("INSERT INTO ") + c.tabla + u'(' + c.campoCodigo + u',' + c.campoDescripcion;
    const QString values =
        QStringLiteral("VALUES ('") + literal(code, kind) + QStringLiteral("','") + literal(description, kind) + u'\'';
    switch (form) {
    case InsertForm::PurchaseSaleTerm:
        // Purchase and sale terms also store the fixed values 1, 'VC' and 100 and today's date.
        return head + QStringLiteral(",CantidadDias,HabilitadoPara,DtoMaximo,FechaHora_Grabacion) ") + values +
               QStringLiteral(",1,'VC',100,'") + dateLiteral(today, kind) + QStringLiteral("')");
    case InsertForm::Maintenance:
        // Maintenance rows also store the trimmed account.
        return head + QStringLiteral(", CUENTA) ") + values + QStringLiteral(",'") + literal(vb::trim(cuenta), kind) +
               QStringLiteral("')");
    case InsertForm::CodeAndDescription:
        break;
    }
    // Example: table T, code column K and description column D give INSERT INTO T(K,D) VALUES
    // ('c','d').
    return head + QStringLiteral(") ") + values + u')';
}

bool SearchStatements::hasInputRows(const QString& tabla) {
    return isPurchaseReason(tabla) || isSalesReason(tabla);
}

// The first input row, lowest id first; any table that is neither reason gets an empty text.
QString SearchStatements::inputTemplate(const QString& tabla) {
    if (isSalesReason(tabla))
        return QStringLiteral("SELECT top 1 * FROM V_TA_Input_Ventas order by idMotivoVta asc");
    if (isPurchaseReason(tabla))
        return QStringLiteral("SELECT top 1 * FROM V_TA_Input_compras order by idMotivoCpra asc");
    return QString();
}

QStringList SearchStatements::inputCopiedColumns(const QString& tabla) {
    QStringList columns;
    for (const char* c : CommonInputColumns)
        columns << QLatin1String(c);
    if (isSalesReason(tabla)) {
        for (const char* c : SalesTail)
            columns << QLatin1String(c);
    } else if (isPurchaseReason(tabla)) {
        for (const char* c : PurchaseTail)
            columns << QLatin1String(c);
    } else {
        // A table that is neither reason gets no columns, which makes inputRows return an empty
        // text.
        columns.clear();
    }
    return columns;
}

QString SearchStatements::inputRows(const QString& tabla, const QString& code, const QStringList& values,
                                    BackendKind kind) {
    const QStringList columns = inputCopiedColumns(tabla);
    // values must line up one to one with inputCopiedColumns. A mismatch, or a table without input
    // rows, gives an empty batch.
    if (columns.isEmpty() || values.size() != columns.size())
        return QString();
    QString batch;
    // Eight rows for the new code, one for each CondIva value 1 to 8, each preceded by CRLF.
    for (int n = 1; n <= 8; ++n)
        batch += Crlf + (isSalesReason(tabla) ? salesRow(columns, code, condition(n), values, kind)
                                              : purchaseRow(columns, code, condition(n), values, kind));
    return batch;
}
