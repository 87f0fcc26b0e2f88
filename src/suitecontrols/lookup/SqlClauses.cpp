/*
 * Finds SQL clause keywords at a statement's outer level with one character scan. scanOuter skips
 * quoted text, bracketed names and anything inside parentheses, and hands each other position to a
 * visitor that may stop the scan. At that position, wordAt and twoWordsAt test for a whole
 * keyword, ignoring letter case. find keeps the last WHERE before the first GROUP BY or ORDER BY,
 * and hasOuterOr stops at the first outer OR.
 */
#include "SqlClauses.h"

#include <functional>

namespace {

// Characters that continue a word, so "@WHERE" or "X_OR" is never taken for a keyword.
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$';
}

/// Whether `word` (upper case, ASCII) stands at i as a whole word; when it does, `end` is just after it.
bool wordAt(const QString& s, int i, QLatin1StringView word, int& end) {
    // A word character just before i means i is inside a longer word, as the W of "NOWHERE".
    if (i > 0 && isWordChar(s[i - 1]))
        return false;
    if (i + word.size() > s.size())
        return false;
    for (int k = 0; k < word.size(); ++k) {
        // Only `s` is upper-cased, so `word` must already be upper case; "where" passed in would
        // never match.
        if (s[i + k].toUpper() != QLatin1Char(word[k]))
            return false;
    }
    end = i + static_cast<int>(word.size());
    // The match must also end at a word boundary: "WHEREAS" fails because 'A' follows.
    return end >= s.size() || !isWordChar(s[end]);
}

/// "ORDER BY" and "GROUP BY" with any blanks between the two words.
bool twoWordsAt(const QString& s, int i, QLatin1StringView first) {
    int end = 0;
    if (!wordAt(s, i, first, end))
        return false;
    int j = end;
    while (j < s.size() && s[j].isSpace())
        ++j;
    int byEnd = 0;
    // j > end needs at least one blank between the words, so "GROUPBY" is refused and "ORDER  BY"
    // is taken.
    return j > end && wordAt(s, j, QLatin1StringView("BY"), byEnd);
}

/// Calls `visit` for every position at the outer level (depth 0, outside quotes and bracketed names).
void scanOuter(const QString& s, const std::function<bool(int)>& visit) {
    int depth = 0;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        // A quote or '[' opens a span that is skipped whole and never visited; an unclosed one
        // runs to the end of the text.
        if (c == u'\'' || c == u'"' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            for (++i; i < s.size(); ++i) {
                if (s[i] != close)
                    continue;
                // A doubled quote stands for itself inside the text.
                if (close != u']' && i + 1 < s.size() && s[i + 1] == close) {
                    ++i;
                    continue;
                }
                break;
            }
            continue;
        }
        if (c == u'(') {
            ++depth;
            continue;
        }
        if (c == u')') {
            // A stray ')' at depth 0 is dropped, so the text after it still counts as outer.
            if (depth > 0)
                --depth;
            continue;
        }
        if (depth == 0 && !visit(i))
            return;
    }
}

} // namespace

OuterClauses SqlClauses::find(const QString& sql) {
    OuterClauses found;
    scanOuter(sql, [&](int i) {
        int end = 0;
        // The first outer GROUP BY or ORDER BY ends the scan, so no WHERE after it is recorded.
        if (twoWordsAt(sql, i, QLatin1StringView("GROUP")) || twoWordsAt(sql, i, QLatin1StringView("ORDER"))) {
            found.tail = i;
            return false;
        }
        // Each later outer WHERE overwrites the earlier: in "... WHERE a UNION SELECT ... WHERE b"
        // the second one is kept.
        if (wordAt(sql, i, QLatin1StringView("WHERE"), end)) {
            found.where = i;
            found.whereEnd = end;
        }
        return true;
    });
    return found;
}

bool SqlClauses::hasOuterOr(const QString& condition) {
    bool found = false;
    scanOuter(condition, [&](int i) {
        int end = 0;
        // Reset at each visited position, so it is true only when the scan stopped at an OR.
        found = wordAt(condition, i, QLatin1StringView("OR"), end);
        return !found;
    });
    return found;
}

bool SqlClauses::startsWithWhere(const QString& text) {
    int i = 0;
    // Only the space character is skipped, so a tab or line break before WHERE makes this false.
    while (i < text.size() && text[i] == u' ')
        ++i;
    int end = 0;
    return wordAt(text, i, QLatin1StringView("WHERE"), end);
}

QString SqlClauses::withoutLeadingWhere(const QString& text) {
    int i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    int end = 0;
    // mid(end) keeps the blank after the word: "  WHERE a=1" gives " a=1".
    return wordAt(text, i, QLatin1StringView("WHERE"), end) ? text.mid(end) : text;
}
