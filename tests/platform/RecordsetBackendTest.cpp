// One set of test bodies for the database layer, run against a SQLite file and against the test MariaDB
// through "MySQL ODBC 3.51 Driver".
#include "BackendParam.h"
#include "LoopbackPorts.h"
#include "MariaDbFixture.h"
#include "MySqlProxy.h"
#include "SqliteFixture.h"
#include "TestDeadline.h"
#include "TestSupport.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"
#include "platform/recordset/RowStream.h"
#include "platform/recordset/TransactionScope.h"
#include "platform/util/RuntimeError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

class BackendTest : public ::testing::TestWithParam<Db> {
protected:
    // For SQLite a fresh database file is made inside m_dir; for MariaDB the shared server is
    // used. In both cases the table name is "t_" plus the process id, so parallel processes never
    // share a table.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // Tests of one executable run in parallel processes against the one server: names are per process.
        m_table = QStringLiteral("t_%1").arg(getpid());
        if (GetParam() == Db::Sqlite) {
            SqliteFixture::create(m_dir.path(), QStringLiteral("TEST"), QString());
            m_text = SqliteFixture::connectionText(m_dir.path(), QStringLiteral("TEST"));
        } else {
            REQUIRE_MARIADB(m_server);
            m_text = m_server.connectionText();
        }
        // m_cn must be open before the DROP and CREATE below, because exec goes through it.
        m_cn.open(m_text);
        // Dropping first clears a table that an earlier run with the same process id may have
        // left, which would otherwise make the CREATE fail.
        exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(m_table));
        // ddl rewrites the placeholders per engine. id is the only NOT NULL column, so every other
        // column can hold Null in the tests.
        exec(ddl(QStringLiteral("CREATE TABLE %1 (id INT NOT NULL PRIMARY KEY, nombre {TEXT}(40) NULL, importe {MONEY} "
                                "NULL, fecha DATETIME NULL, cantidad FLOAT NULL)")
                     .arg(m_table)));
    }

    // The table is dropped only while the connection is open. Some tests close m_cn and reopen it
    // before they end. Any error from the DROP is swallowed, so cleanup never turns a test's own
    // result into a thrown failure from TearDown.
    void TearDown() override {
        if (m_cn.state() == ado::StateOpen) {
            try {
                m_cn.execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(m_table));
            } catch (...) {
            }
        }
    }

    // {MONEY} becomes MONEY on SQLite and DECIMAL(19,4) on MariaDB, and "{TEXT}(40)" becomes
    // VARCHAR(40) on both. For example, "nombre {TEXT}(40) NULL, importe {MONEY}" turns into
    // "nombre VARCHAR(40) NULL, importe DECIMAL(19,4)" on MariaDB. Only the exact text
    // "{TEXT}(40)" is replaced; any other width stays as written.
    QString ddl(QString s) const {
        bool sqlite = GetParam() == Db::Sqlite;
        s.replace(QStringLiteral("{MONEY}"), sqlite ? QStringLiteral("MONEY") : QStringLiteral("DECIMAL(19,4)"));
        s.replace(QStringLiteral("{TEXT}(40)"), QStringLiteral("VARCHAR(40)"));
        return s;
    }

    // When affected is not null, it receives the number of rows the statement touched; the batch
    // test reads it.
    void exec(const QString& sql, long* affected = nullptr) { m_cn.execute(sql, affected); }

    // A read-only lock opens a forward-only cursor, and any other lock opens a dynamic one. The
    // Recordset is returned by value, so each call gives the caller its own cursor.
    Recordset open(const QString& sql, int lock = ado::LockReadOnly) {
        Recordset rs;
        rs.open(sql, m_cn, lock == ado::LockReadOnly ? ado::OpenForwardOnly : ado::OpenDynamic, lock);
        return rs;
    }

    // Ids run from 1 to n, with nombre set to "fila <id>". For example, n = 3 writes ids 1, 2, 3
    // named "fila 1" to "fila 3". With n of 0 or less the loop body never runs and nothing is
    // inserted.
    void insertRows(int n) {
        for (int i = 1; i <= n; ++i)
            exec(QStringLiteral("INSERT INTO %1 (id, nombre) VALUES (%2, 'fila %2')").arg(m_table).arg(i));
    }

    // Members are destroyed in reverse order of declaration. So m_cn, declared last, closes before
    // m_dir removes the directory that holds the SQLite file.
    QTemporaryDir m_dir;
    MariaDbServer m_server;
    // m_text is kept so that tests can reopen with it or compare it with connectionString().
    QString m_text;
    QString m_table;
    Connection m_cn;
};

TEST_P(BackendTest, ValuesOfEveryKindComeBackAsWritten) {
    // A leading U+FEFF is part of the value, not a byte order mark.
    const QString tricky = QStringLiteral("\uFEFFO'Brien \\ \"comillas\" ñandú €");
    // A leap day with non-zero seconds makes both the date part and the time part of the round
    // trip count.
    const QDateTime when(QDate(2024, 2, 29), QTime(13, 45, 30));
    // Each inner list is one row, bound to the ? marks in order, so one call writes three rows.
    // Row 2 stores empty text and row 3 stores Null in nombre, so the reads below can tell the two
    // apart.
    m_cn.executeBound(
        QStringLiteral("INSERT INTO %1 (id, nombre, importe, fecha, cantidad) VALUES (?, ?, ?, ?, ?)").arg(m_table),
        {{Variant(1), Variant(tricky), Variant(Currency::fromScaled(12345678)), Variant(when), Variant(2.5)},
         {Variant(2), Variant(QString()), Variant(Currency::fromScaled(-5)), Variant::null(), Variant::null()},
         {Variant(3), Variant::null(), Variant::null(), Variant::null(), Variant(0.0)}});

    Recordset rs = open(QStringLiteral("SELECT id, nombre, importe, fecha, cantidad FROM %1 ORDER BY id").arg(m_table));
    ASSERT_EQ(rs.recordCount(), 3);
    EXPECT_EQ(rs["id"].type(), ado::adInteger);
    // The type reported for nombre differs between the engines. The lookup by "NOMBRE" shows that
    // field names are matched without regard to case.
    EXPECT_EQ(rs["NOMBRE"].type(), GetParam() == Db::Sqlite ? ado::adVarChar : ado::adVarWChar);
    // The defined size comes from the VARCHAR(40) that ddl produces on both engines.
    EXPECT_EQ(rs["nombre"].definedSize(), 40);
    EXPECT_EQ(rs["fecha"].type(), ado::adDBTimeStamp);

    EXPECT_EQ(rs["id"].value(), Variant(1));
    EXPECT_EQ(rs["nombre"].value(), Variant(tricky));
    EXPECT_EQ(rs["importe"].value(), Variant(Currency::fromScaled(12345678))); // 1234.5678
    EXPECT_EQ(rs["fecha"].value(), Variant(when));
    EXPECT_EQ(rs["cantidad"].value(), Variant(2.5));
    rs.moveNext();
    EXPECT_EQ(rs["nombre"].value(), Variant(QString())) << "empty text stays empty, not Null";
    EXPECT_FALSE(rs["nombre"].value().isNull());
    EXPECT_EQ(rs["importe"].value(), Variant(Currency::fromScaled(-5)));
    EXPECT_TRUE(rs["fecha"].value().isNull());
    rs.moveNext();
    EXPECT_TRUE(rs["nombre"].value().isNull()) << "Null stays Null, not empty text";
    EXPECT_EQ(rs["cantidad"].value(), Variant(0.0));

    // The same text written as a literal, escaped for the server it goes to.
    QString literal = tricky;
    // Doubling single quotes is how both engines escape a quote inside a literal. For example,
    // O'Brien becomes O''Brien.
    literal.replace(u'\'', QStringLiteral("''"));
    // MariaDB also treats a backslash as an escape in literals by default, so only there is "\"
    // written as "\\". SQLite takes the backslash as it is.
    if (GetParam() == Db::MariaDb)
        literal.replace(u'\\', QStringLiteral("\\\\"));
    // The two-argument arg fills %1 and %2 in one pass. That way the table name is never scanned
    // again for markers.
    exec(QStringLiteral("INSERT INTO %1 (id, nombre) VALUES (4, '%2')").arg(m_table, literal));
    Recordset back = open(QStringLiteral("SELECT nombre FROM %1 WHERE id = 4").arg(m_table));
    EXPECT_EQ(back["nombre"].value(), Variant(tricky));

    // A long value arrives whole, however the driver cuts it into pieces.
    exec(QStringLiteral("CREATE TABLE %1_long (texto TEXT, datos %2)")
             .arg(m_table, GetParam() == Db::Sqlite ? QStringLiteral("BLOB") : QStringLiteral("LONGBLOB")));
    // "ñandú €" is 7 characters but 11 UTF-8 bytes (ñ and ú take 2 each, € takes 3). Repeated 3000
    // times, that gives 21000 characters and 33000 bytes.
    const QString longText = QStringLiteral("ñandú €").repeated(3000);
    QByteArray bytes(20000, '\0');
    // i * 7 wraps at 256 when cast to char. For example, i = 37 gives 259, stored as 3. Because 7
    // shares no factor with 256, a zero byte appears at every multiple of 256, starting at index
    // 0. The data therefore holds embedded NULs that must not end it.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    m_cn.executeBound(QStringLiteral("INSERT INTO %1_long VALUES (?, ?)").arg(m_table),
                      {{Variant(longText), Variant(bytes)}});
    Recordset big = open(QStringLiteral("SELECT texto, datos FROM %1_long").arg(m_table));
    EXPECT_EQ(big["texto"].value(), Variant(longText));
    EXPECT_EQ(big["datos"].value(), Variant(bytes));
    exec(QStringLiteral("DROP TABLE %1_long").arg(m_table));
}

