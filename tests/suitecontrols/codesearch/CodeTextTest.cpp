// Code texts worked out without a database: padded codes, the database of a connection text, the next code.
#include "suitecontrols/codesearch/CodeText.h"
#include "TestSupport.h"

// Numeric text is trimmed and right-aligned to the width: " 7 " with width 4 gives "   7", and
// "1.5" counts as a number. Text longer than the width is cut to it, so "12345" gives "1234".
// Other text is only trimmed. A null width returns the text untouched, leading space included.
TEST(CodeTextTest, FormatCodePadsNumbersAndTrimsOtherText) {
    struct Case {
        const char* code;
        Variant width;
        const char* expected;
    } cases[] = {
        {"7", 4, "   7"},      {" 7 ", 4, "   7"},      {"A7", 4, "A7"}, {" A7 ", 4, "A7"}, {"12345", 4, "1234"},
        {"3", Variant(), "3"}, {" 3", Variant(), " 3"}, {"3", 0, "3"},   {"", 4, ""},       {"1.5", 5, "  1.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CodeText::formatCode(QString::fromUtf8(c.code), c.width), QString::fromUtf8(c.expected)) << c.code;
}

// The value after a Database key is accepted even with a space before "=". It is returned
// untrimmed. An item without a closing ";" gives an empty string rather than no value, and a text
// with no Database item gives no value.
TEST(CodeTextTest, DatabaseNameOfAConnectionText) {
    struct Case {
        const char* text;
        const char* expected; // nullptr: the text names no database
    } cases[] = {
        {"Provider=SQLOLEDB;Data Source=S;Database=ERP;User ID=u", "ERP"},
        {"PROVIDER=SQLOLEDB;Server=sqlite:/d;Database =DEMO;UId=DEMO;", "DEMO"},
        {"DRIVER={MySQL ODBC 3.51 Driver};DATABASE=tienda;USER=x;", "tienda"},
        {"Provider=SQLOLEDB;Server=S;Database=ERP", ""}, // last item without ";"
        {"Provider=SQLOLEDB;Database= ERP ;", " ERP "},  // not trimmed
        {"Provider=SQLOLEDB;Initial Catalog=ERP;", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<QString> name = CodeText::databaseName(QString::fromUtf8(c.text));
        if (!c.expected) {
            EXPECT_FALSE(name.has_value()) << c.text;
            continue;
        }
        ASSERT_TRUE(name.has_value()) << c.text;
        EXPECT_EQ(*name, QString::fromUtf8(c.expected)) << c.text;
    }
}

// Stored whole numbers are trimmed and read, so "0012" counts as 12. The largest plus one is
// padded to the width. Non-integers and negatives are skipped, and an empty set starts at 1. A
// result wider than the width is not cut: "9999" gives "10000". Width 0 means no padding.
TEST(CodeTextTest, NextCodeFollowsTheLargestWholeNumber) {
    struct Case {
        std::vector<QString> stored;
        int width;
        const char* expected;
    } cases[] = {
        {{}, 4, "   1"},
        {{}, 25, "                        1"},
        {{"   9", "  12", " 100"}, 4, " 101"},
        // Codes 1000 to 8999 count too: no code is handed out twice.
        {{"   9", "1500", " 100"}, 4, "1501"},
        {{"9999"}, 4, "10000"},
        {{"ABC", "  X1", "", "  -3", " 2.5"}, 4, "   1"},
        {{"  7 ", "0012"}, 4, "  13"},
        {{"   5"}, 0, "6"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CodeText::nextCode(c.stored, c.width), QString::fromUtf8(c.expected)) << c.expected;
}

TEST(CodeTextTest, FieldTextOfNullIsEmpty) {
    // A null field gives an empty string, while numbers and strings come back as their text, with
    // padding kept.
    EXPECT_EQ(CodeText::fieldText(Variant::null()), QString());
    EXPECT_EQ(CodeText::fieldText(Variant(12)), QStringLiteral("12"));
    EXPECT_EQ(CodeText::fieldText(Variant(QStringLiteral("  7"))), QStringLiteral("  7"));
}
