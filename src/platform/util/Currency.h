#pragma once

#include <QString>
#include <cstdint>

/// Fixed-point money value: a 64-bit integer of ten-thousandths (four decimals).
class Currency {
public:
    static constexpr int64_t Scale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromScaled(int64_t scaled) {
        Currency c;
        c.m_scaled = scaled;
        return c;
    }
    /// Rounds half to even at the fourth decimal; throws RuntimeError 6 when out of range.
    static Currency fromDouble(double value);
    /// Exact decimal parse of "[-]digits[.digits]" (more than four decimals round half to even).
    /// Returns false when the text is not such a number or does not fit.
    static bool parse(const QString& text, Currency& out);

    /// The product of two money values, as the currency type multiplies: rounded half to even to four
    /// decimals; throws RuntimeError 6 when out of range.
    static Currency product(Currency a, Currency b);

    constexpr int64_t scaled() const { return m_scaled; }
    double toDouble() const { return static_cast<double>(m_scaled) / Scale; }
    /// "1234.5", "-0.25", "3": point as decimal separator, no thousands separator, no trailing zeros.
    QString toString() const;

    friend constexpr bool operator==(Currency a, Currency b) { return a.m_scaled == b.m_scaled; }
    friend constexpr auto operator<=>(Currency a, Currency b) { return a.m_scaled <=> b.m_scaled; }

private:
    int64_t m_scaled = 0;
};
