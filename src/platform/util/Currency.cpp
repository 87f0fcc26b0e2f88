/*
 * Arithmetic and text for the fixed-point money type, all on its count of ten-thousandths.
 * fromDouble and parse bring values in, rounding half to even at the fourth decimal. product
 * multiplies through a 128-bit intermediate, and toString writes the shortest decimal text.
 * Out-of-range results throw the overflow RuntimeError in fromDouble and product, while parse
 * returns false.
 */
#include "Currency.h"

#include "RuntimeError.h"
#include "TextRules.h"

#include <cmath>
#include <limits>

namespace {
// Products and parsed values need more than 64 bits before they are rounded back; GCC's 128-bit integer
// holds them exactly (__extension__: it is not standard C++).
__extension__ typedef __int128 Wide;
} // namespace

Currency Currency::fromDouble(double value) {
    const double scaled = std::nearbyint(value * Scale); // default rounding mode: half to even
    // 9.2233720368547758e18 is 2^63 as a double; excluding it keeps the cast below within int64.
    if (!std::isfinite(scaled) || scaled >= 9.2233720368547758e18 || scaled < -9.2233720368547758e18)
        throw RuntimeError(errnum::Overflow, QStringLiteral("Overflow"));
    return fromScaled(static_cast<int64_t>(scaled));
}

Currency Currency::product(Currency a, Currency b) {
    // Both operands carry the scale, so the raw product is scaled twice and one division brings it
    // back: 1.5 × 2.25 is 15000 × 22500 = 337500000, divided by 10000 is 33750, i.e. 3.375.
    const Wide raw = static_cast<Wide>(a.m_scaled) * b.m_scaled;
    Wide q = raw / Scale;
    const Wide r = raw % Scale;
    // q truncates toward zero, so rounding looks at the remainder's size. Above half, q moves away
    // from zero; at exactly half, it moves only when q is odd. Raw 25000 gives q 2, r 5000, twice
    // equal to Scale, q even: stays 2.
    const Wide twice = (r < 0 ? -r : r) * 2;
    if (twice > Scale || (twice == Scale && (q & 1)))
        q += raw < 0 ? -1 : 1;
    if (q > std::numeric_limits<int64_t>::max() || q < std::numeric_limits<int64_t>::min())
        throw RuntimeError(errnum::Overflow, QStringLiteral("Overflow"));
    return fromScaled(static_cast<int64_t>(q));
}

bool Currency::parse(const QString& text, Currency& out) {
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        negative = t[i] == u'-';
        ++i;
    }
    Wide whole = 0;
    int digits = 0;
    for (; i < t.size() && vb::isAsciiDigit(t[i]); ++i, ++digits) {
        whole = whole * 10 + (t[i].unicode() - u'0');
        // Checked per digit, so whole stays below 2^63 and whole * Scale fits well within 128
        // bits.
        if (whole > static_cast<Wide>(std::numeric_limits<int64_t>::max()))
            return false;
    }
    Wide frac = 0;
    int fracDigits = 0;
    int roundDigit = -1;
    bool stickyNonZero = false;
    if (i < t.size() && t[i] == u'.') {
        ++i;
        for (; i < t.size() && vb::isAsciiDigit(t[i]); ++i, ++digits) {
            const int d = t[i].unicode() - u'0';
            // The fifth decimal is the rounding digit; later digits only mark the value as above
            // half. "0.00005" gives frac 0, roundDigit 5, scaled 0 (even), so it stays 0, while
            // "0.000051" becomes 1.
            if (fracDigits < 4) {
                frac = frac * 10 + d;
                ++fracDigits;
            } else if (roundDigit < 0) {
                roundDigit = d;
            } else if (d != 0) {
                stickyNonZero = true;
            }
        }
    }
    // digits counts both parts, so ".5" and "5." parse while "", "-" and "." do not; any other
    // character, such as a comma or an exponent, fails.
    if (digits == 0 || i != t.size())
        return false;
    for (; fracDigits < 4; ++fracDigits)
        frac *= 10;
    Wide scaled = whole * Scale + frac;
    if (roundDigit > 5 || (roundDigit == 5 && (stickyNonZero || (scaled & 1))))
        ++scaled;
    if (negative)
        scaled = -scaled;
    // Checked after the sign, so -922337203685477.5808 fits while the same magnitude positive does
    // not.
    if (scaled > std::numeric_limits<int64_t>::max() || scaled < std::numeric_limits<int64_t>::min())
        return false;
    out = fromScaled(static_cast<int64_t>(scaled));
    return true;
}

QString Currency::toString() const {
    // Written by hand into a small buffer: this runs for every price of every row an upload sends.
    const bool negative = m_scaled < 0;
    // Work in unsigned so the most negative value does not overflow.
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(m_scaled) : static_cast<uint64_t>(m_scaled);
    // 32 bytes hold the longest text: 19 digits, a point and a sign.
    char buffer[32];
    char* end = buffer + sizeof buffer;
    char* p = end;
    uint64_t frac = magnitude % Scale;
    uint64_t whole = magnitude / Scale;
    if (frac != 0) {
        int digits = 4;
        // 12.5 is 125000: frac 5000 becomes 5 with one digit, written "12.5".
        while (frac % 10 == 0) { // no trailing zeros
            frac /= 10;
            --digits;
        }
        for (int i = 0; i < digits; ++i, frac /= 10)
            *--p = static_cast<char>('0' + frac % 10);
        *--p = '.';
    }
    do {
        *--p = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (negative)
        *--p = '-';
    return QString::fromLatin1(p, end - p);
}
