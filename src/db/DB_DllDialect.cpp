// Per-user views and the Oracle dialect of DB_Dll.
#include "DB_Dll.h"

#include "db/SessionVariables.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/util/ProgramFolder.h"
#include "platform/util/Seam.h"
#include "platform/util/TextRules.h"

namespace {

// A statement writes this marker before a table name to get the real table instead of its per-user
// view. SS_TSinonimos removes every copy before returning.
const QString kAdmin = QStringLiteral("@Admin_");

QString dropAdminMarker(const QString& s) {
    return vb::replace(s, kAdmin, QString());
}

// The table name is replaced only where it stands as a whole name: between blanks, after "(" and
// before a blank, or before a "." after a blank, "(" or ",".
QString substituteView(QString s, const QString& table, const QString& view, bool afterBrace) {
    // Example: " MA_CUENTAS " becomes " SS_MA_CUENTAS ", while "XMA_CUENTAS " stays as it is,
    // because no listed character comes before the name.
    static const char* const contexts[][2] = {{" ", " "}, {"(", " "}, {" ", "."}, {"(", "."}, {",", "."}};
    for (const auto& c : contexts) {
        const QString before = QString::fromLatin1(c[0]);
        const QString after = QString::fromLatin1(c[1]);
        s = vb::replace(s, before + table + after, before + view + after);
    }
    if (afterBrace)
        s = vb::replace(s, u'{' + table + u'.', u'{' + view + u'.');
    return s;
}

bool listed(const QStringList& names, const QString& name) {
    for (const QString& n : names)
        if (vb::equals(n, name))
            return true;
    return false;
}

// Rewrites a TOP row count as a ROWNUM test. "SELECT top 5 * FROM T WHERE A=1" gives head "SELECT
// ", count 5 and body "* FROM T WHERE A=1", so the result is "SELECT  * FROM T WHERE A=1  AND
// ROWNUM <= 5" followed by blanks.
QString rowLimit(const QString& valor) {
    const int top = vb::inStr(valor, QStringLiteral("top"));
    const QString head = vb::left(valor, top - 1);
    const QString rest = vb::trim(vb::mid(valor, top + 3));
    const int blank = vb::inStr(rest, QStringLiteral(" "));
    const QString count = blank > 0 ? vb::left(rest, blank - 1) : rest;
    QString body = blank > 0 ? vb::mid(rest, blank + 1) : QString();

    QString groupTail;
    QString orderTail;
    // GROUP BY is looked for first, and when it is found, an ORDER BY after it stays inside that
    // tail. The tail is cut out of the body and put back after the ROWNUM test.
    if (const int g = vb::inStr(valor, QStringLiteral(" GROUP BY ")); g > 0)
        groupTail = vb::mid(valor, g);
    else if (const int o = vb::inStr(valor, QStringLiteral("ORDER BY ")); o > 0)
        orderTail = vb::mid(valor, o);

    const QString limit = vb::contains(valor, QStringLiteral(" WHERE ")) ? QStringLiteral(" AND ROWNUM <= ") + count
                                                                         : QStringLiteral(" WHERE ROWNUM <= ") + count;
    const QString tail = vb::trim(groupTail + orderTail);
    if (!tail.isEmpty())
        body = vb::replace(body, tail, QStringLiteral(" "));
    return head + u' ' + body + u' ' + limit + u' ' + groupTail + u' ' + orderTail;
}

// A quoted code made of digits only ('20241231') is a code, not a date.
bool looksLikeDate(const QString& text) {
    for (QChar c : text)
        if (!vb::isAsciiDigit(c) && c != u' ')
            return true;
    return false;
}

QString dateLiterals(QString s) {
    // The pairs are read from the statement as given; each quoted date found is then replaced
    // everywhere. A literal the statement already wrapped in TO_DATE is wrapped twice and
    // unwrapped again below.
    QStringList dates;
    const QString given = s;
    int from = 1;
    for (;;) {
        const int open = vb::inStr(given, QStringLiteral("'"), from);
        if (open == 0)
            break;
        const int close = vb::inStr(given, QStringLiteral("'"), open + 1);
        // An unmatched quote: the statement is broken, and the caller's error handling says so.
        if (close == 0)
            throw RuntimeError(errnum::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"));
        const QString inner = vb::mid(given, open + 1, close - open - 1);
        // Only quoted text with a non-digit that also parses as a date is converted. Each distinct
        // text is recorded once, since the replacement covers every copy.
        if (looksLikeDate(inner) && parseDateText(inner).isValid() && !dates.contains(inner))
            dates << inner;
        from = close + 1;
    }
    for (const QString& inner : dates) {
        // Whatever form the date was written in, it is rewritten as dd/MM/yyyy with the matching
        // Oracle mask.
        const QString replacement = QStringLiteral("TO_DATE('") +
                                    parseDateText(inner).toString(QStringLiteral("dd/MM/yyyy")) +
                                    QStringLiteral("','DD/MM/YYYY')");
        s = vb::replace(s, u'\'' + inner + u'\'', replacement);
    }
    while (vb::contains(s, QStringLiteral("TO_DATE(TO_DATE("))) {
        s = vb::replace(s, QStringLiteral("TO_DATE(TO_DATE("), QStringLiteral("TO_DATE("));
        s = vb::replace(s, QStringLiteral("'DD/MM/YYYY'),'DD/MM/YYYY')"), QStringLiteral("'DD/MM/YYYY')"));
    }
    return s;
}

// Oracle treats an empty string as NULL, so an equality with '' would match nothing. Only the text
// after the first "WHERE " is rewritten to IS NULL.
QString emptyTextComparisons(const QString& s) {
    const int where = vb::inStr(s, QStringLiteral("WHERE "));
    if (where == 0)
        return s;
    QString tail = vb::mid(s, where);
    tail = vb::replace(tail, QStringLiteral("= ''"), QStringLiteral(" IS NULL "));
    tail = vb::replace(tail, QStringLiteral("=''"), QStringLiteral(" IS NULL "));
    return vb::left(s, where - 1) + tail;
}

// Turns a style 103 into a date mask only where the nearest "(" before it opens TO_CHAR(, so it
// must run after CONVERT(NVARCHAR, has become TO_CHAR(. Example: "CONVERT(NVARCHAR,F,103)" becomes
// "TO_CHAR(F,103)" and then "TO_CHAR(F,'DD/MM/YYYY')".
QString dateStyle103(QString s) {
    int from = 1;
    for (;;) {
        const int at = vb::inStr(s, QStringLiteral("103"), from);
        if (at == 0)
            break;
        const int paren = vb::inStrRev(vb::left(s, at), QStringLiteral("("));
        // paren must be at least 8 so that the eight characters ending at it can spell TO_CHAR(.
        if (paren >= 8 && vb::equals(vb::mid(s, paren - 7, 8), QStringLiteral("TO_CHAR(")))
            s = vb::left(s, at - 1) + QStringLiteral("'DD/MM/YYYY'") + vb::mid(s, at + 3);
        from = at + 3;
    }
    return s;
}

} // namespace

// A process-wide list, registered once with processstate::addVariables on the first call. An
// executable named in it keeps the real V_TA_DEPOSITO.
QStringList& DB_Dll::programsWithoutDepositoView() {
    static QStringList names;
    [[maybe_unused]] static const bool entered = processstate::addVariables(names);
    return names;
}

// The same holds for V_TA_FAMILIAS.
QStringList& DB_Dll::programsWithoutFamiliasView() {
    static QStringList names;
    [[maybe_unused]] static const bool entered = processstate::addVariables(names);
    return names;
}

// Administrators, and statements on MV_ASIENTOS while gConfidencialidad is off, get the statement
// unchanged except for the marker. For anyone else, each listed table is swapped for its SS_ view.
QString DB_Dll::SS_TSinonimos(const QString& statement) const {
    if (gEsAdmin)
        return dropAdminMarker(statement);
    if (vb::contains(statement, QStringLiteral("MV_ASIENTOS")) && !gConfidencialidad)
        return dropAdminMarker(statement);

    QString s = substituteView(statement, QStringLiteral("MA_CUENTAS"), QStringLiteral("SS_MA_CUENTAS"), true);
    if (vb::contains(s, kAdmin)) {
        // A statement that asks for the real table gets it, also where it named the view itself.
        s = vb::replace(s, QStringLiteral("@Admin_MA_CUENTAS"), QStringLiteral("MA_CUENTAS"));
        s = vb::replace(s, QStringLiteral("SS_MA_CUENTAS"), QStringLiteral("MA_CUENTAS"));
    }
    const QString exe = paths::executableName();
    if (!listed(programsWithoutDepositoView(), exe))
        s = substituteView(s, QStringLiteral("V_TA_DEPOSITO"), QStringLiteral("SS_V_TA_DEPOSITO"), false);
    s = substituteView(s, QStringLiteral("MV_ASIENTOS"), QStringLiteral("SS_MV_ASIENTOS"), false);
    if (!listed(programsWithoutFamiliasView(), exe))
        s = substituteView(s, QStringLiteral("V_TA_FAMILIAS"), QStringLiteral("SS_V_TA_FAMILIAS"), false);
    s = substituteView(s, QStringLiteral("V_TA_CAJAS"), QStringLiteral("SS_V_TA_CAJAS"), false);
    // Because a whole name must end at a blank or ".", this pass leaves AC_CUENTASDIARIO_CCOSTO
    // for the next one.
    s = substituteView(s, QStringLiteral("AC_CUENTASDIARIO"), QStringLiteral("SS_AC_CUENTASDIARIO"), false);
    s = substituteView(s, QStringLiteral("AC_CUENTASDIARIO_CCOSTO"), QStringLiteral("SS_AC_CUENTAS_DIARIO_CCOSTO"),
                       false);
    return dropAdminMarker(s);
}

// Only runs on an Oracle connection. A text of fewer than two words is taken as a single name, and
// only LEN changes. Otherwise the steps run in order: the TOP rewrite first, then the function,
// bracket and date rewrites.
QString DB_Dll::ORACLE_Dicc(const QString& valor) const {
    if (connectionDialect() != SqlDialect::Oracle)
        return valor;
    if (ClsHerramientas::instance().ContarPalabras(valor) < 2)
        return vb::equals(valor, QStringLiteral("LEN")) ? QStringLiteral("LENGTH") : valor;

    QString s = valor;
    if (vb::contains(valor, QStringLiteral("top ")))
        s = rowLimit(valor);
    // Only LEN after a blank is renamed, with up to four blanks before its "(".
    for (const char* len : {" LEN(", " LEN (", " LEN  (", " LEN   (", " LEN    ("})
        s = vb::replace(s, QString::fromLatin1(len), QStringLiteral(" LENGTH("));
    // Bracketed names become double-quoted identifiers.
    s.replace(u'[', u'"');
    s.replace(u']', u'"');
    s = dateLiterals(s);
    s = vb::replace(s, QStringLiteral("Charindex"), QStringLiteral("InStr"));
    s = vb::replace(s, QStringLiteral("CONVERT(NVARCHAR,"), QStringLiteral("TO_CHAR("));
    s = vb::replace(s, QStringLiteral("CONVERT(INT,"), QStringLiteral("TO_NUMBER("));
    s = emptyTextComparisons(s);
    s = dateStyle103(s);
    s = vb::replace(s, QStringLiteral("SUBSTRING("), QStringLiteral("SUBSTR("));
    s = vb::replace(s, QStringLiteral("ISNULL("), QStringLiteral("NVL("));
    return s;
}