TEST_P(BackendTest, RecordCountAndPositionAreExactAndTheCursorMovesBothWays) {
    insertRows(5);
    Recordset rs = open(QStringLiteral("SELECT id, nombre FROM %1 ORDER BY id").arg(m_table));
    // The count is exact even though a read-only open asks for a forward-only cursor.
    EXPECT_EQ(rs.recordCount(), 5);
    EXPECT_FALSE(rs.bof());
    long expected = 1;
    // Each pass checks that the 1-based position and the id agree, with ids 1 to 5 in ORDER BY id.
    for (; !rs.eof(); rs.moveNext(), ++expected) {
        EXPECT_EQ(rs.absolutePosition(), expected);
        EXPECT_EQ(rs["id"].value().toInt32(), expected);
    }
    // Six means five rows were visited before EOF stopped the loop.
    EXPECT_EQ(expected, 6);
    // At EOF, absolutePosition gives -3, the ADO value for a position at end of file.
    EXPECT_EQ(rs.absolutePosition(), -3);
    // Both moving past EOF and reading a field at EOF are expected to raise NoCurrentRecord.
    EXPECT_EQ(raised([&] { rs.moveNext(); }).number(), adoerr::NoCurrentRecord);
    EXPECT_EQ(raised([&] { rs["id"].value(); }).number(), adoerr::NoCurrentRecord);
    // From EOF, movePrevious lands on the last row, id 5.
    rs.movePrevious();
    EXPECT_EQ(rs["id"].value().toInt32(), 5);
    rs.moveFirst();
    EXPECT_EQ(rs.absolutePosition(), 1);
    // Moving before the first row raises no error; it only sets BOF.
    rs.movePrevious();
    EXPECT_TRUE(rs.bof());
    rs.moveLast();
    EXPECT_EQ(rs.absolutePosition(), 5);
    // Positions are 1-based, so 3 selects id 3. fields()[0] is id because of the SELECT order.
    rs.setAbsolutePosition(3);
    EXPECT_EQ(rs.fields()[0].value().toInt32(), 3);

    rs.moveFirst();
    // getRows reads from the current row to the end and is indexed [field][row]. rows[1][4] is
    // therefore nombre of the fifth row. Afterwards the cursor stands at EOF.
    auto rows = rs.getRows();
    ASSERT_EQ(rows.size(), 2u); // [field][row]
    ASSERT_EQ(rows[0].size(), 5u);
    EXPECT_EQ(rows[1][4], Variant(QStringLiteral("fila 5")));
    EXPECT_TRUE(rs.eof());
    EXPECT_EQ(raised([&] { rs.field(QStringLiteral("nope")); }).number(), adoerr::ItemNotFound);

    // A query with no rows still yields an open recordset with both BOF and EOF set and a count of
    // 0.
    Recordset empty = open(QStringLiteral("SELECT id FROM %1 WHERE id > 100").arg(m_table));
    EXPECT_EQ(empty.state(), ado::StateOpen);
    EXPECT_TRUE(empty.bof());
    EXPECT_TRUE(empty.eof());
    EXPECT_EQ(empty.recordCount(), 0);
    empty.moveFirst(); // no error on an empty recordset
    EXPECT_TRUE(empty.eof());
}

