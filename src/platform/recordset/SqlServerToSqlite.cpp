/*
 * Turns T-SQL into SQLite's dialect by tokenizing the text once, running passes over the token
 * vector and joining the token texts back. Blanks and comments stay as tokens, so the output keeps
 * the input's layout. tokenize already turns [bracketed] names into double-quoted ones. translate
 * runs rewriteWords, separateStatements, addTextCollation, joinTexts and rewriteTop in that order,
 * and each pass sees what the earlier ones changed. translateForMySql only drops nolock hints and
 * rewrites TOP without PERCENT.
 */
#include "SqlServerToSqlite.h"

#include <QRegularExpression>
#include <vector>

namespace {

// Word covers keywords, names and @variables, and Ident covers a quoted name. Punct is one other
// character, or a text a pass inserts, such as a LIMIT clause, ";" or a COLLATE clause.
enum class Tok { Space, Comment, Word, Number, String, Ident, Punct };

struct Token {
    Tok kind;
    QString text;
};

// A word may start with @ or #, so @@identity, @param and #temp are single tokens. A $ may only
// follow the first character.
bool wordStart(QChar c) {
    return c.isLetter() || c == u'_' || c == u'@' || c == u'#';
}
bool wordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$';
}

// Joining the token texts gives back the input except for bracketed names. An unterminated string,
// quoted name or block comment runs to the end of the text. A number takes any run of digits and
// dots, so "1.2.3" is one token.
std::vector<Token> tokenize(const QString& s) {
    std::vector<Token> out;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        QChar c = s[i];
        qsizetype j = i + 1;
        if (c.isSpace()) {
            while (j < n && s[j].isSpace())
                ++j;
            out.push_back({Tok::Space, s.mid(i, j - i)});
        } else if (c == u'-' && j < n && s[j] == u'-') {
            while (j < n && s[j] != u'\n')
                ++j;
            out.push_back({Tok::Comment, s.mid(i, j - i)});
        } else if (c == u'/' && j < n && s[j] == u'*') {
            j = s.indexOf(QStringLiteral("*/"), j + 1);
            j = j < 0 ? n : j + 2;
            out.push_back({Tok::Comment, s.mid(i, j - i)});
        } else if (c == u'\'') {
            while (j < n) {
                if (s[j] == u'\'') {
                    // Two quotes in a row are an escaped quote, not the end, so 'it''s' is one
                    // String token.
                    if (j + 1 < n && s[j + 1] == u'\'') {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            out.push_back({Tok::String, s.mid(i, j - i)});
        } else if (c == u'"' || c == u'`') {
            while (j < n && s[j] != c)
                ++j;
            j = j < n ? j + 1 : n;
            out.push_back({Tok::Ident, s.mid(i, j - i)});
        } else if (c == u'[') {
            QString name;
            while (j < n) {
                if (s[j] == u']') {
                    // "]]" stands for one ']' inside the name. A '"' in the name is doubled below,
                    // so [a"b] becomes "a""b".
                    if (j + 1 < n && s[j + 1] == u']') {
                        name += u']';
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                name += s[j++];
            }
            name.replace(u'"', QStringLiteral("\"\""));
            out.push_back({Tok::Ident, u'"' + name + u'"'});
        } else if (wordStart(c)) {
            while (j < n && wordChar(s[j]))
                ++j;
            out.push_back({Tok::Word, s.mid(i, j - i)});
        } else if (c.isDigit() || (c == u'.' && j < n && s[j].isDigit())) {
            while (j < n && (s[j].isDigit() || s[j] == u'.'))
                ++j;
            out.push_back({Tok::Number, s.mid(i, j - i)});
        } else {
            out.push_back({Tok::Punct, QString(c)});
        }
        i = j;
    }
    return out;
}

// Only Word and Punct tokens match, without regard to case. A keyword inside a string or a quoted
// name is never matched.
bool is(const Token& t, const char* word) {
    return (t.kind == Tok::Word || t.kind == Tok::Punct) &&
           t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

/// Index of the next token that is not blank or comment, from i; size when none.
size_t next(const std::vector<Token>& t, size_t i) {
    while (i < t.size() && (t[i].kind == Tok::Space || t[i].kind == Tok::Comment))
        ++i;
    return i;
}

void erase(std::vector<Token>& t, size_t from, size_t to) {
    t.erase(t.begin() + from, t.begin() + to);
}

// Bounds past the end are clamped, so join(t, 0, t.size()) rebuilds the whole text.
QString join(const std::vector<Token>& t, size_t from, size_t to) {
    QString s;
    for (size_t i = from; i < to && i < t.size(); ++i)
        s += t[i].text;
    return s;
}

/// Drops a "with(nolock)" hint that starts at token i; true when one was dropped.
bool eraseNolock(std::vector<Token>& t, size_t i) {
    // Blanks and comments may sit between with, (, nolock and ). Everything from "with" through
    // the ')' is erased, while blanks before "with" stay.
    if (!is(t[i], "with"))
        return false;
    size_t a = next(t, i + 1);
    if (a >= t.size() || !is(t[a], "("))
        return false;
    size_t b = next(t, a + 1);
    if (b >= t.size() || !is(t[b], "nolock"))
        return false;
    size_t c = next(t, b + 1);
    if (c >= t.size() || !is(t[c], ")"))
        return false;
    erase(t, i, c + 1);
    return true;
}

// Each erase is followed by --i, so the loop's ++i looks again at the token that moved into slot
// i. String tokens are only checked for the date form.
void rewriteWords(std::vector<Token>& t) {
    for (size_t i = 0; i < t.size(); ++i) {
        Token& k = t[i];
        if (k.kind == Tok::String) {
            // 'yyyymmdd hh:mm[:ss[.fff]]' is how the program writes dates for SQL Server.
            static const QRegularExpression date(
                QStringLiteral(R"(^'(\d{4})(\d{2})(\d{2})(?: (\d{1,2}):(\d{2})(?::(\d{2})(\.\d{1,3})?)?)?'$)"));
            auto m = date.match(k.text);
            // Index 5 means the hour and minute matched, so a date without a time is left as
            // written. Missing seconds become 00 and a one-digit hour is padded: 'yyyymmdd 9:05'
            // becomes 'yyyy-mm-dd 09:05:00'.
            if (m.hasMatch() && m.lastCapturedIndex() >= 5) {
                QString time = QStringLiteral("%1:%2:%3")
                                   .arg(m.captured(4).rightJustified(2, u'0'), m.captured(5),
                                        m.captured(6).isEmpty() ? QStringLiteral("00") : m.captured(6));
                k.text = QStringLiteral("'%1-%2-%3 %4%5'")
                             .arg(m.captured(1), m.captured(2), m.captured(3), time, m.captured(7));
            }
            continue;
        }
        // tokenize has already turned [dbo] into "dbo". Only a quoted dbo that a dot follows at
        // once is erased, together with that dot.
        if (k.kind == Tok::Ident && k.text.compare(u"\"dbo\"", Qt::CaseInsensitive) == 0 && i + 1 < t.size() &&
            is(t[i + 1], ".")) {
            // [dbo].[name] is name too
            erase(t, i, i + 2);
            --i;
            continue;
        }
        if (k.kind != Tok::Word)
            continue;
        // a is the next significant token. It lets ISNULL ( and DATALENGTH ( have blanks before
        // the parenthesis.
        size_t a = next(t, i + 1);
        // N'text': SQLite has no national-character prefix.
        if ((k.text == u"N" || k.text == u"n") && i + 1 < t.size() && t[i + 1].kind == Tok::String) {
            erase(t, i, i + 1);
            --i;
            continue;
        }
        if (eraseNolock(t, i)) {
            --i;
            continue;
        }
        if (is(k, "isnull") && a < t.size() && is(t[a], "(")) {
            k.text = QStringLiteral("IFNULL");
        } else if (is(k, "datalength") && a < t.size() && is(t[a], "(")) {
            k.text = QStringLiteral("LENGTH");
        } else if ((is(k, "left") || is(k, "right")) && a == i + 1 && a < t.size() && is(t[a], "(")) {
            // LEFT and RIGHT are join words to SQLite; as functions they go by other names.
            k.text = is(k, "left") ? QStringLiteral("sqlserver_left") : QStringLiteral("sqlserver_right");
        } else if (is(k, "@@identity")) {
            k.text = QStringLiteral("last_insert_rowid()");
        } else if (is(k, "dbo") && a < t.size() && is(t[a], ".") && a == i + 1) {
            // db.dbo.name and dbo.name both become name
            size_t from = i;
            // With a word or quoted name and a dot before dbo, as in db.dbo.name, the database
            // qualifier is erased as well.
            if (i >= 2 && is(t[i - 1], ".") && (t[i - 2].kind == Tok::Word || t[i - 2].kind == Tok::Ident))
                from = i - 2;
            erase(t, from, a + 1);
            // The index goes back to the slot before the erased run. At the start of the vector it
            // wraps to the largest size_t, so ++i gives 0.
            i = from - 1 + 0;
            if (from == 0)
                i = static_cast<size_t>(-1);
            continue;
        } else if ((is(k, "begin") || is(k, "commit") || is(k, "rollback")) && a < t.size() &&
                   (is(t[a], "transaction") || is(t[a], "trans") || is(t[a], "tran"))) {
            // BEGIN TRAN, COMMIT TRANSACTION and the like keep only their first word. The word
            // after them is taken as a transaction name unless it is one of the statement words
            // listed.
            size_t end = a + 1;
            size_t name = next(t, end);
            // a transaction name after the word goes too
            if (name < t.size() && t[name].kind == Tok::Word && !is(t[name], "insert") && !is(t[name], "update") &&
                !is(t[name], "delete") && !is(t[name], "select") && !is(t[name], "commit") &&
                !is(t[name], "rollback") && !is(t[name], "create") && !is(t[name], "drop") && !is(t[name], "alter") &&
                !is(t[name], "set") && !is(t[name], "if") && !is(t[name], "exec") && !is(t[name], "go"))
                end = name + 1;
            // Erasing from i + 1 removes the blanks between BEGIN and TRAN as well.
            k.text = k.text.toUpper();
            erase(t, i + 1, end);
        } else if (is(k, "set") && a < t.size() && is(t[a], "nocount")) {
            // SET NOCOUNT ON or OFF is removed, together with a ';' right after it. SET NOCOUNT
            // without ON or OFF is left as written.
            size_t b = next(t, a + 1);
            if (b < t.size() && (is(t[b], "on") || is(t[b], "off"))) {
                size_t c = next(t, b + 1);
                if (c < t.size() && is(t[c], ";"))
                    b = c;
                erase(t, i, b + 1);
                --i;
            }
        }
    }
}

/// SELECT [DISTINCT|ALL] TOP n [PERCENT] ... becomes SELECT ... LIMIT n, at the end of that SELECT.
void rewriteTop(std::vector<Token>& t, bool percentAllowed = true) {
    // SELECTs are handled from the last one back. A nested SELECT gets its LIMIT before the outer
    // one searches for its end, and inserts never move the tokens before s.
    for (size_t s = t.size(); s-- > 0;) {
        if (!is(t[s], "select"))
            continue;
        size_t i = next(t, s + 1);
        if (i < t.size() && (is(t[i], "distinct") || is(t[i], "all")))
            i = next(t, i + 1);
        if (i >= t.size() || !is(t[i], "top"))
            continue;
        size_t topAt = i;
        size_t v = next(t, i + 1);
        bool paren = v < t.size() && is(t[v], "(");
        if (paren)
            v = next(t, v + 1);
        // Only a literal count is rewritten, so TOP (@n) or TOP with an expression stays as
        // written.
        if (v >= t.size() || t[v].kind != Tok::Number)
            continue;
        QString count = t[v].text;
        size_t after = v + 1;
        if (paren) {
            size_t c = next(t, after);
            if (c >= t.size() || !is(t[c], ")"))
                continue;
            after = c + 1;
        }
        bool percent = false;
        size_t p = next(t, after);
        if (p < t.size() && is(t[p], "percent")) {
            // For MySQL a TOP ... PERCENT is left untouched.
            if (!percentAllowed)
                continue;
            percent = true;
            after = p + 1;
        }
        p = next(t, after);
        // WITH TIES is erased, and the LIMIT keeps only the count.
        if (p < t.size() && is(t[p], "with")) {
            size_t q = next(t, p + 1);
            if (q < t.size() && is(t[q], "ties"))
                after = q + 1;
        }
        // The blanks before TOP stay, so "SELECT TOP 5 a" becomes "SELECT  a" before the LIMIT is
        // added.
        erase(t, topAt, after);
        // End of this SELECT: the ')' that closes its parenthesis, a ';' or UNION at its level, or the end.
        int depth = 0;
        size_t end = topAt;
        for (; end < t.size(); ++end) {
            if (is(t[end], "("))
                ++depth;
            else if (is(t[end], ")")) {
                if (depth == 0)
                    break;
                --depth;
            } else if (depth == 0 &&
                       (is(t[end], ";") || is(t[end], "union") || is(t[end], "except") || is(t[end], "intersect")))
                break;
        }
        // Trailing blanks stay after the LIMIT.
        size_t at = end;
        while (at > topAt && (t[at - 1].kind == Tok::Space || t[at - 1].kind == Tok::Comment))
            --at;
        QString limit;
        if (percent) {
            // PERCENT runs the SELECT's own text again as a subquery to count its rows, then
            // rounds the share up. For 10 PERCENT of 25 rows the share is 2.5, CAST gives 2 and
            // the comparison adds 1, so the result is LIMIT 3.
            QString inner = QStringLiteral("SELECT ") + join(t, s + 1, at);
            QString share = QStringLiteral("(COUNT(*) * %1 / 100.0)").arg(count);
            limit = QStringLiteral(" LIMIT (SELECT CAST(%1 AS INTEGER) + (%1 > CAST(%1 AS INTEGER)) FROM (%2))")
                        .arg(share, inner);
        } else {
            limit = QStringLiteral(" LIMIT ") + count;
        }
        t.insert(t.begin() + at, Token{Tok::Punct, limit});
    }
}

// A word counts as starting a line when a blank run holding a newline comes before it, or when a
// comment does.
bool startsLine(const std::vector<Token>& t, size_t i) {
    if (i == 0)
        return false;
    const Token& before = t[i - 1];
    return (before.kind == Tok::Space && before.text.contains(u'\n')) || before.kind == Tok::Comment;
}

bool oneOf(const Token& t, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (is(t, w))
            return true;
    return false;
}

/// T-SQL lets a batch put its statements on separate lines without ";"; SQLite needs the ";". A statement
/// word at the start of a line ends the statement before it, unless it continues it (INSERT ... SELECT,
/// ON DELETE, UNION SELECT, ...). A "GO" line ends a statement too.
void separateStatements(std::vector<Token>& t) {
    // prev is taken again at the end of each pass through the loop, because inserting the ';' may
    // move the vector's tokens.
    int depth = 0;
    QString first;       // first word of the current statement
    bool values = false; // the current INSERT has its VALUES
    const Token* prev = nullptr;
    for (size_t i = 0; i < t.size(); ++i) {
        Token& k = t[i];
        if (k.kind == Tok::Space || k.kind == Tok::Comment)
            continue;
        if (is(k, "("))
            ++depth;
        else if (is(k, ")"))
            --depth;
        if (k.kind == Tok::Word && depth == 0 && startsLine(t, i) && is(k, "go")) {
            size_t n = i + 1;
            // GO counts only at depth 0, at the start of a line, and with a line break or the end
            // right after it. "GO 5" is not matched. The token is replaced by ';'.
            if (n >= t.size() || (t[n].kind == Tok::Space && t[n].text.contains(u'\n'))) {
                k = Token{Tok::Punct, QStringLiteral(";")};
                first.clear();
                values = false;
                prev = &k;
                continue;
            }
        }
        if (k.kind == Tok::Word && depth == 0 && prev && !is(*prev, ";") && startsLine(t, i) &&
            oneOf(k, {"insert", "update", "delete", "select", "create", "drop", "alter", "begin", "commit", "rollback",
                      "exec", "execute", "declare", "set", "if", "truncate"})) {
            // The statement word continues the current statement when the token before it links to
            // it. Examples are ON DELETE, UNION SELECT, '(' SELECT, AS SELECT and '=' before a
            // statement word.
            bool continues = oneOf(*prev, {"on", "union", "all", "except", "intersect", "(", ",", "then", "else", "as",
                                           "=", "for", "instead", "after", "before"});
            // INSERT ... SELECT continues only until VALUES has been seen. After "INSERT INTO t
            // VALUES (1)", a line starting with SELECT begins a new statement.
            if (is(k, "select") && !values && oneOf(Token{Tok::Word, first}, {"insert", "create", "alter", "with"}))
                continues = true;
            if (is(k, "set") && oneOf(Token{Tok::Word, first}, {"update"}))
                continues = true;
            if (first.compare(u"create", Qt::CaseInsensitive) == 0 && is(k, "begin"))
                continues = true; // trigger bodies keep their statements
            if (!continues) {
                t.insert(t.begin() + i, Token{Tok::Punct, QStringLiteral(";")});
                ++i;
                first.clear();
                values = false;
            }
        }
        // first is the statement's first word, which the checks above use to decide whether
        // SELECT, SET or BEGIN continue it.
        if (is(t[i], ";")) {
            first.clear();
            values = false;
        } else if (first.isEmpty() && t[i].kind == Tok::Word) {
            first = t[i].text;
        } else if (is(t[i], "values")) {
            values = true;
        }
        prev = &t[i];
    }
}

/// Text columns made by CREATE TABLE or ALTER TABLE compare as SQL Server's do (letter case and trailing
/// blanks ignored) unless the statement names a collation of its own.
void addTextCollation(std::vector<Token>& t) {
    // statementStart is the index after the last ';'. Only a CREATE or ALTER that is the first
    // significant token of its statement can make it a table statement.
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
        while (p > 0 && (t[p - 1].kind == Tok::Space || t[p - 1].kind == Tok::Comment))
            --p;
        // The word before the type must be a name, either a Word or a quoted Ident, and not AS. So
        // "name VARCHAR(20)" qualifies, while "CAST(x AS VARCHAR(5))" does not.
        if (p == 0 || !(t[p - 1].kind == Tok::Word || t[p - 1].kind == Tok::Ident) || is(t[p - 1], "as"))
            continue;
        size_t end = i + 1;
        size_t a = next(t, end);
        if (a < t.size() && is(t[a], "(")) {
            // The length runs to the next ')', as in VARCHAR(20) or VARCHAR(MAX). With no ')' the
            // column gets no collation.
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
        t.insert(t.begin() + end, Token{Tok::Punct, QStringLiteral(" COLLATE SQLSERVER_CI")});
        // i moves to the inserted token, so ++i resumes after it.
        i = end;
    }
}

/// T-SQL joins texts with "+", which SQLite reads as a sum (giving 0). A "+" next to a text literal or to a
/// call of a text function joins texts: it becomes "||". Other sums stay as they are.
void joinTexts(std::vector<Token>& t) {
    // The names include sqlserver_left and sqlserver_right, which rewriteWords produces, so this
    // pass must run after it.
    static const std::initializer_list<const char*> textFunctions = {
        "rtrim",          "ltrim",           "trim",    "upper", "lower",     "substring", "substr",
        "sqlserver_left", "sqlserver_right", "replace", "space", "replicate", "char",      "nchar"};
    std::vector<size_t> open;
    // opener maps each ')' to the index of its '('. An unmatched ')' keeps the largest size_t,
    // which textBefore treats as no call.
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
            if (t[i].kind != Tok::Space && t[i].kind != Tok::Comment)
                return i;
        }
        return t.size();
    };
    auto textBefore = [&](size_t i) {
        size_t p = previous(i);
        if (p >= t.size())
            return false;
        if (t[p].kind == Tok::String)
            return true;
        // A ')' before '+' counts as text when the call it closes belongs to a text function.
        // RTRIM(a) + b becomes RTRIM(a) || b, while (a) + b stays a sum.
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
        // A function name after '+' counts only when '(' follows it. So 1 + LTRIM(y) becomes 1 ||
        // LTRIM(y), but 1 + upper, a column, stays a sum.
        return oneOf(t[n], textFunctions) && a < t.size() && is(t[a], "(");
    };
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i].kind == Tok::Punct && t[i].text == u"+" && (textBefore(i) || textAfter(i)))
            t[i].text = QStringLiteral("||");
}

} // namespace

// The order matters. The ';' tokens separateStatements inserts bound addTextCollation's statements
// and each LIMIT's end search, and joinTexts needs rewriteWords' renamed LEFT and RIGHT.
QString SqlServerToSqlite::translate(const QString& tsql) {
    std::vector<Token> t = tokenize(tsql);
    rewriteWords(t);
    separateStatements(t);
    addTextCollation(t);
    joinTexts(t);
    rewriteTop(t);
    return join(t, 0, t.size());
}

QString SqlServerToSqlite::translateForMySql(const QString& tsql) {
    // The check also matches inside other words, such as "stop". Those texts are tokenized and
    // come back unchanged.
    if (!tsql.contains(QStringLiteral("nolock"), Qt::CaseInsensitive) &&
        !tsql.contains(QStringLiteral("top"), Qt::CaseInsensitive))
        return tsql;
    std::vector<Token> t = tokenize(tsql);
    // --i looks again at the token that moved into slot i after an erase. At index 0 it wraps, and
    // ++i gives 0.
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i].kind == Tok::Word && eraseNolock(t, i))
            --i;
    rewriteTop(t, false);
    return join(t, 0, t.size());
}
