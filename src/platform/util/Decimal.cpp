#include "Decimal.h"

#include "RuntimeError.h"

#include <string>

namespace {
__extension__ typedef unsigned __int128 U128;

constexpr U128 Limit = static_cast<U128>(1) << 96;
// Beyond 29 digits a whole part cannot fit below 2^96 (about 7.9e28).
constexpr int64_t MaxDigits = 29;

RuntimeError typeMismatch() {
    return RuntimeError(errnum::TypeMismatch, QStringLiteral("Type mismatch"));
}
RuntimeError overflow() {
    return RuntimeError(errnum::Overflow, QStringLiteral("Overflow"));
}

bool isDigit(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// The first `keep` digits as a number, rounded half to even on the digits after them.
U128 roundedPrefix(const std::string& digits, int64_t keep) {
    // A negative keep means the value lies more than one place below the smallest step: 9e-30 has
    // keep 1 - 2 = -1 and becomes 0.
    if (keep < 0)
        return 0;
    const auto n = static_cast<int64_t>(digits.size());
    U128 v = 0;
    for (int64_t i = 0; i < keep && i < n; ++i)
        v = v * 10 + static_cast<unsigned>(digits[i] - '0');
    if (keep >= n)
        return v;
    const char next = digits[keep];
    bool sticky = false;
    for (int64_t i = keep + 1; i < n && !sticky; ++i)
        sticky = digits[i] != '0';
    // Half to even: digits "125" with keep 2 give 12 and stay 12, while "135" gives 14.
    if (next > '5' || (next == '5' && (sticky || (v & 1) != 0)))
        ++v;
    return v;
}

QString digitsOf(U128 v) {
    std::string s;
    do {
        s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
        v /= 10;
    } while (v != 0);
    return QString::fromLatin1(s);
}
} // namespace

Decimal Decimal::fromText(const QString& text) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';

    std::string digits;
    int64_t fractionDigits = 0;
    bool point = false;
    bool anyDigit = false;
    for (; i < n; ++i) {
        if (isDigit(text[i])) {
            anyDigit = true;
            // Leading zeros carry no value; dropping them keeps the digit string short.
            if (!(digits.empty() && text[i] == u'0'))
                digits.push_back(static_cast<char>(text[i].unicode()));
            if (point)
                ++fractionDigits;
        } else if (text[i] == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!anyDigit)
        throw typeMismatch();

    int64_t exponent = 0;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            negativeExponent = text[i++] == u'-';
        bool exponentDigit = false;
        for (; i < n && isDigit(text[i]); ++i) {
            exponentDigit = true;
            if (exponent < 1000000000) // far past any representable value; stops the sum from overflowing
                exponent = exponent * 10 + (text[i].unicode() - u'0');
        }
        if (!exponentDigit)
            throw typeMismatch();
        if (negativeExponent)
            exponent = -exponent;
    }
    if (i != n)
        throw typeMismatch();

    Decimal d;
    // Every digit was zero: the result is 0 whatever the exponent, so "0e99999" neither overflows
    // nor yields a negative zero.
    if (digits.empty())
        return d;
    const auto count = static_cast<int64_t>(digits.size());
    const int64_t power = exponent - fractionDigits; // value = digits x 10^power
    // count + power is the number of whole digits; 30 or more is at least 10^29, past 2^96. A
    // 29-digit whole part can still overflow and is caught below.
    if (count + power > MaxDigits)
        throw overflow();

    U128 mantissa = 0;
    int64_t scale = 0;
    if (power >= 0) {
        mantissa = roundedPrefix(digits, count);
        for (int64_t k = 0; k < power; ++k)
            mantissa *= 10;
        if (mantissa >= Limit)
            throw overflow();
    } else {
        scale = -power;
        int64_t keep = count;
        // Decimals past 28 are rounded away: 31 digits with power -30 keep 29 digits at scale 28.
        if (scale > MaxScale) {
            keep -= scale - MaxScale;
            scale = MaxScale;
        }
        // More than 29 significant digits cannot fit, so fraction digits go and the scale falls
        // with them.
        if (keep > MaxDigits) {
            scale -= keep - MaxDigits;
            keep = MaxDigits;
        }
        mantissa = roundedPrefix(digits, keep);
        // A 29-digit mantissa may still be 2^96 or more (about 7.9e28). Each pass rounds off one
        // more digit and one decimal place; with no place left, the value overflows.
        while (mantissa >= Limit) {
            if (--scale < 0)
                throw overflow();
            mantissa = roundedPrefix(digits, --keep);
        }
        // Normalises 1.50 to 15 at scale 1, which operator== relies on.
        while (scale > 0 && mantissa % 10 == 0) {
            mantissa /= 10;
            --scale;
        }
    }
    d.m_low = static_cast<uint64_t>(mantissa);
    d.m_high = static_cast<uint32_t>(mantissa >> 64);
    d.m_scale = static_cast<uint8_t>(scale);
    // A value that rounded to 0 loses its sign.
    d.m_negative = negative && mantissa != 0;
    return d;
}

Decimal Decimal::fromInt64(int64_t value) {
    Decimal d;
    d.m_negative = value < 0;
    // Negating in unsigned keeps INT64_MIN, whose magnitude is 2^63, exact.
    d.m_low = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    return d;
}

QString Decimal::toString() const {
    const U128 mantissa = (static_cast<U128>(m_high) << 64) | m_low;
    QString s = digitsOf(mantissa);
    if (m_scale > 0) {
        // Pads so there is a digit before the point: mantissa 25 at scale 3 becomes "0025", then
        // "0.025".
        if (s.size() <= m_scale)
            s = QString(m_scale + 1 - s.size(), u'0') + s;
        s.insert(s.size() - m_scale, u'.');
    }
    return m_negative ? u'-' + s : s;
}

double Decimal::toDouble() const {
    return toString().toDouble(); // QString reads numbers in the C locale
}

std::optional<int64_t> Decimal::toInt64() const {
    if (m_scale != 0 || m_high != 0)
        return std::nullopt;
    if (m_negative) {
        // A negative magnitude may reach 2^63, one more than the largest positive.
        if (m_low > static_cast<uint64_t>(INT64_MAX) + 1)
            return std::nullopt;
        return static_cast<int64_t>(0 - m_low);
    }
    if (m_low > static_cast<uint64_t>(INT64_MAX))
        return std::nullopt;
    return static_cast<int64_t>(m_low);
}