TEST_P(BackendTest, AddNewAndUpdateBatchWriteThroughBoundParameters) {
    insertRows(2);
    // The optimistic lock makes open() choose a dynamic cursor, which allows writes.
    Recordset rs = open(QStringLiteral("SELECT * FROM %1").arg(m_table), ado::LockOptimistic);
    // The loop runs for i = 10, 11, 12. Each addNew starts a new pending row. The nombre text
    // holds a quote and a statement terminator, and it must come back unchanged because the values
    // are bound rather than spliced into SQL.
    for (int i = 10; i < 13; ++i) {
        rs.addNew();
        rs["id"] = Variant(i);
        rs["nombre"] = Variant(QStringLiteral("x'); DROP TABLE %1; --").arg(m_table));
        // For i = 10, 10 × 10001 = 100010, which is the value checked below.
        rs["importe"] = Variant(Currency::fromScaled(i * 10001));
    }
    // updateBatch writes the three pending rows. The count becomes 2 + 3 = 5, and edit mode
    // returns to EditNone.
    rs.updateBatch();
    EXPECT_EQ(rs.recordCount(), 5);
    EXPECT_EQ(rs.editMode(), ado::EditNone);

    Recordset check =
        open(QStringLiteral("SELECT id, nombre, importe, fecha FROM %1 WHERE id >= 10 ORDER BY id").arg(m_table));
    ASSERT_EQ(check.recordCount(), 3);
    EXPECT_EQ(check["nombre"].value(), Variant(QStringLiteral("x'); DROP TABLE %1; --").arg(m_table)));
    EXPECT_EQ(check["importe"].value(), Variant(Currency::fromScaled(100010)));
    // fecha was never assigned, so it reads back as Null.
    EXPECT_TRUE(check["fecha"].value().isNull());

    // Changing and deleting rows of an optimistic recordset writes them at once.
    Recordset edit = open(QStringLiteral("SELECT id, nombre FROM %1 ORDER BY id").arg(m_table), ado::LockOptimistic);
    // This changes the first row, id 1, and writes it at once.
    edit["nombre"] = Variant(QStringLiteral("cambiado"));
    edit.update();
    // This moves to id 2 and deletes it. The order is 1, 2, 10, 11, 12, so the next row is id 10.
    edit.moveNext();
    edit.remove();
    edit.moveNext();
    EXPECT_EQ(edit["id"].value().toInt32(), 10);
    Recordset after = open(QStringLiteral("SELECT id, nombre FROM %1 ORDER BY id").arg(m_table));
    // Five rows less the one removed leaves 4.
    EXPECT_EQ(after.recordCount(), 4);
    EXPECT_EQ(after["nombre"].value(), Variant(QStringLiteral("cambiado")));
    after.moveNext();
    EXPECT_EQ(after["id"].value().toInt32(), 10);

    // A read-only recordset refuses changes.
    EXPECT_EQ(raised([&] { after.addNew(); }).number(), adoerr::NotUpdatable);
    EXPECT_EQ(raised([&] { after["nombre"] = Variant(QStringLiteral("no")); }).number(), adoerr::NotUpdatable);

    // A failing batch write fills the errors collection with the constraint error.
    Recordset dup = open(QStringLiteral("SELECT * FROM %1").arg(m_table), ado::LockBatchOptimistic);
    dup.addNew();
    dup["id"] = Variant(10);
    dup.update();
    RuntimeError e = raised([&] { dup.updateBatch(); });
    EXPECT_EQ(e.number(), adoerr::Integrity);
    ASSERT_GE(m_cn.errors().count(), 1);
    EXPECT_EQ(m_cn.errors().item(0).nativeError, adoerr::NativeDuplicateKey);
}

// A table without a key, as an ERP converted by hand may have: text, binary and Null values, rows that differ only
// in their binary value, and two rows alike in every value.
TEST_P(BackendTest, AChangeThroughARecordsetTouchesOnlyTheRowItCameFrom) {
    // The expectations below split here. SQLite finds a stored row by its own row id, while
    // MariaDB must find it by the values it read.
    const bool sqlite = GetParam() == Db::Sqlite;
    // The keyless table gets its own name derived from m_table and is dropped first, in case an
    // earlier run left it.
    const QString t = m_table + QStringLiteral("_nokey");
    exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(t));
    exec(QStringLiteral("CREATE TABLE %1 (grupo TEXT NULL, clave TEXT NULL, valor TEXT NULL, datos %2 NULL, marca INT "
                        "NULL)")
             .arg(t, sqlite ? QStringLiteral("BLOB") : QStringLiteral("LONGBLOB")));
    // The two binary values differ only in their last byte, and both hold a zero byte. The two
    // FOTO rows differ only in datos.
    const QByteArray one("\x01\x00\x02", 3), two("\x01\x00\x03", 3);
    const Variant none = Variant::null();
    const auto text = [](const char* s) { return Variant(QString::fromUtf8(s)); };
    // marca is 0 in every row. DOBLE appears twice with identical values in every column.
    m_cn.executeBound(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?, ?, 0)").arg(t),
                      {{text("DATOS"), text("EMPRESA"), text("Ferreteria Sur"), Variant(one)},
                       {text("DATOS"), text("CLASEPR"), text("2"), none},
                       {text("DATOS"), text("CUENTA"), none, none},
                       {text("DATOS"), text("FOTO"), text("img"), Variant(one)},
                       {text("DATOS"), text("FOTO"), text("img"), Variant(two)},
                       {text("DATOS"), text("DOBLE"), text("igual"), none},
                       {text("DATOS"), text("DOBLE"), text("igual"), none}});
    // Each row is rendered as clave=valor, with "<null>" for a Null valor and "+bin" when datos is
    // not Null. For example, the CUENTA row gives "CUENTA=<null>" and each FOTO row gives
    // "FOTO=img+bin". Both FOTO rows render alike, so which one changed is checked separately
    // further down.
    const auto values = [&](const QString& where) {
        QStringList out;
        Recordset rs =
            open(QStringLiteral("SELECT clave, valor, datos FROM %1 %2 ORDER BY clave, valor, datos").arg(t, where));
        for (; !rs.eof(); rs.moveNext())
            out << rs["clave"].value().toString() + u'=' +
                       (rs["valor"].value().isNull() ? QStringLiteral("<null>") : rs["valor"].value().toString()) +
                       (rs["datos"].value().isNull() ? QString() : QStringLiteral("+bin"));
        return out;
    };
    // This snapshot of all seven rows is the baseline for the cases.
    const QStringList before = values(QString());

    struct Case {
        const char* name;
        const char* where;       ///< picks the recordset's rows; the first is changed
        const char* value;       ///< written into valor
        const char* changedFrom; ///< the one row that must change, as values() shows it
        const char* changedTo;
    } cases[] = {
        {"text values only", "WHERE clave = 'CLASEPR'", "3", "CLASEPR=2", "CLASEPR=3"},
        {"a Null among them", "WHERE clave = 'CUENTA'", "4300", "CUENTA=<null>", "CUENTA=4300"},
        {"rows that differ in binary only", "WHERE clave = 'FOTO' ORDER BY datos", "otra", "FOTO=img+bin",
         "FOTO=otra+bin"},
    };
    // Each case replaces exactly one rendered entry. Comparing the sorted lists then proves that
    // one row, and only one, changed.
    QStringList expected = before;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SELECT * opens every column, and the case's WHERE clause puts the row to change first.
        Recordset rs = open(QStringLiteral("SELECT * FROM %1 %2").arg(t, QLatin1String(c.where)), ado::LockOptimistic);
        // Five fields means the recordset shows only the table's columns, with no extra column
        // added to find the row.
        EXPECT_EQ(rs.fields().count(), 5) << "what finds the row is no field of the recordset";
        rs["valor"] = text(c.value);
        rs.update();
        // indexOf takes the first equal entry. For FOTO both entries are the same string, so
        // either index gives the same result.
        const qsizetype at = expected.indexOf(QLatin1String(c.changedFrom));
        ASSERT_GE(at, 0) << "the row to change is gone already";
        expected[at] = QLatin1String(c.changedTo);
        // Both lists are sorted with the same string sort, because the SQL ORDER BY and
        // QStringList sorting can order "<null>" and digits differently.
        expected.sort();
        QStringList now = values(QString());
        now.sort();
        EXPECT_EQ(now, expected);
        // The next case builds on the state this case left.
        expected = now;
    }
    // The binary value of the row changed is the one it was read with.
    Recordset foto = open(QStringLiteral("SELECT datos FROM %1 WHERE valor = 'otra'").arg(t));
    ASSERT_EQ(foto.recordCount(), 1);
    EXPECT_EQ(foto["datos"].value(), Variant(one));

    // A delete removes that row alone.
    Recordset gone = open(QStringLiteral("SELECT * FROM %1 WHERE clave = 'EMPRESA'").arg(t), ado::LockOptimistic);
    // Seven rows less EMPRESA leaves six, and no other row may go with it.
    gone.remove();
    EXPECT_TRUE(values(QStringLiteral("WHERE clave = 'EMPRESA'")).isEmpty());
    EXPECT_EQ(values(QString()).size(), before.size() - 1);

    // Two rows alike in every value. SQLite knows each stored row and changes the one read; elsewhere nothing tells
    // them apart, so the change is refused and neither row is touched.
    Recordset twin = open(QStringLiteral("SELECT * FROM %1 WHERE clave = 'DOBLE'").arg(t), ado::LockOptimistic);
    twin["valor"] = text("cambiado");
    if (sqlite) {
        // After the update, the next row is the untouched twin. Removing it must leave only the
        // changed one.
        twin.update();
        EXPECT_EQ(values(QStringLiteral("WHERE clave = 'DOBLE'")),
                  (QStringList{QStringLiteral("DOBLE=cambiado"), QStringLiteral("DOBLE=igual")}));
        twin.moveNext();
        twin.remove();
        EXPECT_EQ(values(QStringLiteral("WHERE clave = 'DOBLE'")), QStringList{QStringLiteral("DOBLE=cambiado")});
    } else {
        // On MariaDB the driver refuses the update. The native number is not the link-failure one,
        // which shows the connection itself is still sound.
        const RuntimeError e = raised([&] { twin.update(); });
        EXPECT_EQ(e.number(), adoerr::Unspecified);
        EXPECT_TRUE(e.description().contains(QStringLiteral("Insufficient key column information"))) << e.what();
        ASSERT_GE(m_cn.errors().count(), 1);
        EXPECT_EQ(m_cn.errors().item(0).number, adoerr::Unspecified);
        EXPECT_NE(m_cn.errors().item(0).nativeError, adoerr::NativeLinkFailure);
        // cancelUpdate drops the pending value so the recordset leaves edit mode before remove is
        // tried. The remove is refused too.
        twin.cancelUpdate();
        EXPECT_EQ(raised([&] { twin.remove(); }).number(), adoerr::Unspecified);
        EXPECT_EQ(values(QStringLiteral("WHERE clave = 'DOBLE'")),
                  (QStringList{QStringLiteral("DOBLE=igual"), QStringLiteral("DOBLE=igual")}));
    }

    // A row changed by someone else since it was read is not found, and nothing is written.
    Recordset stale = open(QStringLiteral("SELECT * FROM %1 WHERE clave = 'CUENTA'").arg(t), ado::LockOptimistic);
    // This write comes from the connection, outside the recordset, after the row was read, so the
    // read values no longer match the stored row.
    exec(QStringLiteral("UPDATE %1 SET datos = NULL, valor = '4301' WHERE clave = 'CUENTA'").arg(t));
    stale["valor"] = text("4302");
    if (sqlite) {
        stale.update(); // the stored row itself is known: the change lands on it
        EXPECT_EQ(values(QStringLiteral("WHERE clave = 'CUENTA'")), QStringList{QStringLiteral("CUENTA=4302")});
    } else {
        // On MariaDB the row cannot be found by the values it was read with, so the test expects
        // RowNotLocated and the outside write of 4301 stays.
        EXPECT_EQ(raised([&] { stale.update(); }).number(), adoerr::RowNotLocated);
        EXPECT_EQ(values(QStringLiteral("WHERE clave = 'CUENTA'")), QStringList{QStringLiteral("CUENTA=4301")});
    }
    exec(QStringLiteral("DROP TABLE %1").arg(t));
}

