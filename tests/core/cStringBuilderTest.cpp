/*
 * Unit tests for the string builder. They check that capacity grows in whole chunks of ChunkSize,
 * that Insert, Remove and Find refuse or ignore positions outside the current content, and that
 * ChunkSize rejects sizes that could not grow. Failures are observed through errorOf, which runs a
 * call and turns a thrown RuntimeError into its error number, with 0 meaning nothing was thrown.
 * Each test builds its own builder, often through letters(), so no state carries over between
 * cases.
 */
#include "core/cStringBuilder.h"
#include "platform/util/RuntimeError.h"

#include <gtest/gtest.h>

namespace {
// Only RuntimeError is caught, so any other exception thrown by f leaves the test.
int errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const RuntimeError& e) {
        return e.number();
    }
    return 0;
}

// The returned builder holds eight letters, and each range case below starts from a fresh one.
cStringBuilder letters() {
    cStringBuilder sb;
    sb.Append(QStringLiteral("abcdefgh"));
    return sb;
}
} // namespace

TEST(cStringBuilder, GrowsInWholeChunks) {
    cStringBuilder sb;
    EXPECT_EQ(sb.toString(), QString());
    EXPECT_EQ(sb.ChunkSize(), 8192);
    sb.Append(QString(20000, u'x'));
    EXPECT_EQ(sb.Length(), 20000);
    // With the default chunk of 8192, 20000 characters need three chunks (two would hold only
    // 16384), so capacity is 3 * 8192 = 24576.
    EXPECT_EQ(sb.Capacity(), 24576);
    sb.Append(QString());
    EXPECT_EQ(sb.Length(), 20000);
    // AppendNL adds CR LF after the text, so the two characters plus two line-end characters take
    // Length from 20000 to 20004.
    sb.AppendNL(QStringLiteral("ñ€"));
    EXPECT_EQ(sb.toString().right(4), QStringLiteral("ñ€\r\n"));
    EXPECT_EQ(sb.Length(), 20004);

    sb.Clear();
    EXPECT_EQ(sb.Length(), 0);
    // Clear drops the buffer as well as the text, so capacity returns to 0.
    EXPECT_EQ(sb.Capacity(), 0);
    EXPECT_EQ(sb.toString(), QString());

    sb.ChunkSize(4);
    sb.AppendByVal(QStringLiteral("12345"));
    // With chunks of 4, five characters round up to two chunks, which gives a capacity of 8.
    EXPECT_EQ(sb.Capacity(), 8);
    EXPECT_EQ(sb.toString(), QStringLiteral("12345"));
}

TEST(cStringBuilder, InsertAndRemoveCheckTheirRange) {
    cStringBuilder sb = letters();
    // Remove(2, 3) takes the three characters after the first two, c, d and e, which leaves abfgh.
    sb.Remove(2, 3);
    EXPECT_EQ(sb.toString(), QStringLiteral("abfgh"));
    sb.Insert(0, QStringLiteral(">"));
    // Inserting at Length itself is accepted and appends.
    sb.Insert(sb.Length(), QStringLiteral("<"));
    sb.InsertByVal(3, QStringLiteral("--"));
    EXPECT_EQ(sb.toString(), QStringLiteral(">ab--fgh<"));

    struct Case {
        const char* what;
        std::function<void(cStringBuilder&)> call;
    } cases[] = {
        {"insert past the end", [](cStringBuilder& b) { b.Insert(b.Length() + 1, QStringLiteral("x")); }},
        {"insert at -1", [](cStringBuilder& b) { b.Insert(-1, QStringLiteral("x")); }},
        {"remove one too many", [](cStringBuilder& b) { b.Remove(0, b.Length() + 1); }},
        {"remove from past the end", [](cStringBuilder& b) { b.Remove(b.Length() + 1, 0); }},
        {"remove at -1", [](cStringBuilder& b) { b.Remove(-1, 1); }},
        {"remove a negative length", [](cStringBuilder& b) { b.Remove(2, -1); }},
    };
    for (const Case& c : cases) {
        cStringBuilder b = letters();
        // Each bad call must raise SubscriptOutOfRange and leave the eight letters as they were,
        // so the range is checked before anything is changed.
        EXPECT_EQ(errorOf([&] { c.call(b); }), errnum::SubscriptOutOfRange) << c.what;
        EXPECT_EQ(b.toString(), QStringLiteral("abcdefgh")) << c.what;
    }
    cStringBuilder b = letters();
    // These are the valid edges: position Length with a count of 0, and removing exactly Length
    // characters from 0, which empties the builder.
    b.Remove(b.Length(), 0);
    b.Remove(0, b.Length());
    EXPECT_EQ(b.toString(), QString());
}

