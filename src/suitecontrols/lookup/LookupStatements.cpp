/*
 * Builds the lookups' SQL as plain strings: statements from a definition record or from a table's
 * scanned field names, the caller's statement with one more condition, and the F5 searches that
 * add a LIKE condition. The split helper uses SqlClauses to cut a statement before its outer
 * ordering or grouping tail, so that added conditions land before that text. Search values pass
 * through SQLValue before they are spliced in.
 */
#include "LookupStatements.h"

#include "SqlClauses.h"
#include "db/DB_Dll.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/util/TextRules.h"

#include <cmath>

namespace {

// Any mention of the view in a caller's statement is replaced by the table, and applyTableDefaults
// makes the same swap for a table name.
const QString ArticleView = QStringLiteral("V_MA_ARTICULOS");
const QString ArticleTable = QStringLiteral("VT_MA_ARTICULOS");

// True when name equals any of names under vb::equals; an empty list gives false.
bool isAnyOf(const QString& name, std::initializer_list<const char*> names) {
    for (const char* n : names) {
        if (vb::equals(name, QString::fromLatin1(n)))
            return true;
    }
    return false;
}

/// The statement split at its outer tail, with the condition of its outer WHERE in parentheses when it
/// holds an OR, and the word that joins one more condition to it.
struct Parts {
    // The statement up to the outer tail, with an outer condition holding OR already
    // parenthesised.
    QString head;
    // From the tail's offset to the end; empty when SqlClauses found no tail.
    QString tail;
    // Decides whether a new condition is joined with AND or starts its own WHERE.
    bool hasWhere = false;
};

Parts split(const QString& sql) {
    const OuterClauses c = SqlClauses::find(sql);
    Parts p;
    // A negative offset means there is no tail, so the whole statement is the head.
    p.head = c.tail >= 0 ? sql.left(c.tail) : sql;
    p.tail = c.tail >= 0 ? sql.mid(c.tail) : QString();
    p.hasWhere = c.where >= 0;
    if (p.hasWhere) {
        // The text from just past the outer WHERE word up to the tail. Parenthesising an OR keeps
        // an appended AND from binding only to its last term, since AND binds tighter.
        const QString condition = p.head.mid(c.whereEnd);
        if (SqlClauses::hasOuterOr(condition))
            p.head = p.head.left(c.whereEnd) + QStringLiteral(" (") + vb::trim(condition) + QStringLiteral(") ");
    }
    return p;
}

} // namespace

// Example: "where a=1 or b=2" gives " WHERE (a=1 or b=2) ", while "(a=1)" and "x" come back
// unchanged. A WHERE with nothing after it is returned exactly as given.
QString LookupStatements::wrapCondition(const QString& where) {
    const QString trimmed = vb::trim(where);
    if (SqlClauses::startsWithWhere(trimmed)) {
        // The word stays in front: inside the parentheses it would break the statement.
        const QString body = vb::trim(SqlClauses::withoutLeadingWhere(trimmed));
        if (body.isEmpty())
            return where;
        if (body.size() > 1 && !body.startsWith(u'('))
            return QStringLiteral(" WHERE (") + body + QStringLiteral(") ");
        // A single-character body, or one already in parentheses, keeps its form and gets just a
        // trailing blank.
        return QStringLiteral(" WHERE ") + body + u' ';
    }
    // The untrimmed where goes inside the parentheses, so its own blanks are kept.
    if (trimmed.size() > 1 && !trimmed.startsWith(u'('))
        return QStringLiteral(" (") + where + QStringLiteral(") ");
    return where;
}

int LookupStatements::rowCap(const QString& topConsArt) {
    const double n = vb::val(topConsArt);
    // The negated test also sends NaN to 1000, and the upper bound keeps the value within int32
    // before cLng. Example: "250" gives 250, while "0" and "-5" give 1000.
    if (!(n >= 1) || n > 2147483647.0)
        return 1000;
    try {
        // A RuntimeError thrown by the conversion also falls back to 1000.
        const int32_t whole = vb::cLng(n);
        return whole > 0 ? whole : 1000;
    } catch (const RuntimeError&) {
        return 1000;
    }
}

