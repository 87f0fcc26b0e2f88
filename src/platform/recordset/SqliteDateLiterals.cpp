/*
 * Rewrites SQL Server style date literals in SQLite statements into the stored form, but only
 * where a date column takes or meets them. datesForDateColumns screens the text with mayHoldDates,
 * tokenizes it, cuts it at each ";" and runs one DateContexts per statement over that statement's
 * non-blank tokens. DateContexts first collects the statement's tables and aliases, then the
 * INSERT value lists, then each column-and-literal comparison, changing token text in place.
 * Column lists come from the caller's callback and are cached per statement by lower-case table
 * name; join then rebuilds the text.
 */
#include "SqliteDateLiterals.h"

#include "TsqlTokens.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>
#include <algorithm>
#include <map>
#include <vector>

using namespace tsqltokens;

namespace {

/// 'yyyymmdd[ hh:mm[:ss[.fff]]]', the form the program writes dates in for SQL Server, as the stored form
/// 'yyyy-mm-dd hh:mm:ss[.fff]'; empty when the literal is not such a date.
QString storedDateForm(const QString& literal) {
    // Compiled once. Captures 1 to 3 are the date digits, 4 and 5 hour and minute, 6 the seconds
    // and 7 the fraction with its dot.
    static const QRegularExpression date(
        QStringLiteral(R"(^'(\d{4})(\d{2})(\d{2})(?: (\d{1,2}):(\d{2})(?::(\d{2})(\.\d{1,3})?)?)?'$)"));
    const auto m = date.match(literal);
    if (!m.hasMatch())
        return QString();
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // A missing time part captures empty and toInt gives 0, so a date alone comes out at 00:00:00.
    const int hour = m.captured(4).toInt(), minute = m.captured(5).toInt(), second = m.captured(6).toInt();
    // QDate checks the day against its month and year, so a day 31 in a 30-day month, or hour 24,
    // leaves the literal unchanged.
    if (!day.isValid() || !QTime::isValid(hour, minute, second))
        return QString();
    // The date digits pass through as captured; hour, minute and second are padded because the
    // hour may have a single digit.
    return QStringLiteral("'%1-%2-%3 %4:%5:%6%7'")
        .arg(m.captured(1), m.captured(2), m.captured(3))
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(minute, 2, 10, QLatin1Char('0'))
        .arg(second, 2, 10, QLatin1Char('0'))
        .arg(m.captured(7));
}

// A quoted identifier loses its first and last characters, and doubled copies of the opening quote
// become single, so "a""b" gives a"b; words come back as they are.
QString nameOf(const Token& t) {
    if (t.kind == Tok::Ident && t.text.size() >= 2) {
        const QChar q = t.text[0];
        return t.text.mid(1, t.text.size() - 2).replace(QString(2, q), QString(q));
    }
    return t.text;
}

bool isName(const Token& t) {
    return t.kind == Tok::Word || t.kind == Tok::Ident;
}

/// One statement's date literals, rewritten where a date column takes or meets them.
class DateContexts {
public:
    // m_c maps a position j to a token index, so looking one step before or after skips blanks and
    // comments.
    DateContexts(std::vector<Token>& tokens, size_t from, size_t to, const SqliteColumns& columnsOf)
        : m_t(tokens), m_columnsOf(columnsOf) {
        for (size_t i = from; i < to; ++i)
            if (!blank(m_t[i]))
                m_c.push_back(i);
    }

    // findTables must run first: holdsDates for a plain name needs every table of the statement,
    // including those named after the reference, as in a select list before FROM.
    void rewrite() {
        findTables();
        rewriteInsertValues();
        for (size_t j = 0; j < m_c.size(); ++j) {
            if (columnAt(j))
                rewriteAfterColumn(j);
            else if (tok(j).kind == Tok::String)
                rewriteBeforeColumn(j);
        }
    }

private:
    const Token& tok(size_t j) const { return m_t[m_c[j]]; }
    bool has(size_t j) const { return j < m_c.size(); }

    struct Table {
        std::vector<SqliteColumn> columns;
        std::map<QString, bool> datesByName; ///< lower-case column name: whether it holds dates
    };

    // The callback runs at most once per table name per statement, whatever its letter case; an
    // empty result is cached too.
    const Table& table(const QString& name) {
        const QString key = name.toLower();
        auto it = m_known.find(key);
        if (it == m_known.end()) {
            Table t;
            t.columns = m_columnsOf(name);
            for (const SqliteColumn& c : t.columns)
                t.datesByName.emplace(c.name.toLower(), c.holdsDates);
            it = m_known.emplace(key, std::move(t)).first;
        }
        return it->second;
    }

