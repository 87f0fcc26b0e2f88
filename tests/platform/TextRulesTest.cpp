/*
 * Tests of the vb:: text and number helpers and of the textcodec byte decoding, each comparing a
 * free function's output with fixed values and sharing no state. Searches are case-blind with
 * 1-based positions and 0 for not found. Integer conversions round half to even and throw when the
 * result is out of range. A leading byte-order mark is dropped when bytes are decoded as a file
 * but kept when they are decoded as a stored value.
 */
#include "platform/util/TextRules.h"
#include "platform/util/RuntimeError.h"
#include "platform/util/TextDecoding.h"

#include <gtest/gtest.h>

TEST(TextRules, TrimRemovesBlanksOnly) {
    EXPECT_EQ(vb::trim(QStringLiteral("  a b  ")), QStringLiteral("a b"));
    // Tab and newline are not blanks, so trim leaves them in place.
    EXPECT_EQ(vb::trim(QStringLiteral("\ta\n")), QStringLiteral("\ta\n"));
    EXPECT_EQ(vb::ltrim(QStringLiteral("  x ")), QStringLiteral("x "));
    EXPECT_EQ(vb::rtrim(QStringLiteral("  x ")), QStringLiteral("  x"));
}

TEST(TextRules, CaseBlindSearchAndReplaceEveryOccurrence) {
    EXPECT_EQ(vb::inStr(QStringLiteral("select * from T"), QStringLiteral("FROM")), 10);
    // The search starts at position 3, so it skips the 'b' at 2 and finds the next one at 5.
    EXPECT_EQ(vb::inStr(QStringLiteral("abcabc"), QStringLiteral("B"), 3), 5);
    EXPECT_EQ(vb::inStr(QStringLiteral("abc"), QStringLiteral("x")), 0);
    EXPECT_EQ(vb::inStrRev(QStringLiteral("a\\b\\c"), QStringLiteral("\\")), 4);
    EXPECT_EQ(vb::replace(QStringLiteral("@Admin_T join @ADMIN_U"), QStringLiteral("@admin_"), QString()),
              QStringLiteral("T join U"));
    // Replaced text is not read again.
    EXPECT_EQ(vb::replace(QStringLiteral("aaa"), QStringLiteral("a"), QStringLiteral("aa")), QStringLiteral("aaaaaa"));
    EXPECT_EQ(vb::mid(QStringLiteral("abcdef"), 3, 2), QStringLiteral("cd"));
    // A start past the end gives an empty string, not an error.
    EXPECT_EQ(vb::mid(QStringLiteral("abc"), 5), QString());
}

// Reading stops at the first character that cannot continue a number. A comma is not a decimal
// point ("12,5" gives 12), blanks inside the digits are skipped ("1 2 3" gives 123), and "&H"
// reads hex.
TEST(TextRules, ValReadsTheLeadingNumber) {
    const struct {
        const char* text;
        double value;
        const char* numberText;
    } cases[] = {
        {"12,5", 12, "12"}, {"  3.50x", 3.5, "3.5"}, {"abc", 0, "0"},    {"", 0, "0"},
        {"-7", -7, "-7"},   {"1 2 3", 123, "123"},   {"&H1F", 31, "31"}, {"1e3", 1000, "1000"},
        {".5", 0.5, "0.5"}, {"+4", 4, "4"},          {"-", 0, "0"},      {"0012", 12, "12"},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(vb::val(QString::fromUtf8(c.text)), c.value) << c.text;
        EXPECT_EQ(vb::numberText(QString::fromUtf8(c.text)), QString::fromUtf8(c.numberText)) << c.text;
    }
}

TEST(TextRules, IntegerConversionsRoundHalfToEven) {
    EXPECT_EQ(vb::cInt(2.5), 2);
    EXPECT_EQ(vb::cInt(3.5), 4);
    EXPECT_EQ(vb::cInt(-2.5), -2);
    EXPECT_EQ(vb::cInt(32767.4), 32767);
    // 32767.5 rounds to 32768, one past the 16-bit range, so the conversion throws.
    EXPECT_THROW(vb::cInt(32767.5), RuntimeError);
    EXPECT_THROW(vb::cLng(3e9), RuntimeError);
    EXPECT_EQ(vb::numberToText(0.1 + 0.2), QStringLiteral("0.3"));
    EXPECT_EQ(vb::numberToText(1234.5), QStringLiteral("1234.5"));
}

// Invalid UTF-8 switches the whole input to Windows-1252. The file decoding still drops the three
// mark bytes, while the stored decoding keeps them as three characters.
TEST(TextDecoding, AFileLosesItsByteOrderMarkButADatabaseValueKeepsItsLeadingFeff) {
    const struct {
        QByteArray bytes;
        QString asFile;
        QString asStored;
    } cases[] = {
        {QByteArray("\xEF\xBB\xBF[EM_Tavelin]"), QStringLiteral("[EM_Tavelin]"), QStringLiteral("\uFEFF[EM_Tavelin]")},
        {QByteArray("\xEF\xBB\xBF"), QString(), QStringLiteral("\uFEFF")},
        {QByteArray("a\xEF\xBB\xBF"), QStringLiteral("a\uFEFF"), QStringLiteral("a\uFEFF")},
        {QByteArray("\xC3\xB1"
                    "and\xC3\xBA"),
         QStringLiteral("\u00F1and\u00FA"), QStringLiteral("\u00F1and\u00FA")},
        // Not UTF-8: read as Windows-1252, byte for byte.
        {QByteArray("\xEF\xBB\xBF\xF1\x80"), QStringLiteral("\u00F1\u20AC"),
         QStringLiteral("\u00EF\u00BB\u00BF\u00F1\u20AC")},
        {QByteArray("plain"), QStringLiteral("plain"), QStringLiteral("plain")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(textcodec::decode(c.bytes), c.asFile) << c.bytes.toHex().constData();
        EXPECT_EQ(textcodec::decodeStored(c.bytes.constData(), c.bytes.size()), c.asStored)
            << c.bytes.toHex().constData();
    }
}