// Example: the columns field "|Codigo|Descripcion|" becomes ",Codigo,Descripcion," and then
// "Codigo,Descripcion". Only one comma is removed at each end, and a blank field gives "*".
LookupStatements::Definition LookupStatements::definition(const QString& tableField, const QString& columnsField) {
    const ClsHerramientas& h = ClsHerramientas::instance();
    Definition d;
    d.table = vb::trim(tableField);
    QString columns = vb::trim(h.SustituirTexto(columnsField, QStringLiteral("|"), QStringLiteral(",")));
    if (columns.startsWith(u','))
        columns.remove(0, 1);
    if (columns.endsWith(u','))
        columns.chop(1);
    d.columns = columns.isEmpty() ? QStringLiteral("*") : columns;
    return d;
}

// Everything before the first comma, so "Codigo,Descripcion" gives "Codigo"; "*" or a single
// column gives nothing.
std::optional<QString> LookupStatements::definitionSearchColumn(const QString& columns) {
    const int comma = columns.indexOf(u',');
    if (comma < 0)
        return std::nullopt;
    return columns.left(comma);
}

// Only the two partner tables and the article view are touched; any other table and its condition
// are left as they are.
void LookupStatements::applyTableDefaults(QString& table, QString& condition) {
    if (isAnyOf(table, {"VT_PROVEEDORES", "VT_CLIENTES"})) {
        if (vb::trim(condition).isEmpty())
            condition = QStringLiteral("Dada_De_Baja = 0");
    } else if (vb::equals(table, ArticleView)) {
        table = ArticleTable;
        if (vb::trim(condition).isEmpty())
            condition = QStringLiteral("SUSPENDIDO = 0");
    }
}

QString LookupStatements::definitionStatement(int rowCap, const QString& columns, const QString& table,
                                              const QString& condition, const QString& campoBusqueda) {
    // WHERE is written only for a nonblank condition. With a search column, the text has two
    // blanks before with(nolock) and ends in an ORDER BY; without one, it has one blank and no
    // ordering.
    const QString where = vb::trim(condition).isEmpty() ? QString() : QStringLiteral(" WHERE ");
    const QString head =
        QStringLiteral("SELECT TOP ") + QString::number(rowCap) + u' ' + columns + QStringLiteral(" FROM ") + table;
    if (!campoBusqueda.isEmpty())
        return head + QStringLiteral("  with(nolock) ") + where + condition + QStringLiteral(" ORDER BY ") +
               campoBusqueda;
    return head + QStringLiteral(" with(nolock) ") + where + condition;
}

// Each column list ends in a comma, like scannedColumns' output, because defaultStatement drops
// the last character.
std::optional<std::pair<QString, QString>> LookupStatements::fixedColumns(const QString& table) {
    if (vb::equals(table, QStringLiteral("V_TA_Unidad")))
        return std::pair(QStringLiteral("Descripcion,IdUnidad,"), QStringLiteral("IdUnidad"));
    if (vb::equals(table, QStringLiteral("V_TA_DEPOSITO")))
        return std::pair(QStringLiteral("Descripcion,Unidad,IdDeposito,"), QStringLiteral("IdDeposito"));
    if (vb::equals(table, QStringLiteral("V_TA_STATUS")))
        return std::pair(QStringLiteral("Descripcion,Tipo,CodigoEstado,"), QStringLiteral("CodigoEstado"));
    return std::nullopt;
}

// Each field is put in front of the list, so fields A, B, C give "C,B,A," with a trailing comma.
// Example, in a table that hides identity: ID, CODIGO, DESCRIPCION gives "DESCRIPCION,CODIGO,".
// CODIGO first takes the search column as the list's first entry, then DESCRIPCION replaces it.
QString LookupStatements::scannedColumns(const QStringList& fieldNames, const QString& table, QString& campoBusqueda) {
    const bool showsIdentity = isAnyOf(table, {"v_mv_mutuales", "V_MV_TROPA_STOCK"});
    QString columns;
    for (const QString& name : fieldNames) {
        // Identity and audit fields appear only in the two tables above, and there they also
        // become the search column.
        if (isAnyOf(name, {"ID", "FECHAHORA_MODIFICACION", "FECHAHORA_GRABACION"})) {
            if (!showsIdentity)
                continue;
            columns = name + u',' + columns;
            campoBusqueda = name;
        } else if (isAnyOf(name, {"DESCRIPCION", "NOMBRE", "DETALLE"})) {
            columns = name + u',' + columns;
            campoBusqueda = name;
        } else {
            // A plain field takes the search column only while the list is still empty, so a later
            // description or identity field overrides it.
            if (columns.isEmpty())
                campoBusqueda = name;
            columns = name + u',' + columns;
        }
    }
    return columns;
}

