/*
 * Exercises the file helpers: whether a path names a readable file (with and without surrounding
 * quotes), copying a file over an older one or onto itself, failed copies that must leave the
 * destination as it was, reading yes/no words into a boolean, and the date and time patterns. Each
 * test works in the PromptTest fixture's folder, building paths with path() and contents with
 * writeFile().
 */
#include "core/FileUtilities.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {
using FileUtilitiesTest = PromptTest;

// Byte i is (i * 7 + i / 251) & 0xFF, so the sequence shifts every 251 bytes and never repeats
// with a period of 256; for example i = 251 gives (1757 + 1) & 0xFF = 222.
QByteArray pattern(qsizetype n) {
    QByteArray b(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        b[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return b;
}
// Returns the "<missing>" marker when the file cannot be opened, so that a comparison with
// pattern(0) cannot pass on an empty result.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
} // namespace

TEST_F(FileUtilitiesTest, ExisteArchivoAcceptsQuotesAndPuedeAbrirArchivoDoesNot) {
    const QString file = path(QStringLiteral("a b.txt"));
    writeFile(file, "x");
    // The same path wrapped in double quotes: ExisteArchivo must strip them, while
    // PuedeAbrirArchivo takes the text literally.
    const QString quoted = u'"' + file + u'"';
    EXPECT_TRUE(ExisteArchivo(file));
    EXPECT_TRUE(ExisteArchivo(quoted));
    EXPECT_TRUE(PuedeAbrirArchivo(file));
    EXPECT_FALSE(PuedeAbrirArchivo(quoted));
    EXPECT_FALSE(ExisteArchivo(path(QStringLiteral("falta.txt"))));
    // A folder counts as neither an existing nor an openable file.
    EXPECT_FALSE(ExisteArchivo(folder()));
    EXPECT_FALSE(PuedeAbrirArchivo(folder()));
    EXPECT_FALSE(ExisteArchivo(QString()));
    // Root reads files whatever their permissions, so the unreadable-file checks only run for
    // other users.
    if (geteuid() != 0) {
        // Leaves only the owner's write bit; ExisteArchivo is then expected to report false as
        // well, so it checks readability and not just presence.
        QFile::setPermissions(file, QFileDevice::WriteOwner);
        EXPECT_FALSE(ExisteArchivo(file));
        EXPECT_FALSE(PuedeAbrirArchivo(file));
    }
}

// Sizes cover empty, one byte, exact multiples of 16384 and sizes between and past them.
TEST_F(FileUtilitiesTest, CopiaArchivoCopiesEverySize) {
    for (qsizetype size :
         {qsizetype(0), qsizetype(1), qsizetype(16384), qsizetype(32768), qsizetype(40000), qsizetype(200001)}) {
        const QString src = path(QStringLiteral("src.bin"));
        const QString dst = path(QStringLiteral("dst.bin"));
        writeFile(src, pattern(size));
        // The destination is longer than every source, so a copy that does not truncate would
        // leave trailing 'z' bytes.
        writeFile(dst, QByteArray(300000, 'z')); // an older, longer destination
        EXPECT_TRUE(CopiaArchivo(src, dst)) << size;
        EXPECT_EQ(bytesOf(dst), pattern(size)) << size;
    }
    // After the loop src.bin holds pattern(200001); this copies to a file that does not exist yet,
    // and afterwards src.bin, dst.bin and nuevo.bin are the only three files.
    EXPECT_TRUE(CopiaArchivo(path(QStringLiteral("src.bin")), path(QStringLiteral("nuevo.bin"))));
    EXPECT_EQ(bytesOf(path(QStringLiteral("nuevo.bin"))), pattern(200001));
    // No stray temporary files are left behind.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files).size(), 3);
}

TEST_F(FileUtilitiesTest, CopiaArchivoFailsWithoutTouchingTheDestination) {
    const QString dst = path(QStringLiteral("dst.txt"));
    writeFile(dst, "contenido anterior");
    EXPECT_FALSE(CopiaArchivo(path(QStringLiteral("falta.txt")), dst));
    EXPECT_EQ(bytesOf(dst), QByteArray("contenido anterior"));
    // A source that exists but cannot be read to the end: a folder.
    QDir().mkpath(path(QStringLiteral("carpeta")));
    // A folder exists but its contents cannot be read as a file.
    EXPECT_FALSE(CopiaArchivo(path(QStringLiteral("carpeta")), dst));
    EXPECT_EQ(bytesOf(dst), QByteArray("contenido anterior"));
    // A destination in a missing folder, or that is a folder.
    writeFile(path(QStringLiteral("src.txt")), "nuevo");
    EXPECT_FALSE(CopiaArchivo(path(QStringLiteral("src.txt")), path(QStringLiteral("no/existe/dst.txt"))));
    // Copying onto an existing folder must fail without replacing it, as the next line checks.
    EXPECT_FALSE(CopiaArchivo(path(QStringLiteral("src.txt")), path(QStringLiteral("carpeta"))));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("carpeta"))).isDir());
}