// A unique index names the row as a primary key does: another column changed since the read does not lose it.
TEST_P(BackendTest, AUniqueIndexLocatesTheRowOfATableWithoutPrimaryKey) {
    const QString t = m_table + QStringLiteral("_uniq");
    exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(t));
    // Nullable: MariaDB reports a unique index of columns without Null as the primary key.
    exec(QStringLiteral("CREATE TABLE %1 (codigo VARCHAR(20) NULL, nombre VARCHAR(40) NULL, nota VARCHAR(40) NULL)")
             .arg(t));
    // Rows A and B are alike in nombre and nota, so only the unique codigo tells them apart.
    exec(QStringLiteral("CREATE UNIQUE INDEX %1_codigo ON %1 (codigo)").arg(t));
    exec(QStringLiteral("INSERT INTO %1 VALUES ('A', 'igual', 'n'), ('B', 'igual', 'n')").arg(t));
    // Another column of the row changes between the read and the write. (The computed column keeps SQLite from
    // reading its own row names, so the index is what finds the row there too.)
    Recordset rs = open(QStringLiteral("SELECT codigo, nombre, nota, 1 AS uno FROM %1 WHERE codigo = 'B'").arg(t),
                        ado::LockOptimistic);
    // nota changes after the read. A write that matched every value read would miss row B;
    // matching by the index still finds it.
    exec(QStringLiteral("UPDATE %1 SET nota = 'otra' WHERE codigo = 'B'").arg(t));
    rs["nombre"] = Variant(QStringLiteral("cambiado"));
    rs.update();
    Recordset check = open(QStringLiteral("SELECT codigo, nombre, nota FROM %1 ORDER BY codigo").arg(t));
    // Row A stays untouched. Row B takes the new nombre and keeps the nota written by the other
    // statement, so only the changed column was written.
    EXPECT_EQ(check["nombre"].value(), Variant(QStringLiteral("igual")));
    check.moveNext();
    EXPECT_EQ(check["nombre"].value(), Variant(QStringLiteral("cambiado")));
    EXPECT_EQ(check["nota"].value(), Variant(QStringLiteral("otra")));
    exec(QStringLiteral("DROP TABLE %1").arg(t));
}

// SQLite: a column of the table's own named like the stored row's name does not stand in for it.
TEST(SqliteRowNames, AColumnCalledRowidIsNotTakenForTheStoredRow) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // In table T, a user column is called rowid and both rows hold identical values. W has no row
    // id at all and is keyed by k.
    SqliteFixture::create(dir.path(), QStringLiteral("TEST"),
                          QStringLiteral("CREATE TABLE T (rowid INT NULL, nombre TEXT NULL);"
                                         "INSERT INTO T VALUES (1, 'igual'), (1, 'igual');"
                                         "CREATE TABLE W (k TEXT NOT NULL PRIMARY KEY, v TEXT NULL) WITHOUT ROWID;"
                                         "INSERT INTO W VALUES ('a', 'x'), ('b', 'x');"));
    Connection cn;
    cn.open(SqliteFixture::connectionText(dir.path(), QStringLiteral("TEST")));
    Recordset rs;
    rs.open(QStringLiteral("SELECT * FROM T"), cn, ado::OpenDynamic, ado::LockOptimistic);
    // Two fields means no hidden row-id column was added to what the recordset shows.
    EXPECT_EQ(rs.fields().count(), 2);
    // The second of the two identical rows is the one changed.
    rs.moveNext();
    rs["nombre"] = Variant(QStringLiteral("segunda"));
    rs.update();
    // In SQLite, _rowid_ still names the stored row id when a user column takes the name rowid.
    // This query therefore shows which stored row was written.
    Recordset check = cn.execute(QStringLiteral("SELECT _rowid_ AS n, nombre FROM T ORDER BY _rowid_"));
    EXPECT_EQ(check["nombre"].value(), Variant(QStringLiteral("igual")));
    check.moveNext();
    // The rows were inserted in order into an empty table, so the second stored row has row id 2.
    EXPECT_EQ(check["n"].value().toInt32(), 2);
    EXPECT_EQ(check["nombre"].value(), Variant(QStringLiteral("segunda")));

    // A table without rowid is written through its primary key.
    Recordset w;
    w.open(QStringLiteral("SELECT * FROM W WHERE k = 'b'"), cn, ado::OpenDynamic, ado::LockOptimistic);
    w["v"] = Variant(QStringLiteral("y"));
    w.update();
    // || joins k and v, so each row reads as one string. "ax" is unchanged and "by" shows the
    // write landed on key b alone.
    Recordset wc = cn.execute(QStringLiteral("SELECT k || v AS kv FROM W ORDER BY k"));
    EXPECT_EQ(wc["kv"].value(), Variant(QStringLiteral("ax")));
    wc.moveNext();
    EXPECT_EQ(wc["kv"].value(), Variant(QStringLiteral("by")));
}

