/*
 * Checks that Decimal::fromText reads decimal text exactly, rounds half to even past 28 places or
 * past the 96-bit mantissa, and raises a numbered RuntimeError on overflow or malformed text.
 * Table rows go through expectCase, and a second test checks equality by value and the int64 and
 * double conversions.
 */
#include "platform/util/Decimal.h"
#include "TestSupport.h"
#include "platform/util/RuntimeError.h"

namespace {
struct Case {
    const char* text;
    const char* value; ///< the exact text back, or nullptr when reading fails
    // The RuntimeError number a failing row expects; rows that read leave it at 0.
    int error = 0;
};

// Each failing row must name itself.
void expectCase(const Case& c) {
    const QString text = QString::fromUtf8(c.text);
    try {
        const Decimal d = Decimal::fromText(text);
        // A row meant to fail that reads anyway is reported together with the value it gave.
        if (!c.value)
            ADD_FAILURE() << '"' << c.text << "\" gave " << d.toString().toStdString();
        else
            EXPECT_EQ(d.toString(), QString::fromLatin1(c.value)) << '"' << c.text << '"';
    } catch (const RuntimeError& e) {
        // A throw on a row that was meant to read fails here.
        EXPECT_EQ(c.value, nullptr) << '"' << c.text << "\" raised " << e.number();
        EXPECT_EQ(e.number(), c.error) << '"' << c.text << '"';
    }
}
} // namespace

TEST(Decimal, ReadsExactlyWithinTheRangeOfA96BitMantissa) {
    // 79228162514264337593543950335 is 2^96−1, so one more, or 1e29, overflows.
    // 9.9999999999999999999999999999 needs 29 digits, more than the mantissa holds, so it rounds
    // to 27 places and carries to 10. 1e-29 rounds to 0 and 6e-29 rounds up to 1e-28. In …56785
    // the tie leaves the even 8 as it is; in …56775 it lifts the 7 to 8; the final 1 of …567851
    // breaks the tie upward.
    const Case cases[] = {
        {"0", "0"},
        {"-0.000", "0"},
        {"1.50", "1.5"},
        {"+.5", "0.5"},
        {"5.", "5"},
        {"007", "7"},
        {"1e3", "1000"},
        {"1E+2", "100"},
        {"-2.5e-3", "-0.0025"},
        {"0.1", "0.1"},
        {"79228162514264337593543950335", "79228162514264337593543950335"},
        {"-79228162514264337593543950335", "-79228162514264337593543950335"},
        {"0.1234567890123456789012345678", "0.1234567890123456789012345678"},
        // Beyond 28 places, or beyond the mantissa, the digits round half to even.
        {"0.12345678901234567890123456785", "0.1234567890123456789012345678"},
        {"0.12345678901234567890123456775", "0.1234567890123456789012345678"},
        {"0.123456789012345678901234567851", "0.1234567890123456789012345679"},
        {"1.2345678901234567890123456789", "1.2345678901234567890123456789"},
        {"9.9999999999999999999999999999", "10"},
        {"1e-29", "0"},
        {"6e-29", "0.0000000000000000000000000001"},
        {"1e-999999999999", "0"},
        {"79228162514264337593543950336", nullptr, errnum::Overflow},
        {"1e29", nullptr, errnum::Overflow},
        {"1e999999999999", nullptr, errnum::Overflow},
        {"", nullptr, errnum::TypeMismatch},
        {"-", nullptr, errnum::TypeMismatch},
        {".", nullptr, errnum::TypeMismatch},
        {"e5", nullptr, errnum::TypeMismatch},
        {"1e", nullptr, errnum::TypeMismatch},
        {"1e+", nullptr, errnum::TypeMismatch},
        {"1.2.3", nullptr, errnum::TypeMismatch},
        {"--1", nullptr, errnum::TypeMismatch},
        {"1-", nullptr, errnum::TypeMismatch},
        {"1,5", nullptr, errnum::TypeMismatch},
        {"\xd9\xa3", nullptr, errnum::TypeMismatch}, // only ASCII digits are digits
    };
    for (const Case& c : cases)
        expectCase(c);
}

TEST(Decimal, ComparesByValueAndConverts) {
    EXPECT_EQ(Decimal::fromText(QStringLiteral("1.50")), Decimal::fromText(QStringLiteral("1.5")));
    EXPECT_EQ(Decimal::fromText(QStringLiteral("-0")), Decimal());
    EXPECT_EQ(Decimal::fromText(QStringLiteral("-12")), Decimal::fromInt64(-12));
    EXPECT_EQ(Decimal::fromText(QStringLiteral("0.1")).toDouble(), 0.1);
    // INT64_MIN fits, but 2^63 (one past INT64_MAX) and 2.5 (which has a fraction) give nullopt
    // rather than a clamped or truncated value.
    EXPECT_EQ(Decimal::fromText(QStringLiteral("-9223372036854775808")).toInt64(), INT64_MIN);
    EXPECT_EQ(Decimal::fromText(QStringLiteral("9223372036854775808")).toInt64(), std::nullopt);
    EXPECT_EQ(Decimal::fromText(QStringLiteral("2.5")).toInt64(), std::nullopt);
    EXPECT_EQ(Decimal::fromInt64(INT64_MIN).toString(), QStringLiteral("-9223372036854775808"));
}
