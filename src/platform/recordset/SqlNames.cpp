/*
 * Tells a table name apart from a statement and splits qualified names, using regular expressions
 * and a character scan. isBareName and tableOfStatement read the text a recordset is opened with.
 * nameParts turns the dotted result into parts without [ ], " or ` quoting. The functions share no
 * state.
 */
#include "SqlNames.h"

#include <QRegularExpression>

namespace sqlnames {

bool isBareName(const QString& s) {
    static const QRegularExpression re(QStringLiteral(R"(^\s*[\[\]"`\w.$#@ ]+\s*$)"));
    static const QRegularExpression blank(QStringLiteral(R"(\s)"));
    QString t = s.trimmed();
    // Only name characters, quotes, brackets, dots and blanks may appear. "SELECT a FROM t" passes
    // this check, but it fails below because it has blanks outside brackets.
    if (t.isEmpty() || !re.match(t).hasMatch())
        return false;
    // "Mi Tabla" is a name only when bracketed; a blank otherwise means a statement.
    return !blank.match(t.remove(QRegularExpression(QStringLiteral(R"(\[[^\]]*\])")))).hasMatch();
}

QString tableOfStatement(const QString& sql) {
    static const QRegularExpression re(
        QStringLiteral(
            R"(\bFROM\s+((?:\[[^\]]+\]|"[^"]+"|`[^`]+`|[\w$#@]+)(?:\s*\.\s*(?:\[[^\]]+\]|"[^"]+"|`[^`]+`|[\w$#@]+))*))"),
        QRegularExpression::CaseInsensitiveOption);
    auto m = re.match(sql);
    if (!m.hasMatch())
        return QString();
    QString name = m.captured(1);
    // Blanks around the dots go, so "FROM dbo . [t]" yields "dbo.[t]". The quoting stays for
    // nameParts to remove.
    name.remove(QRegularExpression(QStringLiteral(R"(\s)")));
    return name;
}

QStringList nameParts(const QString& name) {
    QStringList parts;
    QString cur;
    QChar close;
    for (QChar c : name) {
        // Inside quotes every character, a dot included, is kept in the part. So "a.[b.c]" gives
        // "a" and "b.c".
        if (!close.isNull()) {
            if (c == close)
                close = QChar();
            else
                cur += c;
        } else if (c == u'[') {
            close = u']';
        } else if (c == u'"' || c == u'`') {
            close = c;
        } else if (c == u'.') {
            parts << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts << cur;
    return parts;
}

} // namespace sqlnames