// SQLite: the forms a file stores dates in are read as dates; anything else stays the text it is.
TEST(SqliteDates, TheStoredFormsReadAsDates) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SqliteFixture::create(dir.path(), QStringLiteral("TEST"),
                          QStringLiteral("CREATE TABLE D (n INT NOT NULL, f DATETIME NULL);"
                                         "INSERT INTO D VALUES (1, '2024-02-29'), (2, '2024-02-29 13:45'),"
                                         "(3, '2024-02-29 13:45:30'), (4, '2024-02-29T13:45:30.5'),"
                                         "(5, '2024-02-29 13:45:30.123456'), (6, ' 2024-02-29 13:45:30 '),"
                                         "(7, '2024-02-30 10:00:00'), (8, '2024-02-29 13:45:30.'), (9, '29/02/2024'),"
                                         "(10, '2024-02-29 13:45:3');"));
    Connection cn;
    cn.open(SqliteFixture::connectionText(dir.path(), QStringLiteral("TEST")));
    const QDate day(2024, 2, 29);
    // The entries follow n from 1 to 10. A date alone reads as midnight, and a time without
    // seconds reads with 0 seconds. The fraction .5 becomes 500 ms, and .123456 becomes 123 ms.
    // Surrounding spaces are accepted. An impossible day, a trailing dot, another field order and
    // a one-digit second all stay text.
    const Variant expected[] = {
        Variant(QDateTime(day, QTime(0, 0))),
        Variant(QDateTime(day, QTime(13, 45))),
        Variant(QDateTime(day, QTime(13, 45, 30))),
        Variant(QDateTime(day, QTime(13, 45, 30, 500))),
        Variant(QDateTime(day, QTime(13, 45, 30, 123))),
        Variant(QDateTime(day, QTime(13, 45, 30))),
        Variant(QStringLiteral("2024-02-30 10:00:00")),
        Variant(QStringLiteral("2024-02-29 13:45:30.")),
        Variant(QStringLiteral("29/02/2024")),
        Variant(QStringLiteral("2024-02-29 13:45:3")),
    };
    Recordset rs = cn.execute(QStringLiteral("SELECT n, f FROM D ORDER BY n"));
    // ASSERT_FALSE stops the loop if the query yields fewer rows than expected. Each failure
    // message names the row by n.
    for (const Variant& e : expected) {
        ASSERT_FALSE(rs.eof());
        EXPECT_EQ(rs["f"].value(), e) << "row " << rs["n"].value().toInt32();
        rs.moveNext();
    }
}

TEST_P(BackendTest, BatchDrainsEveryResultAndReportsTheErrorOfTheSecondStatement) {
    // The second statement reuses id 1, so it fails after the first one has succeeded.
    const QString batch = QStringLiteral("INSERT INTO %1 (id, nombre) VALUES (1, 'uno');\n"
                                         "INSERT INTO %1 (id, nombre) VALUES (1, 'otra vez uno');")
                              .arg(m_table);
    RuntimeError e = raised([&] { exec(batch); });
    EXPECT_EQ(e.number(), adoerr::Integrity);
    ASSERT_GE(m_cn.errors().count(), 1);
    const AdoError& first = m_cn.errors().item(0);
    // SQLSTATE class 23 is the standard class for integrity-constraint violations.
    EXPECT_EQ(first.sqlState, QStringLiteral("23000"));
    EXPECT_EQ(first.nativeError, adoerr::NativeDuplicateKey);
    EXPECT_FALSE(first.description.isEmpty());
    // The raised error carries the same description as the first entry in the collection.
    EXPECT_EQ(e.description(), first.description);
    Recordset rs = open(QStringLiteral("SELECT nombre FROM %1").arg(m_table));
    // The first insert stays written; the failure of the second does not undo it.
    EXPECT_EQ(rs.recordCount(), 1) << "the first statement ran";

    // The next execute starts with an empty collection.
    long affected = 0;
    // After the previous failure, this execute must start with no errors and report the one row it
    // updated.
    exec(QStringLiteral("UPDATE %1 SET nombre = 'x' WHERE id = 1").arg(m_table), &affected);
    EXPECT_EQ(m_cn.errors().count(), 0);
    EXPECT_EQ(affected, 1);

    // A batch whose rows come from its second statement still gives them.
    Recordset rows = m_cn.execute(
        QStringLiteral("UPDATE %1 SET nombre = 'y' WHERE id = 1; SELECT nombre FROM %1").arg(m_table), &affected);
    ASSERT_EQ(rows.state(), ado::StateOpen);
    EXPECT_EQ(rows["nombre"].value(), Variant(QStringLiteral("y")));
    EXPECT_EQ(affected, 1);
}

TEST_P(BackendTest, FailuresCarryTheMappedNumbers) {
    struct Case {
        QString sql;
        int32_t number;
        // A native value of 0 skips the native-number check for that case.
        int32_t native; // 0: not checked
    } cases[] = {
        {QStringLiteral("SELEC * FROM %1").arg(m_table), adoerr::CommandText, 0},
        {QStringLiteral("SELECT * FROM no_such_table_here"), adoerr::NoSuchObject, adoerr::NativeNoSuchObject},
        {QStringLiteral("INSERT INTO %1 (id) VALUES (NULL)").arg(m_table), adoerr::Integrity,
         adoerr::NativeNullNotAllowed},
    };
    // For each case, the test checks the number and the source on the raised error, and the number
    // and a five-character SQLSTATE on the first collection entry.
    for (const Case& c : cases) {
        RuntimeError e = raised([&] { exec(c.sql); });
        EXPECT_EQ(e.number(), c.number) << c.sql.toStdString();
        // The error boxes' titles name the engine: no Windows provider stands between the program and it here.
        EXPECT_EQ(e.source(), GetParam() == Db::Sqlite ? QStringLiteral("SQLite") : QStringLiteral("MariaDB"));
        ASSERT_GE(m_cn.errors().count(), 1) << c.sql.toStdString();
        EXPECT_EQ(m_cn.errors().item(0).number, c.number);
        EXPECT_EQ(m_cn.errors().item(0).sqlState.size(), 5);
        if (c.native) {
            EXPECT_EQ(m_cn.errors().item(0).nativeError, c.native) << c.sql.toStdString();
        }
    }
    // Values no driver takes safely are refused with a clear text, not cut short.
    RuntimeError nul = raised([&] {
        // The explicit length of 3 keeps the NUL between "a" and "b" in the string; without a
        // length, the text would end at "a".
        m_cn.executeBound(QStringLiteral("INSERT INTO %1 (id, nombre) VALUES (?, ?)").arg(m_table),
                          {{Variant(7), Variant(QString::fromUtf16(u"a\u0000b", 3))}});
    });
    EXPECT_EQ(nul.number(), adoerr::MultipleStep);
    EXPECT_TRUE(nul.description().contains(QStringLiteral("NUL")));
    // Exactly one entry is expected, which describes the refused value.
    EXPECT_EQ(m_cn.errors().count(), 1);
    // "SELECT 1" is 8 characters, so a length of 9 places a NUL at the end of the command text.
    RuntimeError nulText = raised([&] { exec(QString::fromUtf16(u"SELECT 1\u0000", 9)); });
    EXPECT_EQ(nulText.number(), adoerr::CommandText);
    // 0xD800 on its own is an unpaired UTF-16 surrogate, so the command text cannot be encoded.
    RuntimeError surrogate = raised([&] { exec(QStringLiteral("SELECT '") + QChar(0xD800) + QStringLiteral("'")); });
    EXPECT_EQ(surrogate.number(), adoerr::CommandText);

    // Object states.
    EXPECT_EQ(raised([&] { m_cn.open(m_text); }).number(), adoerr::ObjectOpen);
    // A Connection that was never opened still records the failure in its own errors collection
    // and stays closed.
    Connection closed;
    EXPECT_EQ(raised([&] { closed.execute(QStringLiteral("SELECT 1")); }).number(), adoerr::ObjectClosed);
    EXPECT_EQ(closed.errors().count(), 1);
    EXPECT_EQ(closed.state(), ado::StateClosed);
}

