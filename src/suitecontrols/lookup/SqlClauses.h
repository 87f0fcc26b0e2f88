#pragma once

#include <QString>

/// Where the clauses of a statement's outer level begin. Keywords count only at parenthesis depth 0 and
/// outside quoted text and bracketed or double-quoted names, so the WHERE of a sub-statement, or a word
/// inside a value, is never taken for the statement's own. Positions are 0-based; -1 when absent.
struct OuterClauses {
    int where = -1;    ///< the outer WHERE (the last one before the tail)
    int whereEnd = -1; ///< just after that WHERE word: where its condition begins
    int tail = -1;     ///< the first outer GROUP BY or ORDER BY: the ordering or grouping tail
};

/// One scan of a statement's outer level.
class SqlClauses {
public:
    static OuterClauses find(const QString& sql);
    /// Whether a condition joins terms with OR at its own level (outside parentheses and quotes), so that
    /// a further AND must not be added to it without parentheses.
    static bool hasOuterOr(const QString& condition);
    /// Whether the text, after leading blanks, begins with the word WHERE.
    static bool startsWithWhere(const QString& text);
    /// The text without a leading WHERE word (and the blanks before it); other text unchanged.
    static QString withoutLeadingWhere(const QString& text);
};