QString LookupStatements::defaultStatement(int rowCap, const QString& columns, const QString& table,
                                           const QString& where, const QString& campoBusqueda) {
    // A blank list becomes " * "; otherwise the last character, the trailing comma, is chopped.
    QString list = columns;
    if (vb::trim(list).isEmpty())
        list = QStringLiteral(" * ");
    else
        list.chop(1);
    // where may arrive with or without its WHERE word. The word is stripped, and it is written
    // back only when something remains.
    const QString condition = u' ' + SqlClauses::withoutLeadingWhere(where);
    QString statement = QStringLiteral("SELECT TOP ") + QString::number(rowCap) + u' ' + list +
                        QStringLiteral(" FROM ") + table +
                        (vb::trim(condition).isEmpty() ? QString() : QStringLiteral(" WHERE ")) + condition;
    // Without a search column there is nothing to order by.
    if (!vb::trim(campoBusqueda).isEmpty())
        statement += QStringLiteral(" ORDER BY ") + campoBusqueda;
    return statement;
}

// where is rewritten in place, so the caller sees the WHERE-prefixed form afterwards. Example:
// "select a from t order by a" with "b=1" gives "select a from t WHERE b=1 order by a".
QString LookupStatements::callerStatement(const QString& statement, QString& where) {
    QString sql = statement;
    if (vb::contains(sql, ArticleView))
        sql = ClsHerramientas::instance().ReemplazarEnSentencia(sql, ArticleView, ArticleTable);
    if (vb::trim(where).isEmpty())
        return sql;
    if (!SqlClauses::startsWithWhere(where))
        where = QStringLiteral(" WHERE ") + where;
    const OuterClauses outer = SqlClauses::find(sql);
    // With neither an outer WHERE nor a tail, the prefixed condition is simply appended.
    if (outer.where < 0 && outer.tail < 0)
        return sql + where;
    const Parts p = split(sql);
    const QString condition = vb::trim(SqlClauses::withoutLeadingWhere(where));
    return vb::rtrim(p.head) + (p.hasWhere ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ")) + condition +
           (p.tail.isEmpty() ? QString() : u' ' + p.tail);
}

// vb::inStr and vb::mid count from 1, and inStr gives 0 when the text is absent. Example: "select
// * from T where x" finds "from" at 10 and starts at 14. It finds the blank at 16 and trims " T"
// to "T".
QString LookupStatements::tableOf(const QString& sql) {
    const int from = vb::inStr(sql, QStringLiteral("from"));
    if (from == 0)
        return QString();
    const int start = from + 4;
    // The search starts one past the character after "from", skipping the blank that usually
    // follows it.
    const int blank = vb::inStr(sql, QStringLiteral(" "), from + 5);
    if (blank == 0)
        return vb::trim(vb::mid(sql, start));
    return vb::trim(vb::mid(sql, start, blank - start));
}

QString LookupStatements::likeBody(const QString& text, SqlDialect dialect) {
    // MySQL reads a backslash as an escape twice: in the literal, then in the pattern.
    QString pattern = text;
    if (dialect == SqlDialect::MySql)
        pattern.replace(u'\\', QStringLiteral("\\\\"));
    // SQLValue is asked for a quoted literal in the dialect. Cutting its first and last characters
    // keeps only the escaped body, which goes inside the pattern's own quotes.
    const QString literal = gDB().SQLValue(Variant(pattern), QStringLiteral("'"), dialect);
    return literal.mid(1, literal.size() - 2);
}

LookupStatements::ServerSearch LookupStatements::listServerSearch(const QString& sql, const QString& field,
                                                                  const QString& boxText, bool contains,
                                                                  SqlDialect dialect) {
    const Parts p = split(sql);
    QString prefix;
    if (vb::contains(p.head, QStringLiteral("stk_ma_articulos.")))
        prefix = QStringLiteral("stk_ma_articulos.");
    // This check runs second, so v_ma_articulos wins when both prefixes appear in the head.
    if (vb::contains(p.head, QStringLiteral("v_ma_articulos.")))
        prefix = QStringLiteral("v_ma_articulos.");
    // These joiners are lowercase, unlike the uppercase ones in callerStatement.
    const QString joiner = p.hasWhere ? QStringLiteral(" and ") : QStringLiteral(" where ");

    ServerSearch s;
    s.head = p.head;
    s.tail = p.tail;
    QString condition;
    if (contains) {
        s.boxText = boxText;
        // In contains mode, "caja roja" becomes like '%caja%roja%', and the box keeps the blanks.
        condition = prefix + field + QStringLiteral(" like '%") +
                    likeBody(QString(boxText).replace(u' ', u'%'), dialect) + QStringLiteral("%' ");
    } else {
        // In prefix mode, "ca*ja" shows as "ca%ja" in the box and becomes like 'ca%ja%'.
        s.boxText = QString(boxText).replace(u'*', u'%');
        condition = prefix + field + QStringLiteral(" like '") + likeBody(s.boxText, dialect) + QStringLiteral("%' ");
    }
    // No blank is added before the tail, because the condition already ends with one.
    s.sql = p.head + joiner + condition + p.tail;
    return s;
}

LookupStatements::ServerSearch LookupStatements::treeServerSearch(const QString& sql, const QString& text,
                                                                  SqlDialect dialect) {
    const Parts p = split(sql);
    ServerSearch s;
    s.head = p.head;
    s.tail = p.tail;
    s.boxText = text;
    s.sql = p.head + (p.hasWhere ? QStringLiteral(" and ") : QStringLiteral(" where ")) +
            QStringLiteral("Descripcion like '%") + likeBody(text, dialect) + QStringLiteral("%' ") + p.tail;
    return s;
}

QString LookupStatements::orderedByDate(const QString& sql, const QString& column) {
    // Any "order" in the text counts as an ordering. Only fechahorafinromaneo is sorted newest
    // first.
    if (vb::contains(sql, QStringLiteral("order")))
        return sql;
    return sql + QStringLiteral(" order by ") + column +
           (vb::equals(column, QStringLiteral("fechahorafinromaneo")) ? QStringLiteral(" desc ") : QString());
}

// Clients and suppliers open the same program and are told apart by the parameter "1" or "0". The
// fallback passes the trimmed table name as the parameter.
LookupStatements::Maintenance LookupStatements::maintenanceProgram(const QString& tablaConsulta) {
    const QString t = vb::trim(tablaConsulta);
    if (isAnyOf(t, {"VT_CLIENTES"}))
        return {QStringLiteral("SHELL:V_MA_CLIENTES"), QStringLiteral("1")};
    if (isAnyOf(t, {"VT_PROVEEDORES"}))
        return {QStringLiteral("SHELL:V_MA_CLIENTES"), QStringLiteral("0")};
    if (isAnyOf(t, {"V_TA_Tecnicos"}))
        return {QStringLiteral("SHELL:V_TA_Tecnicos"), QString()};
    if (isAnyOf(t, {"V_TA_VENDEDORES"}))
        return {QStringLiteral("SHELL:V_TA_VENDEDORES"), QString()};
    if (isAnyOf(t, {"V_MA_ARTICULOS", "VT_MA_ARTICULOS"}))
        return {QStringLiteral("SHELL:V_MA_ARTICULOS"), QString()};
    // The rubros and units, and every other table, are kept by the table maintenance program.
    return {QStringLiteral("SHELL:V_TA_TABLAS"), t};
}

QString LookupStatements::shortageInsert(const DB_Dll& db, const QDateTime& when, const QString& code,
                                         const QString& description, const QString& user) {
    // The quote passed to SQLValue for each value. The moment, the code passed through
    // AjustarAncho with 25, the trimmed description and the user each become one literal.
    const QString text = QStringLiteral("'");
    return QStringLiteral("INSERT INTO V_MV_FALTANTES (FechaHora,IdArticulo,Descripcion,Usuario) values(") +
           db.SQLValue(Variant(when), text) + u',' +
           db.SQLValue(Variant(ClsHerramientas::instance().AjustarAncho(code, 25)), text) + u',' +
           db.SQLValue(Variant(vb::trim(description)), text) + u',' + db.SQLValue(Variant(user), text) + u')';
}

// Fixed text. For each family b, the subquery takes the highest IdFamilia below b's whose trimmed
// code is shorter, and returns it as relative. Empty codes are left out.
QString LookupStatements::familyStatement() {
    return QStringLiteral("SELECT     TOP 100 PERCENT IdFamilia, Descripcion, ") +
           QStringLiteral("(SELECT     TOP 1 idfamilia FROM @Admin_v_ta_familias a  ") +
           QStringLiteral(" Where a.IdFamilia < b.IdFamilia And (Len(LTrim(RTrim(a.IdFamilia))) < "
                          "Len(LTrim(RTrim(b.IdFamilia)))) ") +
           QStringLiteral(" ORDER BY idfamilia DESC) AS [relative] FROM dbo.V_TA_FAMILIAS b Where IdFamilia<>'' "
                          "ORDER BY IdFamilia");
}