TEST_P(BackendTest, TransactionsCommitAndRollBack) {
    m_cn.beginTrans();
    insertRows(2);
    m_cn.rollbackTrans();
    EXPECT_EQ(open(QStringLiteral("SELECT id FROM %1").arg(m_table)).recordCount(), 0);
    m_cn.beginTrans();
    insertRows(3);
    // A nested beginTrans is refused. The commit right after it still writes the three rows, so
    // the refusal leaves the outer transaction in place.
    EXPECT_EQ(raised([&] { m_cn.beginTrans(); }).number(), adoerr::Unspecified);
    m_cn.commitTrans();
    EXPECT_EQ(open(QStringLiteral("SELECT id FROM %1").arg(m_table)).recordCount(), 3);
    // With no transaction open, commitTrans is refused too.
    EXPECT_EQ(raised([&] { m_cn.commitTrans(); }).number(), adoerr::Unspecified);
}

TEST_P(BackendTest, ATransactionScopeRollsBackUnlessCommitted) {
    const auto rows = [&] { return open(QStringLiteral("SELECT id FROM %1").arg(m_table)).recordCount(); };
    {
        // The scope ends without commit(), so its end must roll back the two inserts.
        TransactionScope scope(m_cn);
        insertRows(2); // and the scope ends early, as a return would end it
    }
    EXPECT_FALSE(m_cn.inTransaction());
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(raised([&] {
                  TransactionScope scope(m_cn);
                  insertRows(2);
                  // This duplicates id 1 from insertRows(2) just above. The throw skips commit(),
                  // and leaving the scope while unwinding rolls back all rows, which is why the
                  // count below is 0.
                  exec(QStringLiteral("INSERT INTO %1 (id) VALUES (1)").arg(m_table)); // a duplicate key
                  scope.commit();
              }).number(),
              adoerr::Integrity);
    EXPECT_FALSE(m_cn.inTransaction());
    EXPECT_EQ(rows(), 0);
    {
        TransactionScope scope(m_cn);
        insertRows(3);
        scope.commit();
    }
    EXPECT_EQ(rows(), 3);
}

TEST_P(BackendTest, SchemaRowsetsUseTheAdoColumnNames) {
    // The table name is compared without regard to case, because the schema rowset may report it
    // in another case.
    Recordset tables = m_cn.openSchema(ado::SchemaTables);
    bool found = false;
    for (; !tables.eof(); tables.moveNext())
        if (tables["TABLE_NAME"].value().toString().compare(m_table, Qt::CaseInsensitive) == 0) {
            found = true;
            EXPECT_EQ(tables["TABLE_TYPE"].value().toString(), QStringLiteral("TABLE"));
        }
    EXPECT_TRUE(found);
    EXPECT_GE(tables.fields().indexOf(QStringLiteral("TABLE_CATALOG")), 0);
    EXPECT_GE(tables.fields().indexOf(QStringLiteral("TABLE_SCHEMA")), 0);

    // The restrictions follow the ADO order of catalog, schema, table and column. An empty Variant
    // leaves that part unrestricted. The names come back in the order the CREATE gave them.
    Recordset cols =
        m_cn.openSchema(ado::SchemaColumns, {Variant(m_cn.defaultDatabase()), Variant(), Variant(m_table)});
    QStringList names;
    for (; !cols.eof(); cols.moveNext())
        names << cols["COLUMN_NAME"].value().toString().toLower();
    EXPECT_EQ(names, (QStringList{"id", "nombre", "importe", "fecha", "cantidad"}));
    // The upper-case column restriction still finds nombre, so exactly one row is expected.
    Recordset one = m_cn.openSchema(ado::SchemaColumns, {Variant(), Variant(), Variant(m_table), Variant("NOMBRE")});
    EXPECT_EQ(one.recordCount(), 1);
}

TEST_P(BackendTest, ConnectionPropertiesBehaveLikeAdo) {
    // connectionString returns the text exactly as it was opened with.
    EXPECT_EQ(m_cn.connectionString(), m_text);
    EXPECT_EQ(m_cn.state(), ado::StateOpen);
    EXPECT_TRUE(m_cn.isAlive());
    EXPECT_EQ(m_cn.backendKind(), GetParam() == Db::Sqlite ? BackendKind::Sqlite : BackendKind::MySql);
    EXPECT_FALSE(m_cn.defaultDatabase().isEmpty());
    // A statement that yields no rows gives a closed Recordset, whether it is run through execute
    // or through Recordset::open.
    Recordset none = m_cn.execute(QStringLiteral("DELETE FROM %1").arg(m_table));
    EXPECT_EQ(none.state(), ado::StateClosed);
    Recordset action;
    action.open(QStringLiteral("DELETE FROM %1").arg(m_table), m_cn);
    EXPECT_EQ(action.state(), ado::StateClosed);
    EXPECT_EQ(raised([&] { action.recordCount(); }).number(), adoerr::ObjectClosed);
    m_cn.close();
    EXPECT_EQ(m_cn.state(), ado::StateClosed);
    // Closing an already closed connection is expected to raise ObjectClosed.
    EXPECT_EQ(raised([&] { m_cn.close(); }).number(), adoerr::ObjectClosed);
    // Called with no text, open reuses the connection string it kept. That also lets TearDown drop
    // the table afterwards.
    m_cn.open(); // the kept connection string
    EXPECT_EQ(m_cn.state(), ado::StateOpen);
}

TEST_P(BackendTest, AStatementPastTheCommandTimeoutIsStopped) {
    m_cn.setCommandTimeout(1);
    // SUM forces every row to be produced, so each query runs far past one second. seq_1_to_N is a
    // table of MariaDB's sequence engine.
    const QString slow = GetParam() == Db::Sqlite
                             ? QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                                              "SELECT SUM(x % 7) FROM (SELECT x FROM c LIMIT 400000000)")
                             : QStringLiteral("SELECT SUM(seq % 7) FROM seq_1_to_4000000000");
    RuntimeError e = raised([&] { exec(slow); });
    EXPECT_EQ(e.number(), adoerr::Timeout) << e.description().toStdString();
    // After the timeout stops the statement, the same connection must run the next statement
    // normally.
    m_cn.setCommandTimeout(30);
    EXPECT_EQ(m_cn.execute(QStringLiteral("SELECT 1 AS uno"))["uno"].value(), Variant(1));
}

