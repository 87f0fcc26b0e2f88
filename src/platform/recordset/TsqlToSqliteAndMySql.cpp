#include "TsqlToSqliteAndMySql.h"

#include "SqliteDateLiterals.h"
#include "TsqlTokens.h"

#include <vector>

using namespace tsqltokens;

namespace {

Token punct(const QString& text) {
    return {Tok::Punct, text, {}};
}

/// When a "with(nolock)" hint starts at token i, the index just past it; 0 otherwise.
size_t nolockEnd(const std::vector<Token>& t, size_t i) {
    if (!is(t[i], "with"))
        return 0;
    size_t a = next(t, i + 1);
    if (a >= t.size() || !is(t[a], "("))
        return 0;
    size_t b = next(t, a + 1);
    if (b >= t.size() || !is(t[b], "nolock"))
        return 0;
    size_t c = next(t, b + 1);
    if (c >= t.size() || !is(t[c], ")"))
        return 0;
    return c + 1;
}

// Each pass below copies the tokens forward into a new list, or changes them in place: none erases from
// or inserts into the middle of the list, so the cost stays in proportion to the length of the text.

std::vector<Token> rewriteWords(const std::vector<Token>& t) {
    std::vector<Token> out;
    out.reserve(t.size());
    for (size_t i = 0; i < t.size(); ++i) {
        const Token& k = t[i];
        if (k.kind == Tok::Ident && k.text.compare(u"\"dbo\"", Qt::CaseInsensitive) == 0 && i + 1 < t.size() &&
            is(t[i + 1], ".")) {
            // [dbo].[name] is name too
            ++i;
            continue;
        }
        if (k.kind != Tok::Word) {
            out.push_back(k);
            continue;
        }
        const size_t a = next(t, i + 1);
        // N'text': SQLite has no national-character prefix.
        if ((k.text == u"N" || k.text == u"n") && i + 1 < t.size() && t[i + 1].kind == Tok::String)
            continue;
        if (const size_t past = nolockEnd(t, i)) {
            i = past - 1;
            continue;
        }
        Token w = k;
        if (is(k, "isnull") && a < t.size() && is(t[a], "(")) {
            w.text = QStringLiteral("IFNULL");
        } else if (is(k, "datalength") && a < t.size() && is(t[a], "(")) {
            w.text = QStringLiteral("LENGTH");
        } else if ((is(k, "left") || is(k, "right")) && a == i + 1 && a < t.size() && is(t[a], "(")) {
            // LEFT and RIGHT are join words to SQLite; as functions they go by other names.
            w.text = is(k, "left") ? QStringLiteral("sqlserver_left") : QStringLiteral("sqlserver_right");
        } else if (is(k, "@@identity")) {
            w.text = QStringLiteral("last_insert_rowid()");
        } else if (is(k, "dbo") && a == i + 1 && a < t.size() && is(t[a], ".")) {
            // db.dbo.name and dbo.name both become name
            const size_t n = out.size();
            if (n >= 2 && is(out[n - 1], ".") && (out[n - 2].kind == Tok::Word || out[n - 2].kind == Tok::Ident)) {
                out.pop_back();
                out.pop_back();
            }
            i = a;
            continue;
        } else if ((is(k, "begin") || is(k, "commit") || is(k, "rollback")) && a < t.size() &&
                   (is(t[a], "transaction") || is(t[a], "trans") || is(t[a], "tran"))) {
            size_t end = a + 1;
            const size_t name = next(t, end);
            // a transaction name after the word goes too
            if (name < t.size() && t[name].kind == Tok::Word &&
                !oneOf(t[name], {"insert", "update", "delete", "select", "commit", "rollback", "create", "drop",
                                 "alter", "set", "if", "exec", "go"}))
                end = name + 1;
            w.text = k.text.toUpper();
            out.push_back(std::move(w));
            i = end - 1;
            continue;
        } else if (is(k, "set") && a < t.size() && is(t[a], "nocount")) {
            size_t b = next(t, a + 1);
            if (b < t.size() && (is(t[b], "on") || is(t[b], "off"))) {
                const size_t c = next(t, b + 1);
                if (c < t.size() && is(t[c], ";"))
                    b = c;
                i = b;
                continue;
            }
        }
        out.push_back(std::move(w));
    }
    return out;
}

/// SELECT [DISTINCT|ALL] TOP n [PERCENT] ... becomes SELECT ... LIMIT n, at the end of that SELECT. A share in
/// percent counts the rows of the query, which is named once in a WITH clause and read twice, so nested
/// shares grow the text by a fixed amount each rather than copying the query inside into every level.
void rewriteTop(std::vector<Token>& t, bool percentAllowed = true) {
    // Where each SELECT ends: the ')' that closes its parenthesis, a ';' or UNION at its level, or the end.
    constexpr size_t None = static_cast<size_t>(-1);
    std::vector<size_t> selectEnd(t.size(), None);
    std::vector<std::vector<size_t>> open(1);
    std::vector<size_t> selects;
    auto endAll = [&](size_t level, size_t at) {
        for (size_t s : open[level])
            selectEnd[s] = at;
        open[level].clear();
    };
    for (size_t i = 0; i < t.size(); ++i) {
        const Token& k = t[i];
        if (blank(k))
            continue;
        if (is(k, "(")) {
            open.emplace_back();
        } else if (is(k, ")")) {
            endAll(open.size() - 1, i);
            if (open.size() > 1)
                open.pop_back();
        } else if (oneOf(k, {";", "union", "except", "intersect"})) {
            endAll(open.size() - 1, i);
        } else if (is(k, "select")) {
            open.back().push_back(i);
            selects.push_back(i);
        }
    }
    for (size_t level = 0; level < open.size(); ++level)
        endAll(level, t.size());

    int shares = 0;
    // From the last SELECT back: an inner SELECT's LIMIT comes before that of a SELECT that ends with it.
    for (auto it = selects.rbegin(); it != selects.rend(); ++it) {
        const size_t s = *it;
        size_t i = next(t, s + 1);
        if (i < t.size() && (is(t[i], "distinct") || is(t[i], "all")))
            i = next(t, i + 1);
        if (i >= t.size() || !is(t[i], "top"))
            continue;
        const size_t topAt = i;
        size_t v = next(t, i + 1);
        const bool paren = v < t.size() && is(t[v], "(");
        if (paren)
            v = next(t, v + 1);
        if (v >= t.size() || t[v].kind != Tok::Number)
            continue;
        const QString count = t[v].text;
        size_t after = v + 1;
        if (paren) {
            const size_t c = next(t, after);
            if (c >= t.size() || !is(t[c], ")"))
                continue;
            after = c + 1;
        }
        bool percent = false;
        size_t p = next(t, after);
        if (p < t.size() && is(t[p], "percent")) {
            if (!percentAllowed)
                continue;
            percent = true;
            after = p + 1;
        }
        p = next(t, after);
        if (p < t.size() && is(t[p], "with")) {
            const size_t q = next(t, p + 1);
            if (q < t.size() && is(t[q], "ties"))
                after = q + 1;
        }
        for (size_t e = topAt; e < after; ++e)
            t[e] = Token{Tok::Space, QString(), {}};
        // Trailing blanks stay after the LIMIT.
        size_t at = selectEnd[s];
        while (at > topAt && blank(t[at - 1]))
            --at;
        QString& tail = t[at - 1].suffix;
        if (percent) {
            const QString name = QStringLiteral("em_top_percent_%1").arg(++shares);
            const QString share = QStringLiteral("(COUNT(*) * %1 / 100.0)").arg(count);
            t[s].text = QStringLiteral("SELECT * FROM (WITH %1 AS (").arg(name) + t[s].text;
            tail += QStringLiteral(") SELECT * FROM %1 LIMIT (SELECT CAST(%2 AS INTEGER) + (%2 > CAST(%2 AS INTEGER)) "
                                   "FROM %1))")
                        .arg(name, share);
        } else {
            tail += QStringLiteral(" LIMIT ") + count;
        }
    }
}

bool startsLine(const std::vector<Token>& t, size_t i) {
    if (i == 0)
        return false;
    const Token& before = t[i - 1];
    // A carriage return alone ends a line too: the program joins its scripts' statements with one.
    return (before.kind == Tok::Space && (before.text.contains(u'\n') || before.text.contains(u'\r'))) ||
           before.kind == Tok::Comment;
}

/// T-SQL lets a batch put its statements on separate lines without ";"; SQLite needs the ";". A statement
/// word at the start of a line ends the statement before it, unless it continues it (INSERT ... SELECT,
/// ON DELETE, UNION SELECT, ...). A "GO" line ends a statement too.
std::vector<Token> separateStatements(const std::vector<Token>& t) {
    std::vector<Token> out;
    out.reserve(t.size() + t.size() / 8);
    constexpr size_t None = static_cast<size_t>(-1);
    int depth = 0;
    QString first;       // first word of the current statement
    bool values = false; // the current INSERT has its VALUES
    size_t prev = None;  // the last token that is not blank, in out
    for (size_t i = 0; i < t.size(); ++i) {
        const Token& k = t[i];
        if (blank(k)) {
            out.push_back(k);
            continue;
        }
        if (is(k, "("))
            ++depth;
        else if (is(k, ")"))
            --depth;
        if (k.kind == Tok::Word && depth == 0 && startsLine(t, i) && is(k, "go")) {
            const size_t n = i + 1;
            if (n >= t.size() || (t[n].kind == Tok::Space && t[n].text.contains(u'\n'))) {
                out.push_back(punct(QStringLiteral(";")));
                first.clear();
                values = false;
                prev = out.size() - 1;
                continue;
            }
        }
        if (k.kind == Tok::Word && depth == 0 && prev != None && !is(out[prev], ";") && startsLine(t, i) &&
            oneOf(k, {"insert", "update", "delete", "select", "create", "drop", "alter", "begin", "commit", "rollback",
                      "exec", "execute", "declare", "set", "if", "truncate"})) {
            bool continues = oneOf(out[prev], {"on", "union", "all", "except", "intersect", "(", ",", "then", "else",
                                               "as", "=", "for", "instead", "after", "before"});
            if (is(k, "select") && !values && oneOf(Token{Tok::Word, first, {}}, {"insert", "create", "alter", "with"}))
                continues = true;
            if (is(k, "set") && first.compare(u"update", Qt::CaseInsensitive) == 0)
                continues = true;
            if (first.compare(u"create", Qt::CaseInsensitive) == 0 && is(k, "begin"))
                continues = true; // trigger bodies keep their statements
            if (!continues) {
                out.push_back(punct(QStringLiteral(";")));
                first.clear();
                values = false;
            }
        }
        out.push_back(k);
        if (is(k, ";")) {
            first.clear();
            values = false;
        } else if (first.isEmpty() && k.kind == Tok::Word) {
            first = k.text;
        } else if (is(k, "values")) {
            values = true;
        }
        prev = out.size() - 1;
    }
    return out;
}

/// The index just past the parenthesis that opens at `open`, when it closes before `end`; 0 otherwise.
size_t pastParenthesis(const std::vector<Token>& t, size_t open, size_t end) {
    int depth = 0;
    for (size_t i = open; i < end; ++i) {
        if (is(t[i], "("))
            ++depth;
        else if (is(t[i], ")") && --depth == 0)
            return i + 1;
    }
    return 0;
}

/// "IF [NOT] EXISTS (query) INSERT INTO t [(columns)] VALUES (values)", a row added only when (or unless)
/// a query finds one, becomes "INSERT INTO t [(columns)] SELECT values WHERE [NOT] EXISTS (query)": SQLite
/// has no IF. Other statements starting with IF are left as they are.
std::vector<Token> rewriteConditionalInsert(const std::vector<Token>& t) {
    std::vector<Token> out;
    out.reserve(t.size() + 4);
    size_t i = 0;
    while (i < t.size()) {
        if (blank(t[i]) || is(t[i], ";")) {
            out.push_back(t[i++]);
            continue;
        }
        const size_t start = i;
        size_t end = start;
        while (end < t.size() && !is(t[end], ";"))
            ++end;
        // The parts of the pattern, as positions in t; 0 where a part is missing.
        auto at = [&](size_t from, const char* word) {
            const size_t k = from == 0 ? end : next(t, from);
            return k < end && is(t[k], word) ? k : 0;
        };
        const size_t conditionFrom = next(t, start + 1);
        const size_t notAt = at(start + 1, "not");
        const size_t existsAt = at(notAt ? notAt + 1 : start + 1, "exists");
        const size_t queryOpen = at(existsAt ? existsAt + 1 : 0, "(");
        const size_t conditionEnd = queryOpen ? pastParenthesis(t, queryOpen, end) : 0;
        const size_t insertAt = at(conditionEnd, "insert");
        size_t valuesAt = 0;
        for (size_t k = insertAt ? insertAt + 1 : end; k < end;) {
            if (is(t[k], "values")) {
                valuesAt = k;
                break;
            }
            if (oneOf(t[k], {"select", "default", "exec", "execute"}))
                break;
            const size_t past = is(t[k], "(") ? pastParenthesis(t, k, end) : k + 1;
            k = past ? past : end;
        }
        const size_t rowOpen = at(valuesAt ? valuesAt + 1 : 0, "(");
        const size_t rowEnd = rowOpen ? pastParenthesis(t, rowOpen, end) : 0;
        if (!is(t[start], "if") || !rowEnd || next(t, rowEnd) != end) {
            for (; i < end; ++i)
                out.push_back(t[i]);
            continue;
        }
        const auto from = [&](size_t k) { return t.begin() + static_cast<std::ptrdiff_t>(k); };
        out.insert(out.end(), from(insertAt), from(valuesAt));
        out.push_back({Tok::Word, QStringLiteral("SELECT"), {}});
        out.push_back({Tok::Space, QStringLiteral(" "), {}});
        out.insert(out.end(), from(rowOpen + 1), from(rowEnd - 1));
        out.push_back({Tok::Space, QStringLiteral(" "), {}});
        out.push_back({Tok::Word, QStringLiteral("WHERE"), {}});
        out.push_back({Tok::Space, QStringLiteral(" "), {}});
        out.insert(out.end(), from(conditionFrom), from(conditionEnd));
        i = rowEnd;
    }
    return out;
}

/// Text columns made by CREATE TABLE or ALTER TABLE compare as SQL Server's do (letter case and trailing
/// blanks ignored) unless the statement names a collation of its own.
void addTextCollation(std::vector<Token>& t) {
    bool tableStatement = false;
    size_t statementStart = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        if (is(t[i], ";")) {
            tableStatement = false;
            statementStart = i + 1;
            continue;
        }
        if (t[i].kind != Tok::Word)
            continue;
        if (next(t, statementStart) == i && (is(t[i], "create") || is(t[i], "alter"))) {
            size_t n = next(t, i + 1);
            tableStatement = n < t.size() && is(t[n], "table");
            continue;
        }
        if (!tableStatement || !oneOf(t[i], {"char", "varchar", "nchar", "nvarchar", "text", "ntext", "character"}))
            continue;
        // A type follows the column's name; CAST(... AS VARCHAR) inside the statement is no column.
        size_t p = i;
        while (p > 0 && blank(t[p - 1]))
            --p;
        if (p == 0 || !(t[p - 1].kind == Tok::Word || t[p - 1].kind == Tok::Ident) || is(t[p - 1], "as") ||
            !t[p - 1].suffix.isEmpty())
            continue;
        size_t end = i + 1;
        size_t a = next(t, end);
        if (a < t.size() && is(t[a], "(")) {
            size_t c = a;
            while (c < t.size() && !is(t[c], ")"))
                ++c;
            if (c >= t.size())
                continue;
            end = c + 1;
        }
        size_t after = next(t, end);
        if (after < t.size() && is(t[after], "collate"))
            continue;
        t[end - 1].suffix += QStringLiteral(" COLLATE SQLSERVER_CI");
        i = end - 1;
    }
}

