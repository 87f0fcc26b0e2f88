/*
 * Text and number rules with 1-based positions, and case-insensitive matching unless a name says
 * otherwise. Trimming removes spaces only; tabs and line breaks stay. val and numberText share one
 * scanner that reads the leading number, skipping blanks even between digits, and it also reads &H
 * and &O prefixes. cInt and cLng round and throw an Overflow RuntimeError when the result falls
 * outside their range.
 */
#include "TextRules.h"

#include "RuntimeError.h"

#include <cmath>

namespace vb {

QString trim(const QString& s) {
    return rtrim(ltrim(s));
}

QString ltrim(const QString& s) {
    qsizetype i = 0;
    while (i < s.size() && s[i] == u' ')
        ++i;
    return s.mid(i);
}

QString rtrim(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == u' ')
        --n;
    return s.left(n);
}

QString left(const QString& s, int n) {
    return n <= 0 ? QString() : s.left(n);
}
QString right(const QString& s, int n) {
    return n <= 0 ? QString() : s.right(n);
}

// A start below 1 counts as 1, and a start past the end gives empty text. A negative length runs
// to the end, so mid("abcdef", 3, 2) gives "cd".
QString mid(const QString& s, int start1, int length) {
    if (start1 < 1)
        start1 = 1;
    if (start1 > s.size())
        return QString();
    return length < 0 ? s.mid(start1 - 1) : s.mid(start1 - 1, length);
}

// Gives a 1-based position, or 0 when nothing is found. A start one past the end is still allowed,
// so find("abc", "", 4) gives 4, while a start of 5 gives 0.
static int find(const QString& any, const QString& needle, int start1, Qt::CaseSensitivity cs) {
    if (start1 < 1)
        start1 = 1;
    if (start1 > any.size() + 1)
        return 0;
    if (needle.isEmpty())
        return start1;
    const qsizetype at = any.indexOf(needle, start1 - 1, cs);
    return at < 0 ? 0 : static_cast<int>(at) + 1;
}

