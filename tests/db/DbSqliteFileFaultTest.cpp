// A damaged SQLite ERP file through gDB: the operator learns that the file is damaged, and no reconnection is
// tried, since opening the file again mends nothing.
#include "DbFixture.h"

#include "platform/recordset/AdoError.h"

#include <QFile>

class SqliteFileFault : public DbTest {
protected:
    /// Fills a table over many pages, damages the file behind its first pages and opens it again, with a
    /// temporary table that a reconnection would lose.
    void openADamagedFile() {
        run(QStringLiteral("CREATE TABLE Filas (id INT PRIMARY KEY, texto VARCHAR(200))"));
        run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                           "INSERT INTO Filas SELECT i, printf('%0150d', i) FROM n"));
        gDB().gCnn().close();
        QFile f(path(QStringLiteral("ERP.sqlite")));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(3 * 4096));
        f.write(QByteArray(30 * 4096, '\xA5'));
        f.close();
        gDB().gCnn().open();
        run(QStringLiteral("CREATE TEMP TABLE Marca (a INT)"));
        run(QStringLiteral("INSERT INTO Marca VALUES (1)"));
    }
    bool sameConnection() { return count(QStringLiteral("SELECT * FROM Marca")) == 1; }
};
INSTANTIATE_TEST_SUITE_P(Backends, SqliteFileFault, ::testing::Values(Db::Sqlite), dbParamName);

TEST_P(SqliteFileFault, ADamagedFileIsReportedAsDamagedAndNeverReconnected) {
    openADamagedFile();

    // A statement: the errors collection names the damage; nothing is asked, nothing reopened.
    long affected = 0;
    QString statement = QStringLiteral("UPDATE Filas SET texto = 'x'");
    gDB().EjecutaConsultaSQL(statement, affected);
    ASSERT_FALSE(gDB().gCnn().errors().isEmpty());
    const AdoError e = gDB().gCnn().errors().item(0);
    EXPECT_EQ(e.number, adoerr::FileDamaged);
    EXPECT_TRUE(e.description.contains(QStringLiteral("is damaged"))) << e.description.toStdString();
    EXPECT_TRUE(prompts().records().empty());
    EXPECT_TRUE(sameConnection());

    // A recordset: the error box names the damage, and the operator's answer is followed.
    prompts().answer(mb::Abort);
    Recordset rs;
    QString query = QStringLiteral("SELECT * FROM Filas");
    gDB().AbrirRecordset(query, rs);
    EXPECT_EQ(rs.state(), ado::StateClosed);
    ASSERT_EQ(prompts().records().size(), 1u);
    EXPECT_TRUE(prompts().records()[0].text.contains(QStringLiteral("is damaged")))
        << prompts().records()[0].text.toStdString();
    EXPECT_TRUE(sameConnection());
    EXPECT_EQ(m_window.shown, 0);
}
