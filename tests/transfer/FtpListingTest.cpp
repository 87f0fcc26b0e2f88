/*
 * Tests three pieces of the transfer code: turning a file time into a local date, the cDirList
 * store of directory entries, and the parsing of remote FTP listings in MLSD, Unix and DOS form.
 * Time-dependent tests run under ZoneGuard so that the local zone is fixed. Listing lines are
 * checked from one table of cases, each sent to the MLSD or the LIST parser.
 */
#include "transfer/RemoteListing.h"
#include "transfer/cDirList.h"
#include "transfer/modFTP.h"

#include "TestSupport.h"

#include <QTimeZone>
#include <cstdlib>
#include <ctime>

namespace {

// Runs the test body with the machine's zone set to the one given.
class ZoneGuard {
public:
    // tzset makes the C library read the changed TZ, so local-time conversions in the test body
    // use the given zone.
    explicit ZoneGuard(const char* zone) : m_tz("TZ", zone) { tzset(); }
    ~ZoneGuard() { tzset(); }

private:
    EnvGuard m_tz;
};

// Hours, minutes and seconds default to zero, so utc(2025, 1, 1) is midnight UTC.
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc());
}

TEST(FechaDesdeFileTime, GivesTheLocalDateSerial) {
    {
        ZoneGuard zone("UTC");
        // The second check shows that the time of day is the fraction of the serial: noon adds
        // 0.5.
        EXPECT_DOUBLE_EQ(dateToSerial(FechaDesdeFileTime(FileTime{0})), -109205.0);
        // Noon of 1 January 2000 UTC.
        EXPECT_DOUBLE_EQ(dateToSerial(FechaDesdeFileTime(FileTime::fromDateTime(utc(2000, 1, 1, 12)))), 36526.5);
    }
    {
        // The zone has a fixed offset, so the result cannot depend on summer time.
        ZoneGuard zone("America/Argentina/Buenos_Aires"); // UTC-3, no summer time
        const QDateTime local = FechaDesdeFileTime(FileTime::fromDateTime(utc(2026, 3, 1, 2, 30)));
        // 02:30 UTC on 1 March minus 3 hours is 23:30 on 28 February, so the date moves back into
        // the previous month.
        EXPECT_EQ(local.toString(u"yyyy-MM-dd hh:mm"), u"2026-02-28 23:30");
    }
}

