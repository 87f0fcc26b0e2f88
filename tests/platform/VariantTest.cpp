/*
 * Pins down how Variant converts values and how conversions fail. Null stays apart from empty
 * text, values render as text in fixed forms, and texts parse into numbers, money and dates. Dates
 * also convert to and from a serial number, whose range is checked at both ends. Failures surface
 * as RuntimeError.
 */
#include "platform/util/Variant.h"
#include "platform/util/RuntimeError.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Variant, NullIsDistinctFromEmptyText) {
    EXPECT_TRUE(Variant::null().isNull());
    EXPECT_FALSE(Variant(QString()).isNull());
    EXPECT_NE(Variant::null(), Variant(QString()));
    EXPECT_EQ(Variant::null().toString(), QString());
    EXPECT_THROW(Variant::null().toDouble(), RuntimeError);
    // A default-constructed Variant reads as 0, so it is not the Null value that threw just above.
    EXPECT_EQ(Variant().toDouble(), 0.0);
}

TEST(Variant, TextForms) {
    EXPECT_EQ(Variant(true).toString(), QStringLiteral("True"));
    EXPECT_EQ(Variant(12.5).toString(), QStringLiteral("12.5"));
    // Currency stores a scaled integer where 123450 is 12.345, so the scale is four decimals and
    // trailing zeros are dropped in text.
    EXPECT_EQ(Variant(Currency::fromScaled(123450)).toString(), QStringLiteral("12.345"));
    EXPECT_EQ(Variant(Currency::fromScaled(-2500)).toString(), QStringLiteral("-0.25"));
    EXPECT_EQ(Variant(QDateTime(QDate(2024, 12, 31), QTime(0, 0))).toString(), QStringLiteral("31/12/2024"));
    EXPECT_EQ(Variant(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))).toString(), QStringLiteral("02/01/2024 03:04:05"));
}

TEST(Variant, NumericConversions) {
    EXPECT_DOUBLE_EQ(Variant(QStringLiteral(" 12.5 ")).toDouble(), 12.5);
    EXPECT_THROW(Variant(QStringLiteral("12,5x")).toDouble(), RuntimeError);
    EXPECT_EQ(Variant(QStringLiteral("2.5")).toInt16(), 2);
    // True reads as -1. 40000 is past the signed 16-bit maximum of 32767, so it throws.
    EXPECT_EQ(Variant(true).toInt16(), -1);
    EXPECT_THROW(Variant(40000).toInt16(), RuntimeError);
    EXPECT_EQ(Variant(QStringLiteral("1234.56785")).toCurrency().scaled(), 12345678); // half to even
    // Both directions of the tie: 1234.5678|5 keeps the even 8, and 1234.5677|5 rounds its odd 7
    // up to 8.
    EXPECT_EQ(Variant(QStringLiteral("1234.56775")).toCurrency().scaled(), 12345678);
    EXPECT_TRUE(Variant(QStringLiteral("TRUE")).toBool());
    EXPECT_FALSE(Variant(0).toBool());
}

TEST(Variant, DatesReadTheProgramsForms) {
    const QDateTime expected(QDate(2024, 12, 31), QTime(0, 0));
    EXPECT_EQ(Variant(QStringLiteral("31/12/2024")).toDate(), expected);
    EXPECT_EQ(Variant(QStringLiteral("2024-12-31")).toDate(), expected);
    EXPECT_EQ(Variant(QStringLiteral("20241231 00:00:00")).toDate(), expected);
    EXPECT_THROW(Variant(QStringLiteral("31/02/2024")).toDate(), RuntimeError);
    // The whole part counts days and the fraction is the share of a day, so serial 1 is 31
    // December 1899, 1.5 is noon that day, and 45657 is 31 December 2024.
    EXPECT_EQ(dateToSerial(QDateTime(QDate(1899, 12, 31), QTime(12, 0))), 1.5);
    EXPECT_EQ(serialToDate(45657.0), expected);
}

TEST(Variant, OnlyAsciiDigitsAreDigits) {
    // Arabic-Indic, Devanagari and full-width digits are letters here, as they are to the ERP.
    for (const char16_t* text : {u"\u0663", u"1\u0663", u"\u0967", u"\uFF12", u"12.\u0665"}) {
        EXPECT_THROW(Variant(text).toCurrency(), RuntimeError) << QString::fromUtf16(text).toStdString();
        EXPECT_THROW(Variant(text).toDouble(), RuntimeError) << QString::fromUtf16(text).toStdString();
    }
    Currency c;
    // parse reports the same rejection by returning false instead of throwing.
    EXPECT_FALSE(Currency::parse(QStringLiteral("\u0663"), c));
}

TEST(Variant, DatesOutsideTheCalendarAreAnOverflow) {
    // Serial dates run from 1 January 100 to 31 December 9999; anything else is no date.
    EXPECT_EQ(Variant(-657434.0).toDate(), QDateTime(QDate(100, 1, 1), QTime(0, 0)));
    EXPECT_EQ(Variant(2958465.5).toDate(), QDateTime(QDate(9999, 12, 31), QTime(12, 0)));
    const Variant outside[] = {Variant(QStringLiteral("1e308")),
                               Variant(QStringLiteral("-1e308")),
                               Variant(2958466.0),
                               Variant(-657435.0),
                               Variant(std::nan("")),
                               Variant(1e300)};
    for (const Variant& v : outside) {
        try {
            v.toDate();
            // ADD_FAILURE records a missing throw without leaving the loop, so every value is
            // still tried.
            ADD_FAILURE() << v.toString().toStdString() << " gave a date";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), errnum::Overflow) << v.toString().toStdString();
        }
    }
    // The free function answers an out-of-range serial with an invalid QDateTime instead of an
    // error.
    EXPECT_FALSE(serialToDate(1e308).isValid());
}