    /// Tables the statement names, and the short names it gives them.
    void findTables() {
        for (size_t j = 0; j < m_c.size(); ++j) {
            // A word followed by "(" is taken as a function call and skipped, unless INTO comes
            // before it (an INSERT target with a column list).
            if (!isName(tok(j)) ||
                (has(j + 1) && is(tok(j + 1), "(") && tok(j).kind == Tok::Word && !(j > 0 && is(tok(j - 1), "into"))))
                continue;
            const QString name = nameOf(tok(j));
            // Every name in the statement is tried as a table; only names the callback knows
            // columns for are kept.
            if (table(name).columns.empty())
                continue;
            m_tables.push_back(name);
            size_t a = j + 1;
            if (has(a) && is(tok(a), "as"))
                ++a;
            // The next name, after an optional AS, is the short name unless it is one of these
            // keywords.
            if (has(a) && isName(tok(a)) &&
                !oneOf(tok(a), {"where", "on",      "join",      "inner",  "left",   "right",   "outer", "cross",
                                "full",  "natural", "set",       "values", "select", "group",   "order", "having",
                                "union", "except",  "intersect", "limit",  "using",  "default", "from",  "and",
                                "or",    "not",     "as",        "when",   "then",   "end"}))
                m_alias[nameOf(tok(a)).toLower()] = name;
        }
    }

    /// Whether the column a qualified or plain name points at holds dates.
    bool holdsDates(const QString& qualifier, const QString& column) {
        const QString key = column.toLower();
        auto dateColumn = [&](const QString& name, bool* found) {
            const Table& t = table(name);
            const auto it = t.datesByName.find(key);
            *found = it != t.datesByName.end();
            return *found && it->second;
        };
        bool found = false;
        // The qualifier is looked up as a short name first; otherwise it is used as the table name
        // itself.
        if (!qualifier.isEmpty()) {
            const auto alias = m_alias.find(qualifier.toLower());
            return dateColumn(alias != m_alias.end() ? alias->second : qualifier, &found);
        }
        // A plain name: every table of the statement that has such a column must keep dates in it.
        bool any = false;
        // With two tables both having column d, one holding dates and one not, the result is
        // false; when no table has d it is false too.
        for (const QString& name : m_tables) {
            const bool dates = dateColumn(name, &found);
            if (found && !dates)
                return false;
            any = any || found;
        }
        return any;
    }

    /// A column reference ends at j (a name that is neither a qualifier nor a function): does it hold dates?
    bool columnAt(size_t j) {
        // Only the last part of a dotted name is a column, and a name before "(" is a function.
        if (!isName(tok(j)) || (has(j + 1) && (is(tok(j + 1), ".") || is(tok(j + 1), "("))))
            return false;
        QString qualifier;
        if (j >= 2 && is(tok(j - 1), ".") && isName(tok(j - 2)))
            qualifier = nameOf(tok(j - 2));
        return holdsDates(qualifier, nameOf(tok(j)));
    }

    /// Length of a comparison operator starting at j (=, ==, <, >, <=, >=, <>, !=); 0 when none.
    size_t comparison(size_t j) const {
        if (!has(j) || tok(j).kind != Tok::Punct)
            return 0;
        const QString& a = tok(j).text;
        // Two-character operators arrive as two punctuation tokens; the second counts only when it
        // is adjacent in the raw tokens, so "< =" with a blank between reads as "<" alone, and a
        // lone "!" gives 0.
        const QString b =
            has(j + 1) && tok(j + 1).kind == Tok::Punct && m_c[j + 1] == m_c[j] + 1 ? tok(j + 1).text : QString();
        if ((a == u"<" && (b == u"=" || b == u">")) || (a == u">" && b == u"=") || (a == u"!" && b == u"=") ||
            (a == u"=" && b == u"="))
            return 2;
        return a == u"=" || a == u"<" || a == u">" ? 1 : 0;
    }

    void toStoredForm(size_t j) {
        if (!has(j) || tok(j).kind != Tok::String)
            return;
        // Strings that are not in the SQL Server date form stay as they are.
        const QString stored = storedDateForm(tok(j).text);
        if (!stored.isEmpty())
            m_t[m_c[j]].text = stored;
    }

    /// column = 'date', column BETWEEN 'date' AND 'date', column IN ('date', ...), with NOT where it fits.
    void rewriteAfterColumn(size_t j) {
        size_t k = j + 1;
        // Only the single token right after the operator is rewritten.
        if (const size_t op = comparison(k))
            return toStoredForm(k + op);
        if (has(k) && is(tok(k), "not"))
            ++k;
        if (has(k) && is(tok(k), "between")) {
            toStoredForm(k + 1);
            if (has(k + 2) && is(tok(k + 2), "and"))
                toStoredForm(k + 3);
        } else if (has(k + 1) && is(tok(k), "in") && is(tok(k + 1), "(")) {
            // Steps over literal and comma pairs and stops at the first token that is not a
            // string.
            for (k += 2; has(k) && tok(k).kind == Tok::String; k += 2) {
                toStoredForm(k);
                if (!has(k + 1) || !is(tok(k + 1), ","))
                    break;
            }
        }
    }

    /// 'date' = column.
    void rewriteBeforeColumn(size_t j) {
        const size_t op = comparison(j + 1);
        if (!op)
            return;
        size_t k = j + 1 + op;
        // A qualified column after the operator: k moves to the column's own name.
        if (has(k + 2) && isName(tok(k)) && is(tok(k + 1), "."))
            k += 2;
        if (has(k) && columnAt(k))
            toStoredForm(j);
    }