// Copying a file onto itself, through a "/./" path, or from a symbolic link to it must succeed and
// keep the content; a copy that emptied the destination before reading would destroy it.
TEST_F(FileUtilitiesTest, CopiaArchivoOntoItselfKeepsTheFile) {
    const QString file = path(QStringLiteral("foto.jpg"));
    writeFile(file, pattern(50000));
    EXPECT_TRUE(CopiaArchivo(file, file));
    EXPECT_TRUE(CopiaArchivo(file, folder() + QStringLiteral("/./foto.jpg")));
    QFile::link(file, path(QStringLiteral("enlace.jpg")));
    EXPECT_TRUE(CopiaArchivo(path(QStringLiteral("enlace.jpg")), file));
    EXPECT_EQ(bytesOf(file), pattern(50000));
}

// Empty text is false whatever the default; s, si, 1, -1, verdadero and true in any case are true;
// n, no, falso, false and 0 are false; any other word yields the default.
TEST(ValorBooleano, ReadsTheWordsOfEachDefault) {
    struct Case {
        const char* value;
        bool def;
        bool result;
    } cases[] = {
        {"", true, false},      {"", false, false},     {"sI", false, true},        {"S", false, true},
        {"1", false, true},     {"-1", false, true},    {"verdadero", false, true}, {"TRUE", false, true},
        {"otro", false, false}, {"otro", true, true},   {"No", true, false},        {"n", true, false},
        {"falso", true, false}, {"False", true, false}, {"0", true, false},         {"SI", true, true},
        {" SI", false, false}, // blanks are not trimmed
    };
    for (const Case& c : cases) {
        QString v = QString::fromUtf8(c.value);
        EXPECT_EQ(ValorBooleano(v, c.def), c.result) << c.value << " " << c.def;
        // ValorBooleano takes the text by reference: an empty value is expected to come back as
        // "0", any other value unchanged.
        EXPECT_EQ(v, c.value[0] ? QString::fromUtf8(c.value) : QStringLiteral("0")) << c.value;
    }
}

TEST(FormatoFecha, PatternsAndTheirUse) {
    // The default date and time pattern is the date pattern, a space and the time pattern, as the
    // next line checks.
    EXPECT_EQ(FormatoFechaHora(), QStringLiteral("dd/mm/yy hh:mm"));
    EXPECT_EQ(FormatoFecha() + u' ' + FormatoHora(), FormatoFechaHora());
    // 7 March 2024 at 09:45:03, with every field below ten so that padding shows.
    const QDateTime when(QDate(2024, 3, 7), QTime(9, 45, 3));
    struct Case {
        QString pattern;
        const char* result;
    } cases[] = {
        {FormatoFechaHora(), "07/03/24 09:45"},
        {FormatoFecha(), "07/03/24"},
        {FormatoHora(), "09:45"},
        {QStringLiteral("yyyymmdd hh:nn:ss"), "20240307 09:45:03"},
        {QStringLiteral("hh:mm dd/mm/yyyy"), "09:45 07/03/2024"},
        {QStringLiteral("d/m/yy h"), "7/3/24 9"},
    };
    // In these patterns "mm" right after "hh" is minutes and elsewhere the month, "nn" is minutes,
    // and single letters drop the leading zero.
    for (const Case& c : cases)
        EXPECT_EQ(vbDateFormat(when, c.pattern), QString::fromUtf8(c.result)) << c.pattern.toStdString();
}
