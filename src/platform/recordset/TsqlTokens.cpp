/*
 * Splits SQL text into tokens in one left-to-right pass: each branch of tokenize picks the kind
 * from the character at i, moves j past the token and pushes it, and join puts the texts and
 * suffixes back together. Every character falls into exactly one token, so joining an untouched
 * list gives the input back, except that a [bracketed] name returns "quoted".
 */
#include "TsqlTokens.h"

namespace tsqltokens {

namespace {
bool wordStart(QChar c) {
    return c.isLetter() || c == u'_' || c == u'@' || c == u'#';
}
bool wordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$';
}
} // namespace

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
            out.push_back({Tok::Space, s.mid(i, j - i), {}});
        } else if (c == u'-' && j < n && s[j] == u'-') {
            // A line comment stops before the newline, which then begins the next Space token.
            while (j < n && s[j] != u'\n')
                ++j;
            out.push_back({Tok::Comment, s.mid(i, j - i), {}});
        } else if (c == u'/' && j < n && s[j] == u'*') {
            j = s.indexOf(QStringLiteral("*/"), j + 1);
            j = j < 0 ? n : j + 2;
            out.push_back({Tok::Comment, s.mid(i, j - i), {}});
        } else if (c == u'\'') {
            // A doubled quote stays inside the string, so 'it''s' is one 7-character token; an
            // unclosed string runs to the end.
            while (j < n) {
                if (s[j] == u'\'') {
                    if (j + 1 < n && s[j + 1] == u'\'') {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            out.push_back({Tok::String, s.mid(i, j - i), {}});
        } else if (c == u'"' || c == u'`') {
            while (j < n && s[j] != c)
                ++j;
            j = j < n ? j + 1 : n;
            out.push_back({Tok::Ident, s.mid(i, j - i), {}});
        } else if (c == u'[') {
            // The name is rebuilt rather than copied: "]]" becomes "]", and each " is doubled, so
            // [a"b] comes out as "a""b".
            QString name;
            while (j < n) {
                if (s[j] == u']') {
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
            out.push_back({Tok::Ident, u'"' + name + u'"', {}});
        } else if (wordStart(c)) {
            while (j < n && wordChar(s[j]))
                ++j;
            out.push_back({Tok::Word, s.mid(i, j - i), {}});
        } else if (c.isDigit() || (c == u'.' && j < n && s[j].isDigit())) {
            // Digits and dots are taken together, so "1.2.3" is one Number; no sign or exponent is
            // read.
            while (j < n && (s[j].isDigit() || s[j] == u'.'))
                ++j;
            out.push_back({Tok::Number, s.mid(i, j - i), {}});
        } else {
            // Any other character, a lone "-" or "/" included, is a one-character Punct.
            out.push_back({Tok::Punct, QString(c), {}});
        }
        i = j;
    }
    return out;
}

QString join(const std::vector<Token>& t) {
    QString s;
    for (const Token& k : t) {
        s += k.text;
        s += k.suffix;
    }
    return s;
}

} // namespace tsqltokens
