/*
 * Decides whether a SQL text only reads, in one left-to-right scan. Quoted literals and names,
 * line comments and block comments are skipped whole. A semicolon marks the next word as a
 * statement start. Every other word is checked against the start rule and the changingWords set.
 * Any text the scan cannot read to its end gives false.
 */
#include "db/StatementEffect.h"

#include <QSet>

namespace {

// Words that, anywhere in a text, may change something: T-SQL runs several statements without ";".
const QSet<QString>& changingWords() {
    static const QSet<QString> words{
        QStringLiteral("INSERT"),   QStringLiteral("UPDATE"),   QStringLiteral("DELETE"),  QStringLiteral("MERGE"),
        QStringLiteral("INTO"),     QStringLiteral("CREATE"),   QStringLiteral("ALTER"),   QStringLiteral("DROP"),
        QStringLiteral("TRUNCATE"), QStringLiteral("EXEC"),     QStringLiteral("EXECUTE"), QStringLiteral("CALL"),
        QStringLiteral("GRANT"),    QStringLiteral("REVOKE"),   QStringLiteral("DENY"),    QStringLiteral("RENAME"),
        QStringLiteral("KILL"),     QStringLiteral("SHUTDOWN"), QStringLiteral("BEGIN"),   QStringLiteral("COMMIT"),
        QStringLiteral("ROLLBACK"), QStringLiteral("SAVE"),     QStringLiteral("SET"),     QStringLiteral("DECLARE"),
        QStringLiteral("LOCK"),     QStringLiteral("UNLOCK"),   QStringLiteral("LOAD"),    QStringLiteral("HANDLER"),
        QStringLiteral("DO"),       QStringLiteral("NEXTVAL"),  QStringLiteral("SETVAL"),
    };
    return words;
}

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$';
}

} // namespace

bool StatementEffect::writesNothing(const QString& sql, bool backslashEscapes) {
    const qsizetype n = sql.size();
    // True at the start and after each ";": the first word of each statement must be SELECT or
    // WITH.
    bool statementStart = true; // the next word begins a statement
    bool anyWord = false;
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        // Literals and quoted names: their content is data, not words of the statement.
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            qsizetype j = i + 1;
            bool closed = false;
            while (j < n) {
                // A backslash skips the next character in quotes and backticks, never in brackets;
                // if it jumps past the end, the literal counts as unclosed.
                if (backslashEscapes && c != u'[' && sql[j] == u'\\') {
                    j += 2;
                    continue;
                }
                if (sql[j] == close) {
                    // 'it''s' stays one literal. For brackets the first "]" always closes the
                    // name.
                    if (j + 1 < n && sql[j + 1] == close && c != u'[') {
                        j += 2; // a doubled quote stands for itself
                        continue;
                    }
                    closed = true;
                    break;
                }
                ++j;
            }
            // An unclosed literal or quoted name makes the text unreadable, so it counts as a
            // change.
            if (!closed)
                return false;
            i = j + 1;
            continue;
        }
        if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n')
                ++i;
            continue;
        }
        // With backslashEscapes, "#" starts a line comment only where no word character comes
        // before it; otherwise "#" is a word character, so "#temp" is read as a word.
        if (c == u'#' && backslashEscapes && (i == 0 || !isWordChar(sql[i - 1]))) {
            while (i < n && sql[i] != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            // MySQL runs the text of "/*!" comments: it is code, and not read here.
            if (i + 2 < n && sql[i + 2] == u'!')
                return false;
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            // An unclosed block comment counts as a change.
            if (end < 0)
                return false;
            i = end + 2;
            continue;
        }
        if (c == u';') {
            statementStart = true;
            ++i;
            continue;
        }
        if (isWordChar(c)) {
            qsizetype j = i;
            while (j < n && isWordChar(sql[j]))
                ++j;
            const QString word = sql.mid(i, j - i).toUpper();
            // "SELECT 1; DELETE FROM t" fails here on DELETE, and so does any statement opened by
            // another word or by a number.
            if (statementStart && word != u"SELECT" && word != u"WITH")
                return false;
            // Checked for every word, upper-cased, so "select * into t from s" fails on INTO.
            if (changingWords().contains(word))
                return false;
            statementStart = false;
            anyWord = true;
            i = j;
            continue;
        }
        ++i;
    }
    // A text with no words at all, such as an empty string or only a comment, gives false.
    return anyWord;
}