    /// INSERT INTO table [(columns)] VALUES (...), (...) or SELECT ...: each value lands in its column.
    void rewriteInsertValues() {
        if (m_c.empty() || !is(tok(0), "insert"))
            return;
        size_t j = 1;
        while (has(j) && !is(tok(j), "into"))
            ++j;
        if (!has(j + 1))
            return;
        j += 1;
        // For schema.table, or longer chains, j ends on the last name.
        while (has(j + 2) && is(tok(j + 1), ".") && isName(tok(j + 2)))
            j += 2; // schema.table
        // The INSERT target is passed as the qualifier, so a matching short name from findTables
        // takes precedence over the target name.
        const QString into = nameOf(tok(j));
        std::vector<bool> dates;
        if (has(j + 1) && is(tok(j + 1), "(")) {
            // dates[i] belongs to the i-th listed column, in the order the list gives.
            for (j += 2; has(j) && !is(tok(j), ")"); ++j)
                if (isName(tok(j)))
                    dates.push_back(holdsDates(into, nameOf(tok(j))));
            ++j;
        } else {
            for (const SqliteColumn& c : table(into).columns)
                dates.push_back(c.holdsDates);
            // Without a column list j is on the table name; this moves it to the token after it,
            // VALUES or SELECT.
            ++j;
        }
        if (std::find(dates.begin(), dates.end(), true) == dates.end())
            return;
        // The values: a literal alone between the separators of a row (VALUES) or of a select list.
        int depth = 0;
        size_t position = 0;
        // VALUES rows sit inside one parenthesis, so their values are at depth 1; a select list is
        // at depth 0.
        const int rowDepth = has(j) && is(tok(j), "values") ? 1 : 0;
        bool inList = false;
        for (; has(j); ++j) {
            const Token& k = tok(j);
            if (is(k, "(")) {
                ++depth;
                // Each parenthesis at the top opens a new row, and positions restart from 0.
                if (rowDepth == 1 && depth == 1) {
                    inList = true;
                    position = 0;
                }
                continue;
            }
            if (is(k, ")")) {
                --depth;
                continue;
            }
            if (depth == 0 && rowDepth == 0) {
                if (is(k, "select")) {
                    inList = true;
                    position = 0;
                    continue;
                }
                if (oneOf(k, {"from", "where", "union", "except", "intersect", "order", "group", "limit"}))
                    inList = false;
            }
            if (!inList || depth != rowDepth)
                continue;
            if (is(k, ",")) {
                ++position;
                continue;
            }
            // j is at least 1 here, since token 0 is INSERT.
            const Token& before = tok(j - 1);
            const bool first =
                is(before, ",") || (rowDepth ? is(before, "(") : oneOf(before, {"select", "distinct", "all"}));
            const bool last =
                !has(j + 1) || is(tok(j + 1), ",") ||
                (rowDepth
                     ? is(tok(j + 1), ")")
                     : oneOf(tok(j + 1), {"from", "where", "union", "except", "intersect", "order", "group", "limit"}));
            // Only a literal that is a whole value is rewritten: in VALUES (1, 'x'), 'x' has ","
            // before and ")" after, so it is alone at position 1; 'x' || y is not.
            const bool alone = first && last;
            // Values beyond the known columns are left as they are.
            if (alone && k.kind == Tok::String && position < dates.size() && dates[position])
                toStoredForm(j);
        }
    }

    std::vector<Token>& m_t;
    const SqliteColumns& m_columnsOf;
    std::vector<size_t> m_c; ///< the statement's tokens that are not blank
    std::map<QString, Table> m_known;
    std::vector<QString> m_tables;
    std::map<QString, QString> m_alias;
};

} // namespace

bool SqliteDateLiterals::mayHoldDates(QStringView sql) {
    // A quote and eight digits: anything else is surely no date literal.
    for (qsizetype i = sql.indexOf(u'\''); i >= 0 && i + 9 < sql.size(); i = sql.indexOf(u'\'', i + 1)) {
        qsizetype d = 1;
        // Only ASCII digits count, as isDigit also accepts digits of other scripts.
        while (d <= 8 && sql[i + d].isDigit() && sql[i + d].unicode() < 0x80)
            ++d;
        if (d > 8)
            return true;
    }
    return false;
}

QString SqliteDateLiterals::datesForDateColumns(const QString& sqlite, const SqliteColumns& columnsOf) {
    if (!mayHoldDates(sqlite))
        return sqlite;
    std::vector<Token> t = tokenize(sqlite);
    size_t from = 0;
    // Running to i == t.size() handles a last statement without ";"; an empty range gives a
    // DateContexts that changes nothing.
    for (size_t i = 0; i <= t.size(); ++i) {
        if (i < t.size() && !is(t[i], ";"))
            continue;
        // A new DateContexts per statement, so aliases and cached tables do not carry from one
        // statement to the next.
        DateContexts(t, from, i, columnsOf).rewrite();
        from = i + 1;
    }
    return join(t);
}
