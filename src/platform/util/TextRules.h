#pragma once

#include <QString>
#include <cstdint>

/// The text rules the program's routines are written against: blanks-only trimming, case-blind
/// search and replace of every occurrence, 1-based positions in UTF-16 code units, and the
/// number readers Val and friends. All of them ignore the machine's locale.
namespace vb {

/// "0" to "9". Digits of other scripts (Arabic-Indic, full-width, ...) are not digits to the program.
inline bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

/// Removes leading and trailing blanks (U+0020) only; tabs and line breaks stay.
QString trim(const QString& s);
QString ltrim(const QString& s);
QString rtrim(const QString& s);

/// Left/Right/Mid with the original's 1-based, forgiving bounds (lengths past the end are cut).
QString left(const QString& s, int n);
QString right(const QString& s, int n);
QString mid(const QString& s, int start1, int length = -1);

/// 1-based position of needle in hay from start1, ignoring case; 0 when absent.
/// An empty needle is found at start1 (when start1 is within hay + 1).
int inStr(const QString& any, const QString& needle, int start1 = 1);
/// Exact-case variant of inStr.
int inStrCs(const QString& any, const QString& needle, int start1 = 1);
/// Last 1-based position of needle in hay, ignoring case; 0 when absent.
int inStrRev(const QString& any, const QString& needle);
bool contains(const QString& any, const QString& needle);
bool equals(const QString& a, const QString& b); ///< case-blind equality
/// Every occurrence of what replaced by with, ignoring case, scanning left to right without
/// re-reading replaced text. An empty what leaves the text unchanged.
QString replace(const QString& text, const QString& what, const QString& with);
QString upper(const QString& s);
QString lower(const QString& s);

/// Val: the number at the start of the text after leading blanks (and tabs/line feeds), with "."
/// as the decimal point, an optional sign and exponent, and "&H"/"&O" prefixes; blanks inside the
/// digits are skipped as Val does. Gives 0 when the text does not start with a number.
double val(const QString& s);
/// The prefix of s that val reads, written back with "." and without blanks ("12,5" -> "12",
/// "abc" -> "0", " 3.50x" -> "3.5").
QString numberText(const QString& s);

/// Rounds half to even to a 16-bit integer; raises RuntimeError 6 out of range.
int16_t cInt(double d);
/// Rounds half to even to a 32-bit integer; raises RuntimeError 6 out of range.
int32_t cLng(double d);

/// Shortest text that reads back as d, up to 15 significant digits, "." as decimal point.
QString numberToText(double d);

} // namespace vb