TEST_P(BackendTest, AStreamGivesTheRowsAQueryGivesOneAtATime) {
    const QDateTime when(QDate(2024, 2, 29), QTime(13, 45, 30));
    m_cn.executeBound(
        QStringLiteral("INSERT INTO %1 (id, nombre, importe, fecha, cantidad) VALUES (?, ?, ?, ?, ?)").arg(m_table),
        {{Variant(1), Variant(QStringLiteral("O'Brien ñandú")), Variant(Currency::fromScaled(12345678)), Variant(when),
          Variant(2.5)},
         {Variant(2), Variant(QString()), Variant::null(), Variant::null(), Variant::null()},
         {Variant(3), Variant::null(), Variant(Currency::fromScaled(-5)), Variant(when), Variant(0.0)}});
    const QString query =
        QStringLiteral("SELECT id, nombre, importe, fecha, cantidad FROM %1 ORDER BY id").arg(m_table);

    RowStream stream;
    stream.open(query, m_cn);
    // Column lookup ignores case, so NOMBRE gives index 1. columnName returns the name as the
    // query wrote it.
    ASSERT_EQ(stream.columnCount(), 5);
    EXPECT_EQ(stream.column(QStringLiteral("NOMBRE")), 1);
    EXPECT_EQ(stream.columnName(4), QStringLiteral("cantidad"));
    EXPECT_EQ(raised([&] { stream.column(QStringLiteral("nada")); }).number(), adoerr::ItemNotFound);
    // A Recordset over the same query is the reference. Each stream row must match it field by
    // field, with the same 1-based position.
    Recordset rs = open(query);
    for (; !rs.eof(); rs.moveNext()) {
        ASSERT_TRUE(stream.next());
        EXPECT_EQ(stream.position(), rs.absolutePosition());
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(stream.value(c), rs.field(c).value()) << "row " << stream.position() << " column " << c;
    }
    // After the last row, next returns false and the stream closes itself.
    EXPECT_FALSE(stream.next());
    EXPECT_FALSE(stream.isOpen());

    // A statement that gives no rows leaves nothing to read; one that fails says why.
    stream.open(QStringLiteral("UPDATE %1 SET cantidad = 1 WHERE id = 0").arg(m_table), m_cn);
    EXPECT_EQ(stream.columnCount(), 0);
    EXPECT_FALSE(stream.next());
    // The column "nada" does not exist, so the open is expected to fail with CommandText. The
    // error stays in the connection's collection, and the stream stays closed.
    EXPECT_EQ(raised([&] { stream.open(QStringLiteral("SELECT nada FROM %1").arg(m_table), m_cn); }).number(),
              adoerr::CommandText);
    EXPECT_GT(m_cn.errors().count(), 0);
    EXPECT_FALSE(stream.isOpen());
}

TEST_P(BackendTest, TheConnectionAnswersOtherStatementsWhileAStreamIsRead) {
    insertRows(6);
    // ddl fills the type placeholders first, and arg then fills in the table name.
    exec(ddl(QStringLiteral("CREATE TABLE %1_copia (id INT NOT NULL, nombre {TEXT}(40) NULL)")).arg(m_table));
    RowStream stream;
    stream.open(QStringLiteral("SELECT id, nombre FROM %1 ORDER BY id").arg(m_table), m_cn);
    std::vector<QString> seen;
    // Every row read is written elsewhere on the same connection, inside a transaction, and counted back.
    m_cn.beginTrans();
    while (stream.next()) {
        seen.push_back(stream.value(1).toString());
        m_cn.executeBound(QStringLiteral("INSERT INTO %1_copia (id, nombre) VALUES (?, ?)").arg(m_table),
                          {{stream.value(0), stream.value(1)}});
        // Each pass adds one copy, so after reading row k the copy table holds k rows, which
        // equals stream.position().
        EXPECT_EQ(
            m_cn.execute(QStringLiteral("SELECT COUNT(*) AS n FROM %1_copia").arg(m_table))["n"].value().toInt32(),
            stream.position());
    }
    m_cn.commitTrans();
    EXPECT_EQ(seen,
              (std::vector<QString>{QStringLiteral("fila 1"), QStringLiteral("fila 2"), QStringLiteral("fila 3"),
                                    QStringLiteral("fila 4"), QStringLiteral("fila 5"), QStringLiteral("fila 6")}));
    exec(QStringLiteral("DROP TABLE %1_copia").arg(m_table));

    // Closing the connection ends a stream still open on it.
    stream.open(QStringLiteral("SELECT id FROM %1 ORDER BY id").arg(m_table), m_cn);
    ASSERT_TRUE(stream.next());
    // Closing the connection while the stream still has rows left must close the stream as well.
    m_cn.close();
    EXPECT_EQ(raised([&] { stream.next(); }).number(), adoerr::ObjectClosed);
    EXPECT_FALSE(stream.isOpen());
    // Reopening is needed here because TearDown drops the table only on an open connection.
    m_cn.open();
}

INSTANTIATE_DB_BACKENDS(BackendTest);

// ---- MariaDB only: faults of the link ----

TEST(MariaDbLink, ServerSideKillMapsToTheDroppedLinkNumber) {
    MariaDbServer server;
    REQUIRE_MARIADB(server);
    // One connection ends the other's server-side session by its connection id.
    Connection victim, killer;
    victim.open(server.connectionText());
    killer.open(server.connectionText());
    long id = victim.execute(QStringLiteral("SELECT CONNECTION_ID() AS id"))["id"].value().toInt32();
    killer.execute(QStringLiteral("KILL %1").arg(id));
    RuntimeError e = raised([&] { victim.execute(QStringLiteral("SELECT 1")); });
    EXPECT_EQ(e.number(), adoerr::Unspecified);
    ASSERT_GE(victim.errors().count(), 1);
    EXPECT_EQ(victim.errors().item(0).nativeError, adoerr::NativeLinkFailure);
    // After the link is lost the state still reads open, but isAlive reports false. close followed
    // by open() with the kept text restores the link.
    EXPECT_EQ(victim.state(), ado::StateOpen) << "ADO keeps the state; the caller reconnects";
    EXPECT_FALSE(victim.isAlive());
    victim.close();
    victim.open();
    EXPECT_TRUE(victim.isAlive());
}

TEST(MariaDbLink, TruncationMapsToSqlServersNumber) {
    MariaDbServer server;
    REQUIRE_MARIADB(server);
    Connection cn;
    cn.open(server.connectionText());
    const QString t = QStringLiteral("t_trunc_%1").arg(getpid());
    // One execute runs both the DROP and the CREATE.
    cn.execute(QStringLiteral("DROP TABLE IF EXISTS %1; CREATE TABLE %1 (c VARCHAR(3))").arg(t));
    // Nine characters into VARCHAR(3) is expected to fail as DataOverflow, with the server's
    // truncation number, rather than being cut short.
    RuntimeError e = raised([&] { cn.execute(QStringLiteral("INSERT INTO %1 VALUES ('demasiado')").arg(t)); });
    EXPECT_EQ(e.number(), adoerr::DataOverflow);
    ASSERT_GE(cn.errors().count(), 1);
    EXPECT_EQ(cn.errors().item(0).nativeError, adoerr::NativeTruncation);
    cn.execute(QStringLiteral("DROP TABLE %1").arg(t));
}