/// T-SQL joins texts with "+", which SQLite reads as a sum (giving 0). A "+" next to a text literal or to a
/// call of a text function joins texts: it becomes "||". Other sums stay as they are.
void joinTexts(std::vector<Token>& t) {
    static const std::initializer_list<const char*> textFunctions = {
        "rtrim",          "ltrim",           "trim",    "upper", "lower",     "substring", "substr",
        "sqlserver_left", "sqlserver_right", "replace", "space", "replicate", "char",      "nchar"};
    std::vector<size_t> open;
    std::vector<size_t> opener(t.size(), static_cast<size_t>(-1));
    for (size_t i = 0; i < t.size(); ++i) {
        if (is(t[i], "("))
            open.push_back(i);
        else if (is(t[i], ")") && !open.empty()) {
            opener[i] = open.back();
            open.pop_back();
        }
    }
    auto previous = [&](size_t i) {
        while (i > 0) {
            --i;
            if (!blank(t[i]))
                return i;
        }
        return t.size();
    };
    auto textBefore = [&](size_t i) {
        size_t p = previous(i);
        if (p >= t.size() || !t[p].suffix.isEmpty()) // a collation added after a column type ends it
            return false;
        if (t[p].kind == Tok::String)
            return true;
        if (is(t[p], ")") && opener[p] < t.size()) {
            size_t f = previous(opener[p]);
            return f < t.size() && oneOf(t[f], textFunctions);
        }
        return false;
    };
    auto textAfter = [&](size_t i) {
        size_t n = next(t, i + 1);
        if (n >= t.size())
            return false;
        if (t[n].kind == Tok::String)
            return true;
        size_t a = next(t, n + 1);
        return oneOf(t[n], textFunctions) && a < t.size() && is(t[a], "(");
    };
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i].kind == Tok::Punct && t[i].text == u"+" && (textBefore(i) || textAfter(i)))
            t[i].text = QStringLiteral("||");
}

} // namespace

