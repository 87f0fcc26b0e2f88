// The default lookup definitions file: eleven fixed records, byte for byte, after whatever is there.
#include "TestSupport.h"

#include "core/CreaMascaraConsultas.h"
#include "core/LookupService.h"

#include <QDir>
#include <QFile>

namespace {

// Each test works on consultas.klb in the fixture's directory, and SetUp points the lookup
// service's definitions path at that file.
class CreaMascaraConsultasTest : public PromptTest {
protected:
    void SetUp() override {
        PromptTest::SetUp();
        LookupService::seam().setFactory(nullptr);
        LookupService::instance().setRutaMascaraConsultas(file());
    }
    QString file() const { return path(QStringLiteral("consultas.klb")); }
    // Returns empty bytes when the file cannot be opened, so the size assertions fail instead of
    // indexing a missing file.
    QByteArray bytes() const {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Right-pads text with blanks to width bytes; text must not be longer than width.
    static QByteArray padded(const char* text, int width) {
        QByteArray b(text);
        return b + QByteArray(width - b.size(), ' ');
    }
};

TEST_F(CreaMascaraConsultasTest, ANewFileHoldsTheElevenDefaultRecords) {
    CreaMascaraConsultas();
    const QByteArray b = bytes();
    // 13222 bytes is 11 records of 1202: a 100-byte name, a 100-byte view, a 500-byte field list
    // and 500 blank bytes, followed by "\r\n".
    ASSERT_EQ(b.size(), 13222);
    for (int r = 0; r < 11; ++r) {
        EXPECT_EQ(b[r * 1202 + 1200], '\r') << "record " << r + 1;
        EXPECT_EQ(b[r * 1202 + 1201], '\n') << "record " << r + 1;
    }
    EXPECT_EQ(b.mid(0, 100), padded("ARTICULOS", 100));
    EXPECT_EQ(b.mid(100, 100), padded("V_MA_ARTICULOS", 100));
    EXPECT_EQ(b.mid(200, 500), padded("|DESCRIPCION|IDARTICULO|", 500));
    EXPECT_EQ(b.mid(700, 500), QByteArray(500, ' '));
    // The tasks' table keeps its blanks inside the padding; its field list loses the one after it.
    const int tasks = 8 * 1202;
    // The ninth record starts at 8 * 1202 = 9616.
    EXPECT_EQ(b.mid(tasks, 100), padded("TAREAS", 100));
    EXPECT_EQ(b.mid(tasks + 100, 100), padded("V_TA_Tareas", 100));
    EXPECT_EQ(b.mid(tasks + 200, 500), padded("|Descripcion|IdTarea|", 500));
    // The eleventh and last record starts at 10 * 1202 = 12020.
    EXPECT_EQ(b.mid(10 * 1202, 100), padded("DEPOSITO", 100));
    EXPECT_EQ(b.mid(10 * 1202 + 200, 500), padded("|Descripcion|IdDeposito|", 500));
}

// Given one whole 1202-byte record, with or without 300 stray bytes after it, the eleven records
// start at byte 1202 and the stray bytes are gone, giving 12 * 1202 = 14424 bytes.
TEST_F(CreaMascaraConsultasTest, WritesAfterTheLastWholeRecord) {
    const QByteArray own = padded("MIO", 1200) + "\r\n";
    for (const QByteArray& before : {own, own + QByteArray(300, 'x')}) {
        SCOPED_TRACE(before.size());
        writeFile(file(), before);
        CreaMascaraConsultas();
        const QByteArray b = bytes();
        ASSERT_EQ(b.size(), 12 * 1202);
        EXPECT_EQ(b.left(1202), own);
        EXPECT_EQ(b.mid(1202, 100), padded("ARTICULOS", 100));
    }
}

TEST_F(CreaMascaraConsultasTest, AFileThatCannotBeWrittenRaises) {
    // A directory made at the file's path makes opening it for writing fail.
    ASSERT_TRUE(QDir().mkpath(file()));
    const RuntimeError e = raised([] { CreaMascaraConsultas(); });
    // The failure is raised as error 75, and its description includes the file's path.
    EXPECT_EQ(e.number(), 75);
    EXPECT_TRUE(e.description().contains(file()));
}

} // namespace
