// The lookups' files: the definition file "consultas.klb" and the column widths "CONSULTASLEN.KLB".
#include "TestSupport.h"

#include "core/LookupDefinitionFile.h"
#include "suitecontrols/lookup/ColumnWidthsFile.h"

#include <QDir>
#include <QFile>

// Adds nothing to PromptTest; the tests use its path, writeFile, readAll, folder and raised
// helpers.
class LookupFiles : public PromptTest {};

// The asserted offsets give the record layout: title at 0, table at 100, columns at 200 (500
// wide), condition at 700 (500 wide), then CRLF at 1200, so RecordLength is 1202.
TEST_F(LookupFiles, DefinitionRecordsAreFixedWidthOneBytePerCharacter) {
    const QByteArray r = LookupDefinitionFile::encode(
        {QStringLiteral("Señas"), QStringLiteral("V_TA_Tareas  "), QString(600, u'c'), QString()});
    ASSERT_EQ(r.size(), LookupDefinitionFile::RecordLength);
    // "ñ" takes a single byte (0xF1), so the title still fills exactly its width.
    EXPECT_EQ(r.mid(0, 6), QByteArray("Se\xF1"
                                      "as "));
    EXPECT_EQ(r.mid(100, 14), QByteArray("V_TA_Tareas   "));
    EXPECT_EQ(r.mid(200, 500), QByteArray(500, 'c')); // a longer text is cut at its width
    // An empty field comes out as all blanks, never as a shorter record.
    EXPECT_EQ(r.mid(700, 500), QByteArray(500, ' '));
    EXPECT_EQ(r.mid(1200), QByteArray("\r\n"));

    // Found by the table, trimmed and whatever its case; NUL characters are read as "ÿ".
    QByteArray nul = LookupDefinitionFile::encode(
        {QStringLiteral("X"), QStringLiteral("MA_X"), QStringLiteral("|A|B|"), QStringLiteral("A = 1")});
    // Offset 104 is 100 plus the length of "MA_X": the NUL replaces the first padding blank of the
    // table field.
    nul[104] = '\0';
    // The trailing 300 blanks are shorter than one record, and the count of 2 below shows they
    // yield no record.
    writeFile(path(QStringLiteral("consultas.klb")), r + nul + QByteArray(300, ' '));
    const auto records = LookupDefinitionFile::read(path(QStringLiteral("consultas.klb")));
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), 2u);
    // The title comes back padded to its field width, hence the trimmed().
    EXPECT_EQ(LookupDefinitionFile::find(*records, QStringLiteral(" v_ta_tareas "))->titulo.trimmed(),
              QStringLiteral("Señas"));
    // Trimming removes only blanks, so the "ÿ" read from the NUL stays part of the table name and
    // plain "MA_X" no longer matches.
    EXPECT_FALSE(LookupDefinitionFile::find(*records, QStringLiteral("MA_X")).has_value());
    EXPECT_TRUE(LookupDefinitionFile::find(*records, QStringLiteral("MA_X\u00FF")).has_value());
    // A missing file gives no value at all, unlike an empty file.
    EXPECT_FALSE(LookupDefinitionFile::read(path(QStringLiteral("falta.klb"))).has_value());
}

// Records are kept in file order, duplicates included, and matched to the table whatever its case.
TEST_F(LookupFiles, WidthsAreReadPerTableAndAShortRecordSetsOnlyTheLeadingColumns) {
    writeFile(path(QStringLiteral("consultaslen.klb")), "\"V_MA_CLIENTES\",\"1440|2880|1200|\"\r\n"
                                                        "\"OTRA\",\"100|\"\r\n"
                                                        "\"v_ma_clientes\",\"999|\"\r\n"
                                                        "\"V_MA_CLIENTES\",\"5|6|7|\"\r\n");
    // The file is found whatever the case of its name.
    ASSERT_EQ(ColumnWidthsFile::path(), path(QStringLiteral("consultaslen.klb")));
    const auto records = ColumnWidthsFile::read(ColumnWidthsFile::path());
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), 4u);
    // Each pair is a column index and its width. The one-width record adds only column 0, and the
    // last V_MA_CLIENTES record adds nothing to the expected list.
    const std::vector<std::pair<int, double>> expected = {{0, 1440}, {1, 2880}, {2, 1200}, {0, 999}};
    EXPECT_EQ(ColumnWidthsFile::widthsFor(*records, QStringLiteral("V_MA_CLIENTES"), 3), expected);
    EXPECT_EQ(ColumnWidthsFile::widthsFor(*records, QStringLiteral("OTRA"), 1),
              (std::vector<std::pair<int, double>>{{0, 100}}));
    // An unknown table gives an empty list, not a failure.
    EXPECT_TRUE(ColumnWidthsFile::widthsFor(*records, QStringLiteral("NINGUNA"), 3).empty());
    EXPECT_FALSE(ColumnWidthsFile::read(path(QStringLiteral("falta.klb"))).has_value());
}

// Each save drops earlier records of the same table, compared without case, and appends the new
// one last in the casing given. Every width is followed by "|".
TEST_F(LookupFiles, SavingRewritesTheWholeFileWithTheTableLast) {
    ColumnWidthsFile::save(folder(), QStringLiteral("V_MA_CLIENTES"), {1440, 2880});
    ColumnWidthsFile::save(folder(), QStringLiteral("Peñas"), {100});
    ColumnWidthsFile::save(folder(), QStringLiteral("v_ma_clientes"), {1500, 3000, 1200});
    EXPECT_EQ(readAll(path(QStringLiteral("CONSULTASLEN.KLB"))),
              QStringLiteral("\"Peñas\",\"100|\"\r\n\"v_ma_clientes\",\"1500|3000|1200|\"\r\n"));
    // The rewrite goes through CONSULTASLEN.AUX, which is gone once the save succeeds.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("CONSULTASLEN.AUX"))));

    // A save that cannot write its rewrite file keeps the old file whole.
    QDir().mkpath(path(QStringLiteral("CONSULTASLEN.AUX")));
    // The failure surfaces as a RuntimeError whose description names the file that could not be
    // written.
    const RuntimeError e = raised([&] { ColumnWidthsFile::save(folder(), QStringLiteral("OTRA"), {1}); });
    EXPECT_TRUE(e.description().contains(QStringLiteral("CONSULTASLEN.AUX")));
    EXPECT_EQ(readAll(path(QStringLiteral("CONSULTASLEN.KLB"))),
              QStringLiteral("\"Peñas\",\"100|\"\r\n\"v_ma_clientes\",\"1500|3000|1200|\"\r\n"));
}