QString TsqlToSqliteAndMySql::toSqlite(const QString& tsql) {
    std::vector<Token> t = rewriteConditionalInsert(separateStatements(rewriteWords(tokenize(tsql))));
    addTextCollation(t);
    joinTexts(t);
    rewriteTop(t);
    return join(t);
}

QString TsqlToSqliteAndMySql::toMySql(const QString& tsql) {
    if (!tsql.contains(QStringLiteral("nolock"), Qt::CaseInsensitive) &&
        !tsql.contains(QStringLiteral("top"), Qt::CaseInsensitive))
        return tsql;
    const std::vector<Token> in = tokenize(tsql);
    std::vector<Token> t;
    t.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i].kind == Tok::Word)
            if (const size_t past = nolockEnd(in, i)) {
                i = past - 1;
                continue;
            }
        t.push_back(in[i]);
    }
    rewriteTop(t, false);
    return join(t);
}

bool TsqlToSqliteAndMySql::mayHoldDates(QStringView sql) {
    return SqliteDateLiterals::mayHoldDates(sql);
}

QString TsqlToSqliteAndMySql::datesForDateColumns(const QString& sqlite, const SqliteColumns& columnsOf) {
    return SqliteDateLiterals::datesForDateColumns(sqlite, columnsOf);
}