int inStr(const QString& any, const QString& needle, int start1) {
    return find(any, needle, start1, Qt::CaseInsensitive);
}
int inStrCs(const QString& any, const QString& needle, int start1) {
    return find(any, needle, start1, Qt::CaseSensitive);
}
// An empty needle gives the length, for example 3 for "abc".
int inStrRev(const QString& any, const QString& needle) {
    if (needle.isEmpty())
        return any.size();
    const qsizetype at = any.lastIndexOf(needle, -1, Qt::CaseInsensitive);
    return at < 0 ? 0 : static_cast<int>(at) + 1;
}
bool contains(const QString& any, const QString& needle) {
    return any.contains(needle, Qt::CaseInsensitive);
}
bool equals(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString replace(const QString& text, const QString& what, const QString& with) {
    // An empty `what` leaves the text as it is.
    if (what.isEmpty())
        return text;
    QString out = text;
    out.replace(what, with, Qt::CaseInsensitive);
    return out;
}

QString upper(const QString& s) {
    return s.toUpper();
}
QString lower(const QString& s) {
    return s.toLower();
}

namespace {
bool isSkippable(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// Reads the number at the start of s the way Val does; returns the canonical digits read.
// ok is false when nothing numeric was found.
QString scanNumber(const QString& s, double* value) {
    qsizetype i = 0;
    while (i < s.size() && isSkippable(s[i]))
        ++i;
    // &H / &O prefixes.
    if (i + 1 < s.size() && s[i] == u'&' &&
        (s[i + 1] == u'H' || s[i + 1] == u'h' || s[i + 1] == u'O' || s[i + 1] == u'o')) {
        const int base = (s[i + 1] == u'H' || s[i + 1] == u'h') ? 16 : 8;
        i += 2;
        QString digits;
        for (; i < s.size(); ++i) {
            if (isSkippable(s[i]))
                continue;
            // Letters A to F count only in base 16. Any other character gives -1 and ends the
            // digits, and in base 8 the digits 8 and 9 end them as well.
            const int d = isAsciiDigit(s[i]) ? s[i].unicode() - u'0'
                          : (base == 16 && s[i].toUpper() >= u'A' && s[i].toUpper() <= u'F')
                              ? s[i].toUpper().unicode() - u'A' + 10
                              : -1;
            if (d < 0 || d >= base)
                break;
            digits += s[i];
        }
        bool ok = false;
        const qlonglong v = digits.toLongLong(&ok, base);
        *value = ok ? static_cast<double>(v) : 0.0;
        return ok ? QString::number(v) : QStringLiteral("0");
    }
    QString out;
    // A leading + is dropped, and a - is kept in the text. Blanks may come after the sign, so "-
    // 12" reads -12.
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) {
        if (s[i] == u'-')
            out += u'-';
        ++i;
    }
    bool anyDigit = false;
    bool seenPoint = false;
    // "1 2.5" reads 12.5, and a second point ends the number, so "1.2.3" reads 1.2.
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        if (isSkippable(c))
            continue;
        if (isAsciiDigit(c)) {
            out += c;
            anyDigit = true;
        } else if (c == u'.' && !seenPoint) {
            out += c;
            seenPoint = true;
        } else {
            break;
        }
    }
    // An exponent is taken only after at least one digit, as E or D, and only when digits follow.
    // Blanks are not skipped inside it. "2D3" reads 2000, and "1e" reads 1.
    if (anyDigit && i < s.size() && (s[i] == u'E' || s[i] == u'e' || s[i] == u'D' || s[i] == u'd')) {
        qsizetype j = i + 1;
        QString exp = QStringLiteral("e");
        if (j < s.size() && (s[j] == u'-' || s[j] == u'+'))
            exp += s[j++];
        bool expDigits = false;
        while (j < s.size() && isAsciiDigit(s[j])) {
            exp += s[j++];
            expDigits = true;
        }
        if (expDigits)
            out += exp;
    }
    // Text with no digit, such as "abc" or "-.", gives 0.
    if (!anyDigit) {
        *value = 0.0;
        return QStringLiteral("0");
    }
    bool ok = false;
    // A trailing point, as in "5.", is cut before parsing.
    QString parse = out;
    if (parse.endsWith(u'.'))
        parse.chop(1);
    double v = parse.toDouble(&ok);
    if (!ok)
        v = 0.0;
    if (v == 0.0)
        v = 0.0; // no negative zero
    *value = v;
    return numberToText(v);
}
} // namespace

double val(const QString& s) {
    double v = 0;
    scanNumber(s, &v);
    return v;
}

// The canonical text of the leading number: " 1 2abc" gives "12", and "&H10" gives "16".
QString numberText(const QString& s) {
    double v = 0;
    return scanNumber(s, &v);
}

// Under the default rounding mode ties go to even, so 2.5 gives 2 and 3.5 gives 4. The negated
// range test also sends NaN to Overflow.
int16_t cInt(double d) {
    const double r = std::nearbyint(d);
    if (!(r >= -32768.0 && r <= 32767.0))
        throw RuntimeError(errnum::Overflow, QStringLiteral("Overflow"));
    return static_cast<int16_t>(r);
}

// The same rule at 32 bits: 2147483647.5 rounds to 2147483648 and overflows.
int32_t cLng(double d) {
    const double r = std::nearbyint(d);
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        throw RuntimeError(errnum::Overflow, QStringLiteral("Overflow"));
    return static_cast<int32_t>(r);
}

// The first precision from 1 to 15 whose text reads back exactly wins, so 0.1 gives "0.1". If that
// text has an exponent, the 15-digit form is used instead, so 1e10 gives "10000000000".
QString numberToText(double d) {
    if (d == 0.0)
        return QStringLiteral("0");
    if (std::isnan(d) || std::isinf(d))
        return QString::number(d);
    // Shortest of up to 15 significant digits that reads back to the same double, else 15.
    for (int prec = 1; prec <= 15; ++prec) {
        QString s = QString::number(d, 'g', prec);
        if (s.toDouble() == d)
            return s.contains(u'e') ? QString::number(d, 'g', 15) : s;
    }
    // No precision up to 15 reads back exactly, as for 1/3, so 15 significant digits are used.
    QString s = QString::number(d, 'g', 15);
    // Trailing zeros are cut only from plain decimal text; exponent forms stay as they are.
    if (!s.contains(u'e') && s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    return s;
}

} // namespace vb