TEST(cStringBuilder, TheStringKeepsALargerCapacity) {
    cStringBuilder sb;
    sb.Append(QString(10000, u'x'));
    sb.TheString(QStringLiteral("abc"));
    EXPECT_EQ(sb.toString(), QStringLiteral("abc"));
    // A shorter string keeps the 16384 capacity (two chunks) that the 10000 characters needed.
    EXPECT_EQ(sb.Capacity(), 16384);
    sb.TheString(QString(17000, u'y'));
    // 17000 characters exceed 16384, so capacity grows to three chunks, 24576.
    EXPECT_EQ(sb.Capacity(), 24576);
    EXPECT_EQ(sb.Length(), 17000);
    sb.TheString(QString());
    // An empty string releases the buffer entirely.
    EXPECT_EQ(sb.Capacity(), 0);
    EXPECT_EQ(sb.toString(), QString());
}

TEST(cStringBuilder, HeapMinimizeLeavesAtMostOneChunk) {
    cStringBuilder sb;
    sb.Append(QString(40000, u'x') + QStringLiteral("fin"));
    sb.Remove(0, 39000);
    sb.HeapMinimize();
    // After cutting 40003 characters down to 1003, HeapMinimize may leave no more than one spare
    // chunk beyond the content.
    EXPECT_LE(sb.Capacity(), sb.Length() + sb.ChunkSize());
    EXPECT_GE(sb.Capacity(), sb.Length());
    EXPECT_EQ(sb.toString(), QString(1000, u'x') + QStringLiteral("fin"));
    // The trimmed buffer must still accept appends.
    sb.Append(QStringLiteral("!"));
    EXPECT_TRUE(sb.toString().endsWith(QStringLiteral("fin!")));
}

TEST(cStringBuilder, FindLooksOnlyInsideTheContent) {
    cStringBuilder sb;
    // Results are 1-based positions, with 0 for no match, so an empty builder gives 0.
    EXPECT_EQ(sb.Find(QStringLiteral("a")), 0);
    sb.Append(QStringLiteral("Hola mundo"));
    struct Case {
        const char* what;
        int start;
        int compare;
        int result;
    } cases[] = {
        {"mundo", 1, cStringBuilder::BinaryCompare, 6},
        {"MUNDO", 1, cStringBuilder::BinaryCompare, 0},
        {"MUNDO", 1, cStringBuilder::TextCompare, 6},
        {"o", 3, cStringBuilder::BinaryCompare, 10}, // a match on the last character counts
        {"o", -5, cStringBuilder::BinaryCompare, 2},
        {"o ", 10, cStringBuilder::BinaryCompare, 0}, // never runs on into the spare blanks
        {"o", 11, cStringBuilder::BinaryCompare, 0},
        {"", 1, cStringBuilder::BinaryCompare, 0},
    };
    // In Hola mundo, mundo starts at 6 and TextCompare ignores case. A start below 1 searches from
    // the first character and finds the o at 2, while an empty needle or a start past the 10
    // characters finds nothing.
    for (const Case& c : cases)
        EXPECT_EQ(sb.Find(QString::fromUtf8(c.what), c.start, c.compare), c.result) << c.what << " " << c.start;
}

TEST(cStringBuilder, RefusesChunkSizesThatCannotGrow) {
    cStringBuilder sb;
    // Zero and negative sizes are refused as invalid calls, and 1073741824 (2^30) is refused as
    // overflow. The size stays 8192 after each refusal, and 2^30 - 1 is accepted.
    EXPECT_EQ(errorOf([&] { sb.ChunkSize(0); }), errnum::InvalidProcedureCall);
    EXPECT_EQ(errorOf([&] { sb.ChunkSize(-8); }), errnum::InvalidProcedureCall);
    EXPECT_EQ(errorOf([&] { sb.ChunkSize(1073741824); }), errnum::Overflow);
    EXPECT_EQ(sb.ChunkSize(), 8192);
    sb.ChunkSize(1073741823);
    EXPECT_EQ(sb.ChunkSize(), 1073741823);
}