TEST(MariaDbLink, ABackslashEscapesInLiteralsEvenOnAServerThatTakesItLiterally) {
    MariaDbServer server;
    REQUIRE_MARIADB(server);
    // Only connections made while the mode is on get it: it is put back at once for every other test.
    ASSERT_EQ(
        server.adminSql(QStringLiteral("SET GLOBAL sql_mode = CONCAT(@@GLOBAL.sql_mode, ',NO_BACKSLASH_ESCAPES')")), 0);
    // The destructor removes the flag from the global mode. It wraps the list in commas, replaces
    // ",NO_BACKSLASH_ESCAPES," with ",", and trims the commas. For example,
    // "STRICT_TRANS_TABLES,NO_BACKSLASH_ESCAPES" becomes
    // ",STRICT_TRANS_TABLES,NO_BACKSLASH_ESCAPES,", then ",STRICT_TRANS_TABLES,", then
    // "STRICT_TRANS_TABLES".
    struct Restore {
        const MariaDbServer& s;
        ~Restore() {
            s.adminSql(QStringLiteral("SET GLOBAL sql_mode = TRIM(BOTH ',' FROM REPLACE(CONCAT(',', @@GLOBAL.sql_mode, "
                                      "','), ',NO_BACKSLASH_ESCAPES,', ','))"));
        }
    };
    Connection cn;
    {
        // The block ends right after open, so the global mode is restored even when open throws.
        const Restore restore{server};
        cn.open(server.connectionText());
    }
    // The session opened with the flag on must no longer have it, while keeping the strict mode.
    const QString mode = cn.execute(QStringLiteral("SELECT @@SESSION.sql_mode AS m"))["m"].value().toString();
    EXPECT_FALSE(mode.contains(QStringLiteral("NO_BACKSLASH_ESCAPES"))) << mode.toStdString();
    EXPECT_TRUE(mode.contains(QStringLiteral("STRICT_TRANS_TABLES"))) << "the other modes stay: " << mode.toStdString();
    // Written as the program quotes for MySQL: quotes doubled, backslashes escaped.
    Recordset rs = cn.execute(QStringLiteral(R"(SELECT 'C:\\img\\a.bmp' AS p, 'dos ''b'' \\' AS q)"));
    EXPECT_EQ(rs["p"].value().toString(), QStringLiteral(R"(C:\img\a.bmp)"));
    EXPECT_EQ(rs["q"].value().toString(), QStringLiteral(R"(dos 'b' \)"));
}

TEST(MariaDbLink, WrongPasswordIsALoginFailureWithoutThePassword) {
    MariaDbServer server;
    REQUIRE_MARIADB(server);
    // The wrong password is set before connectionText builds the text, so the text carries it. The
    // description must not contain it.
    server.password = QStringLiteral("wrong-Secret-123");
    Connection cn;
    RuntimeError e = raised([&] { cn.open(server.connectionText()); });
    EXPECT_EQ(e.number(), adoerr::LoginFailed);
    ASSERT_GE(cn.errors().count(), 1);
    // SQLSTATE 28000 is the standard state for an invalid authorization.
    EXPECT_EQ(cn.errors().item(0).sqlState, QStringLiteral("28000"));
    EXPECT_EQ(cn.errors().item(0).nativeError, adoerr::NativeLoginFailed);
    EXPECT_FALSE(e.description().contains(server.password));
    EXPECT_EQ(cn.state(), ado::StateClosed);
}

TEST(OdbcLink, AClosedPortFailsFastWithinTheLoginTimeout) {
    ClosedPort closed;
    const int port = closed.port();
    // Both connection-text forms point at a port that refuses the connection. The second sets
    // Connect Timeout to 5, and the test allows just under 6 seconds for either form.
    const QString texts[] = {
        QStringLiteral(
            "DRIVER={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;PORT=%1;DATABASE=x;USER=u;PASSWORD=p;OPTION=3;")
            .arg(port),
        QStringLiteral("PROVIDER=SQLOLEDB;Server=127.0.0.1,%1;Database =ERP;UId=ERP;Pwd=ERP;Connect Timeout=5;")
            .arg(port),
    };
    for (const QString& text : texts) {
        Connection cn;
        QElapsedTimer clock;
        clock.start();
        RuntimeError e = raised([&] { cn.open(text); });
        EXPECT_LT(clock.elapsed(), 6000) << text.toStdString();
        EXPECT_EQ(e.number(), adoerr::Unspecified) << e.description().toStdString();
        EXPECT_GE(cn.errors().count(), 1);
        EXPECT_FALSE(e.description().isEmpty());
        EXPECT_EQ(cn.state(), ado::StateClosed);
    }
}

TEST(OdbcLink, AServerThatAcceptsAndNeverGreetsFailsWithinTheLoginTimeout) {
    const TestDeadline deadline(std::chrono::seconds(60));
    MySqlProxy silent(freeLoopbackPort());
    // The proxy is frozen before the connect, so the connection is accepted but no greeting
    // follows. With a Connect Timeout of 2, the test expects a failure within 10 seconds.
    silent.freezeNow();
    Connection cn;
    QElapsedTimer clock;
    clock.start();
    RuntimeError e = raised([&] {
        cn.open(QStringLiteral("DRIVER={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;PORT=%1;DATABASE=x;UID=u;PWD=p;"
                               "OPTION=3;Connect Timeout=2;")
                    .arg(silent.port()));
    });
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(e.number(), adoerr::Unspecified) << e.description().toStdString();
    EXPECT_EQ(cn.state(), ado::StateClosed);
}

TEST(OdbcLink, TextsThatCannotOpenSayWhyWithoutThePassword) {
    // Each text must fail with its number and say why, with exactly one error entry. The password
    // must never appear in the description. The cases include a text with an unclosed brace and a
    // text with an embedded NUL.
    struct Case {
        QString text;
        int32_t number;
        const char* says;
    } cases[] = {
        {QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=scott;Password=Secret-9;"),
         adoerr::Unspecified, "\"Oracle\" is not installed"},
        {QStringLiteral("DRIVER={No Such Driver};SERVER=127.0.0.1;UID=u;PWD=Secret-9;"), adoerr::Unspecified,
         "\"No Such Driver\" is not installed"},
        {QStringLiteral("PROVIDER=SQLOLEDB;Server=x;Pwd={Secret-9"), adoerr::BadConnectionText, "not well formed"},
        {QStringLiteral("PROVIDER=Otro.Proveedor;Server=x;Pwd=Secret-9"), adoerr::ProviderNotFound, "Provider"},
        {QStringLiteral("PROVIDER=SQLOLEDB;Server=x") + QChar(0) + QStringLiteral(";Pwd=Secret-9"),
         adoerr::BadConnectionText, "not well formed"},
    };
    for (const Case& c : cases) {
        Connection cn;
        RuntimeError e = raised([&] { cn.open(c.text); });
        EXPECT_EQ(e.number(), c.number) << e.description().toStdString();
        EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.says))) << e.description().toStdString();
        EXPECT_FALSE(e.description().contains(QStringLiteral("Secret-9")));
        ASSERT_EQ(cn.errors().count(), 1);
        EXPECT_EQ(cn.errors().item(0).description, e.description());
        EXPECT_EQ(cn.state(), ado::StateClosed);
    }
}

} // namespace
