#pragma once

#include <QString>
#include <cstdint>
#include <optional>

/// An exact decimal number with the range of the 96-bit decimal type: a whole mantissa below 2^96,
/// a sign, and a scale of 0 to 28 decimal places (28 or 29 significant digits). Holds JSON numbers
/// without the rounding a double would add.
class Decimal {
public:
    static constexpr int MaxScale = 28;

    /// Zero.
    constexpr Decimal() = default;

    /// Reads "[+|-]digits[.digits][(e|E)[+|-]digits]" with "." as the decimal point, whatever the
    /// machine's locale (".5" and "5." count as digits). Digits beyond 28 decimal places or beyond the
    /// 96-bit mantissa are rounded half to even; a magnitude that rounds to below the smallest step is 0.
    /// Raises RuntimeError 13 (type mismatch) when the text is not such a number and 6 (overflow)
    /// when its magnitude is 2^96 or more.
    static Decimal fromText(const QString& text);
    /// A whole number.
    static Decimal fromInt64(int64_t value);

    bool isNegative() const { return m_negative; }
    bool isZero() const { return m_low == 0 && m_high == 0; }
    /// Decimal places after trailing zeros are dropped (1.50 has scale 1).
    int scale() const { return m_scale; }

    /// Shortest exact text: "." as the decimal point, no exponent, no trailing zeros ("-0.25", "100").
    QString toString() const;
    double toDouble() const;
    /// The value when it is whole and fits 64 bits.
    std::optional<int64_t> toInt64() const;

    friend bool operator==(const Decimal& a, const Decimal& b) {
        return a.m_low == b.m_low && a.m_high == b.m_high && a.m_scale == b.m_scale && a.m_negative == b.m_negative;
    }

private:
    // The mantissa in two words (96 bits used) so the header needs no compiler extension; values are
    // kept normalised (no trailing zeros in the fraction, no negative zero), so == compares values.
    uint64_t m_low = 0;
    uint32_t m_high = 0;
    uint8_t m_scale = 0;
    bool m_negative = false;
};
