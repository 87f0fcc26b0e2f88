#pragma once

#include <QString>
#include <initializer_list>
#include <vector>

/// The T-SQL text the adapters rewrite, as a list of tokens that joins back into the same text: blanks, comments,
/// words, numbers, 'strings', "quoted" names ([bracketed] ones become "quoted") and single punctuation marks. Shared
/// by TsqlToSqliteAndMySql and SqliteDateLiterals.
namespace tsqltokens {

enum class Tok { Space, Comment, Word, Number, String, Ident, Punct };

struct Token {
    Tok kind;
    QString text;
    QString suffix; ///< text the rewriting adds right after the token
};

std::vector<Token> tokenize(const QString& s);
/// The text again, each token followed by its suffix.
QString join(const std::vector<Token>& t);

/// A word or punctuation mark, letter case aside.
inline bool is(const Token& t, const char* word) {
    return (t.kind == Tok::Word || t.kind == Tok::Punct) &&
           t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

inline bool oneOf(const Token& t, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (is(t, w))
            return true;
    return false;
}

inline bool blank(const Token& t) {
    return t.kind == Tok::Space || t.kind == Tok::Comment;
}

/// Index of the next token that is not blank or comment, from i; size when none.
inline size_t next(const std::vector<Token>& t, size_t i) {
    while (i < t.size() && (t[i].kind == Tok::Space || t[i].kind == Tok::Comment))
        ++i;
    return i;
}

} // namespace tsqltokens