TEST(DirList, KeepsOrderFindsByPositionOrNameAndKeepsNamesDifferingInCase) {
    cDirList list;
    const QDateTime t = utc(2026, 1, 2);
    // The test shows that attribute 0x10 gives an entry with only Directory set, and 0x80 gives
    // one with Normal set.
    list.Add(0x10, t, t, t, 0, QStringLiteral("Fotos"));
    list.Add(0x80, t, t, t, 5000000000LL, QStringLiteral("A.BMP"));
    list.Add(0x80, t, t, t, 3, QStringLiteral("a.bmp"));
    ASSERT_EQ(list.Count(), 3);

    // Positions count from 1: Variant(1) is the first entry added, and 0 and 4 are out of range.
    const cDirItem& folder = list.Item(Variant(1));
    EXPECT_TRUE(folder.Directory);
    EXPECT_FALSE(folder.Normal || folder.ReadOnly || folder.Hidden || folder.System || folder.Archive ||
                 folder.Temporary || folder.Compressed || folder.Offline);
    EXPECT_TRUE(list.Item(Variant(2)).Normal);
    // 5000000000 does not fit in 32 bits, so a truncated size would fail this check.
    EXPECT_EQ(list.Item(Variant(2)).FileSize, 5000000000LL); // the whole size, not its low word

    // The exact spelling first, else the first equal without regard to case.
    EXPECT_EQ(list.Item(Variant(QStringLiteral("a.bmp"))).FileSize, 3);
    // "a.bmp" finds the third entry even though "A.BMP" comes first and matches without regard to
    // case.
    EXPECT_EQ(list.Item(Variant(QStringLiteral("A.BMP"))).FileSize, 5000000000LL);
    EXPECT_TRUE(list.Item(Variant(QStringLiteral("fotos"))).Directory);

    EXPECT_EQ(raised([&] { list.Item(Variant(4)); }).number(), errnum::SubscriptOutOfRange);
    EXPECT_EQ(raised([&] { list.Item(Variant(0)); }).number(), errnum::SubscriptOutOfRange);
    // An unknown name raises a different error from a bad position.
    EXPECT_EQ(raised([&] { list.Item(Variant(QStringLiteral("b.bmp"))); }).number(), errnum::InvalidProcedureCall);

    QStringList walked;
    for (const cDirItem& item : list)
        walked << item.Filename;
    // Iteration follows the order of Add, not the order of names.
    EXPECT_EQ(walked, (QStringList{"Fotos", "A.BMP", "a.bmp"}));

    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

// One row of the listing table: the raw line, which parser gets it, and the entry expected from
// it.
struct ListingCase {
    const char* what;
    QByteArray line;
    bool mlsd;
    bool entry; ///< false: the line gives no entry
    bool folder;
    int64_t size;
    QString name;
    // Compared as milliseconds since the epoch, so the zone attached to the value does not matter.
    QDateTime modifiedUtc;
};

TEST(RemoteListing, ReadsMlsdUnixAndDosLines) {
    // Unix and DOS lines carry no zone, and under UTC their times equal the utc() values in the
    // table.
    ZoneGuard zone("UTC");
    // The fixed day settles the year of Unix lines that give none. "Dec 20" is later than tomorrow
    // (13 December), so it becomes 2025, while "Mar 05" stays in 2026.
    const QDate today(2026, 12, 12);
    // MLSD lines without modify= get 1601-01-01. DOS 12:05AM becomes 00:05, 02:15PM becomes 14:15,
    // and years 99 and 26 become 1999 and 2026.
    const ListingCase cases[] = {
        {"mlsd file", "modify=20261212223605;perm=radfwMT;size=3;type=file;unique=fe; f.bin", true, true, false, 3,
         "f.bin", utc(2026, 12, 12, 22, 36, 5)},
        {"mlsd folder", "Type=dir;Modify=20250101000000; img", true, true, true, 0, "img", utc(2025, 1, 1)},
        {"mlsd blanks kept in the name", "type=file;size=1; a  b .bmp", true, true, false, 1, "a  b .bmp",
         utc(1601, 1, 1)},
        {"mlsd UTF-8 name", "type=file;size=7;modify=20260101120000.250; a\xc3\xb1o.bmp", true, true, false, 7,
         QString::fromUtf8("año.bmp"), utc(2026, 1, 1, 12).addMSecs(250)},
        {"mlsd Windows-1252 name", "type=file;size=7; a\xf1o.bmp", true, true, false, 7, QString::fromUtf8("año.bmp"),
         utc(1601, 1, 1)},
        {"mlsd 5 GB", "type=file;size=5000000000; big.iso", true, true, false, 5000000000LL, "big.iso",
         utc(1601, 1, 1)},
        {"mlsd own entry", "type=cdir;modify=20260101000000; /img", true, false, false, 0, "", {}},
        {"mlsd parent", "type=pdir; ..", true, false, false, 0, "", {}},
        {"unix file this year", "-rw-r--r--   1 owner    group        1234 Mar 05 09:07 pic 1.bmp\r\n", false, true,
         false, 1234, "pic 1.bmp", utc(2026, 3, 5, 9, 7)},
        {"unix file of last year (no year given, later than tomorrow)",
         "-rw-r--r-- 1 owner group 10 Dec 20 10:00 old.bmp", false, true, false, 10, "old.bmp", utc(2025, 12, 20, 10)},
        {"unix with year", "drwxr-xr-x 2 owner group 4096 Jan 01  2020 Clientes", false, true, true, 4096, "Clientes",
         utc(2020, 1, 1)},
        {"unix without group", "-rw-r--r-- 1 owner 55 Feb 28 23:59 x.txt", false, true, false, 55, "x.txt",
         utc(2026, 2, 28, 23, 59)},
        {"unix link", "lrwxrwxrwx 1 o g 7 Jan 01  2024 latest -> x.txt", false, true, false, 7, "latest",
         utc(2024, 1, 1)},
        {"unix dot entries", "drwxr-xr-x 2 o g 4096 Jan 01  2024 ..", false, false, false, 0, "", {}},
        {"unix total line", "total 12", false, false, false, 0, "", {}},
        {"dos file pm", "01-31-26  02:15PM               12345 report final.txt", false, true, false, 12345,
         "report final.txt", utc(2026, 1, 31, 14, 15)},
        {"dos folder am twelve", "12-01-99  12:05AM       <DIR>          old", false, true, true, 0, "old",
         utc(1999, 12, 1, 0, 5)},
        {"dos four-digit year", "07-04-2025  10:00AM  99 a.bmp", false, true, false, 99, "a.bmp", utc(2025, 7, 4, 10)},
    };
    for (const ListingCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<cDirItem> item =
            c.mlsd ? remotelisting::parseMlsdLine(c.line) : remotelisting::parseListLine(c.line, today);
        // A wrong has_value() ends the whole test, not just this row.
        ASSERT_EQ(item.has_value(), c.entry);
        if (!item)
            continue;
        EXPECT_EQ(item->Filename, c.name);
        EXPECT_EQ(item->Directory, c.folder);
        EXPECT_EQ(item->Normal, !c.folder);
        EXPECT_EQ(item->FileSize, c.size);
        EXPECT_EQ(item->LastWriteTime.toMSecsSinceEpoch(), c.modifiedUtc.toMSecsSinceEpoch());
        // Remote entries carry one time, copied to all three time fields.
        EXPECT_EQ(item->CreationTime, item->LastWriteTime);
        EXPECT_EQ(item->LastAccessTime, item->LastWriteTime);
    }
}

TEST(RemoteListing, AWholeListingKeepsTheServersOrder) {
    // The "total" line gives no entry, and "b" stays ahead of "a", so the result is not sorted.
    const auto items = remotelisting::parseList("total 2\r\n-rw-r--r-- 1 o g 1 Jan 01  2024 b\r\n"
                                                "-rw-r--r-- 1 o g 2 Jan 01  2024 a\r\n",
                                                QDate(2026, 1, 1));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].Filename, u"b");
    EXPECT_EQ(items[1].Filename, u"a");
}

} // namespace
