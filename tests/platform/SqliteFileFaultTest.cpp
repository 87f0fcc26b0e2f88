// A local database file's own faults as the layer reports them: a damaged, read-only or full file says what
// is wrong with it, and none of them reads as the server's dropped link, which the program would answer by
// reconnecting.
#include "SqliteFixture.h"
#include "TestSupport.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"
#include "platform/recordset/sqlite/SqliteBackend.h"
#include "platform/util/RuntimeError.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

/// The numbers the reconnection logic answers by opening the connection again.
bool readsAsLostLink(const AdoError& e) {
    return e.nativeError == adoerr::NativeLinkFailure || e.number == adoerr::Unspecified ||
           e.number == adoerr::ObjectClosed || e.number == adoerr::InvalidConnection;
}

/// A file whose one table spans many pages.
QString fileWithRows(const QString& folder, const QString& name) {
    return SqliteFixture::create(
        folder, name,
        QStringLiteral("CREATE TABLE Filas (id INT PRIMARY KEY, texto VARCHAR(200));\n"
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                       "INSERT INTO Filas SELECT i, printf('%0150d', i) FROM n;"));
}

/// Overwrites the file's pages after the first few, as a bad disk or a copy cut short would.
void damage(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_GT(f.size(), 40 * 4096);
    ASSERT_TRUE(f.seek(3 * 4096));
    f.write(QByteArray(30 * 4096, '\xA5'));
}

struct Fault {
    const char* what;
    int32_t number;
    int32_t native;
    const char* says;
};

void expectFault(const RuntimeError& error, const Connection& cn, const Fault& f, const QString& file) {
    SCOPED_TRACE(f.what);
    EXPECT_EQ(error.number(), f.number) << error.description().toStdString();
    ASSERT_EQ(cn.errors().count(), 1);
    const AdoError& e = cn.errors().item(0);
    EXPECT_EQ(e.nativeError, f.native);
    EXPECT_FALSE(readsAsLostLink(e));
    EXPECT_TRUE(e.description.contains(QString::fromUtf8(f.says))) << e.description.toStdString();
    EXPECT_TRUE(e.description.contains(file)) << e.description.toStdString();
}

TEST(SqliteFileFaults, EachSaysWhatItIsAndNoneIsALostLink) {
    QTemporaryDir dir;
    const Fault damaged{"damaged", adoerr::FileDamaged, adoerr::NativeDamaged, "is damaged"};
    const Fault readOnly{"read-only", adoerr::FileReadOnly, adoerr::NativeReadOnlyDb, "cannot be written"};
    const Fault full{"full", adoerr::DiskFull, adoerr::NativeNoSpace, "no room left"};

    // Damaged after the first pages: the file opens, reading the table finds the damage.
    {
        const QString path = fileWithRows(dir.path(), QStringLiteral("DANADO"));
        damage(path);
        Connection cn;
        cn.open(SqliteFixture::connectionText(dir.path(), QStringLiteral("DANADO")));
        const RuntimeError e = raised([&] { cn.execute(QStringLiteral("SELECT * FROM Filas")); });
        expectFault(e, cn, damaged, path);
        EXPECT_EQ(cn.state(), ado::StateOpen);
    }
    // Not a database at all: opening says so.
    {
        const QString path = dir.filePath(QStringLiteral("BASURA.sqlite"));
        writeFile(path, QByteArray(8192, 'x'));
        Connection cn;
        const RuntimeError e =
            raised([&] { cn.open(SqliteFixture::connectionText(dir.path(), QStringLiteral("BASURA"))); });
        expectFault(e, cn, damaged, path);
        EXPECT_EQ(cn.state(), ado::StateClosed);
    }
    // Read-only and full, on a sound file.
    {
        const QString path = fileWithRows(dir.path(), QStringLiteral("SANO"));
        Connection cn;
        cn.open(SqliteFixture::connectionText(dir.path(), QStringLiteral("SANO")));
        cn.execute(QStringLiteral("PRAGMA query_only = 1"));
        RuntimeError e = raised([&] { cn.execute(QStringLiteral("INSERT INTO Filas VALUES (0, 'x')")); });
        expectFault(e, cn, readOnly, path);

        cn.execute(QStringLiteral("PRAGMA query_only = 0"));
        const long long pages = cn.execute(QStringLiteral("PRAGMA page_count")).fields()[0].value().toInt64();
        cn.execute(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
        e = raised([&] { cn.execute(QStringLiteral("INSERT INTO Filas SELECT id + 5000, texto FROM Filas")); });
        expectFault(e, cn, full, path);
    }
}

TEST(SqliteFileFaults, NoResultCodeTakesTheServersLostLinkNumber) {
    // Every primary code with every extended variant: SQLite's 11 (damaged) must not come out as the server's 11.
    const int fileFaults[] = {SQLITE_CORRUPT, SQLITE_NOTADB, SQLITE_IOERR, SQLITE_READONLY,
                              SQLITE_FULL,    SQLITE_PERM,   SQLITE_AUTH};
    for (int primary = 1; primary <= SQLITE_NOTICE; ++primary) {
        for (int variant = 0; variant < 64; ++variant) {
            const int code = primary | (variant << 8);
            const AdoError e =
                SqliteBackend::mapError(code, QStringLiteral("message"), QStringLiteral("/x/ERP.sqlite"));
            EXPECT_NE(e.nativeError, adoerr::NativeLinkFailure) << "code " << code;
            if (std::find(std::begin(fileFaults), std::end(fileFaults), primary) != std::end(fileFaults)) {
                EXPECT_FALSE(readsAsLostLink(e)) << "code " << code;
                EXPECT_TRUE(e.description.contains(QStringLiteral("/x/ERP.sqlite"))) << "code " << code;
            }
        }
    }
    // A failed read and a failed write say which.
    EXPECT_EQ(SqliteBackend::mapError(SQLITE_IOERR_READ, QStringLiteral("disk I/O error")).number,
              adoerr::FileReadFault);
    EXPECT_EQ(SqliteBackend::mapError(SQLITE_IOERR_FSYNC, QStringLiteral("disk I/O error")).number,
              adoerr::FileWriteFault);
}

} // namespace
