// The dd/mm/yyyy typing mask as (text, caret, key) -> (text, caret).
#include "suitecontrols/codesearch/DateMask.h"
#include "TestSupport.h"

TEST(DateMaskTest, KeysOnADateBox) {
    struct Case {
        const char* text;
        int caret;
        int key;
        const char* expected;
        int expectedCaret;
    } cases[] = {
        {"", 0, '1', "1 /  /    ", 2},
        {"1 /  /    ", 2, '5', "15/  /    ", 3},
        {"15/  /    ", 3, '0', "15/0 /    ", 5}, // the caret jumps over the slash
        {"15/03/    ", 6, '2', "15/03/2   ", 8},
        {"15/03/202 ", 10, '6', "15/03/2026", 0}, // the last digit: back to the start
        {"15/03/2026", 10, '1', "15/03/2021", 0},
        {"15/03/2026", 10, 8, "15/03/202 ", 9}, // backspace
        {"15/03/2026", 6, 8, "15/0 /2026", 4},  // backspace before a slash blanks the digit before it
        {"15/03/2026", 0, 8, " 5/03/2026", 0},
        {"15/03/2026", 4, 'x', "15/03/2026", 4}, // a letter only re-applies the mask
        {"1a/b3/20c6", 2, '-', "1 / 3/20 6", 2},
        {"31/02/2024", 10, 13, "", 0}, // Enter on no valid date empties the box
        {"29/02/2024", 10, 13, "29/02/2024", 10},
    };
    for (const Case& c : cases) {
        const DateMaskResult r =
            DateMask::apply(QStringLiteral("FECHA"), QString::fromUtf8(c.text), c.caret, 10, c.key);
        EXPECT_TRUE(r.applies) << c.text;
        EXPECT_EQ(r.text, QString::fromUtf8(c.expected)) << c.text << " key " << c.key;
        EXPECT_EQ(r.caret, c.expectedCaret) << c.text << " key " << c.key;
        EXPECT_EQ(r.key, 0) << c.text;
    }
}

TEST(DateMaskTest, OtherBoxesKeepTheirKeys) {
    const DateMaskResult r = DateMask::apply(QStringLiteral("vt_clientes"), QStringLiteral("ab"), 2, 50, 'c');
    EXPECT_FALSE(r.applies);
    EXPECT_EQ(r.key, 'c');
    EXPECT_EQ(r.text, QStringLiteral("ab"));
    EXPECT_TRUE(DateMask::apply(QStringLiteral("Fecha"), QString(), 0, 10, 'c').applies);
}
