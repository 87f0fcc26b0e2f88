// The script runner on a real connection: statements in order, inside the transaction calls.
#include "BackendParam.h"
#include "MariaDbFixture.h"
#include "TestSupport.h"

#include "db/DB_Dll.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"

#include <QFile>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// Fixture run once per backend: SQLite opens a DEMO.sqlite file in the test folder, while MariaDB
// uses the test server with a database of its own.
class DbScriptRunnerTest : public PromptTest, public ::testing::WithParamInterface<Db> {
protected:
    void SetUp() override {
        PromptTest::SetUp();
        if (GetParam() == Db::Sqlite) {
            sqlite3* raw = nullptr;
            // sqlite3_open creates the file, which is closed at once so the connection opened
            // below finds it already there.
            ASSERT_EQ(sqlite3_open(QFile::encodeName(path(QStringLiteral("DEMO.sqlite"))).constData(), &raw),
                      SQLITE_OK);
            sqlite3_close(raw);
            m_db.gServidor = QStringLiteral("sqlite:") + folder();
            m_db.gDBName = QStringLiteral("DEMO");
        } else {
            MariaDbServer server;
            REQUIRE_MARIADB(server);
            m_db.gConnString = server.connectionText();
        }
        m_db.OpenServerADODB(false, 3, m_db.gConnString, false, false);
        ASSERT_TRUE(m_db.gOpenFlag);
        ASSERT_EQ(m_db.gCnn().state(), 1);
        if (GetParam() == Db::MariaDb) {
            // Tests run in parallel processes against one server: each works in a database of its own.
            m_ownDatabase = QStringLiteral("em_tavelin_script_%1").arg(getpid());
            m_db.gCnn().execute(QStringLiteral("CREATE DATABASE IF NOT EXISTS ") + m_ownDatabase);
            m_db.gCnn().setDefaultDatabase(m_ownDatabase);
        }
        // Dropping the table first keeps a table left over from an earlier run from making CREATE
        // fail.
        m_db.gCnn().execute(QStringLiteral("DROP TABLE IF EXISTS ScriptPrueba"));
        m_db.gCnn().execute(QStringLiteral("CREATE TABLE ScriptPrueba (Codigo INT PRIMARY KEY, Nombre VARCHAR(40))"));
    }
    void TearDown() override {
        // Cleanup runs only on an open link, and its errors are swallowed so close() and
        // PromptTest::TearDown are always reached.
        if (m_db.gCnn().state() == 1) {
            try {
                // A transaction left open by a failing test is rolled back before the DROP.
                if (m_db.gCnn().inTransaction())
                    m_db.gCnn().rollbackTrans();
                m_db.gCnn().execute(QStringLiteral("DROP TABLE IF EXISTS ScriptPrueba"));
            } catch (const RuntimeError&) {
            }
            if (!m_ownDatabase.isEmpty()) {
                try {
                    m_db.gCnn().execute(QStringLiteral("DROP DATABASE IF EXISTS ") + m_ownDatabase);
                } catch (const RuntimeError&) {
                }
            }
            m_db.gCnn().close();
        }
        PromptTest::TearDown();
    }
    // Rows come back as "Codigo=Nombre" in key order, for example "2=Dos".
    QStringList rows() {
        QStringList out;
        Recordset rs;
        rs.open(QStringLiteral("SELECT Codigo, Nombre FROM ScriptPrueba ORDER BY Codigo"), m_db.gCnn());
        for (; !rs.eof(); rs.moveNext())
            out << rs.field(0).value().toString() + u'=' + rs.field(1).value().toString();
        rs.close();
        return out;
    }
    DB_Dll m_db;
    QString m_ownDatabase;
};

} // namespace

TEST_P(DbScriptRunnerTest, TransactionScriptRunsInOrder) {
    QString script = QStringLiteral("SET NOCOUNT ON\r\nBEGIN TRANSACTION\r\n"
                                    "INSERT INTO ScriptPrueba (Codigo, Nombre) VALUES (1, 'uno')\r\n"
                                    "INSERT INTO ScriptPrueba (Codigo, Nombre) VALUES (2, 'dos')\r\nGO\r\n"
                                    "UPDATE ScriptPrueba SET Nombre = 'Dos' WHERE Codigo = 2\r\n"
                                    "COMMIT TRANSACTION");
    // The runner adds to the count it is given: starting at 5, three statements that each touch
    // one row leave 8.
    long affected = 5;
    EXPECT_EQ(m_db.EjecutaScriptSQL(script, affected), QString());
    EXPECT_EQ(affected, 8);
    // Each statement is taken out of the script as it runs, so an empty script means all of them
    // ran.
    EXPECT_EQ(script, QString());
    EXPECT_FALSE(m_db.gCnn().inTransaction());
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("1=uno"), QStringLiteral("2=Dos")}));
}

TEST_P(DbScriptRunnerTest, FailureInTheMiddleLeavesTheRestAndRollsBack) {
    QString script = QStringLiteral("BEGIN TRANSACTION\r\n"
                                    "INSERT INTO ScriptPrueba (Codigo, Nombre) VALUES (1, 'uno')\r\n"
                                    "INSERT INTO ScriptPrueba (Codigo, Nombre) VALUES (1, 'repetido')\r\n"
                                    "INSERT INTO ScriptPrueba (Codigo, Nombre) VALUES (3, 'tres')\r\n"
                                    "COMMIT TRANSACTION");
    long affected = 0;
    // The second insert repeats key 1 and throws; affected is 1, from the first insert only.
    EXPECT_THROW(m_db.EjecutaScriptSQL(script, affected), RuntimeError);
    EXPECT_EQ(affected, 1);
    // The script now starts with the statement that failed, so a retry runs it again.
    EXPECT_TRUE(script.startsWith(QStringLiteral("INSERT INTO ScriptPrueba (Codigo, Nombre) VALUES (1, 'repetido')")))
        << script.toStdString();
    ASSERT_FALSE(m_db.gCnn().errors().isEmpty());
    EXPECT_EQ(m_db.gCnn().errors().item(0).nativeError, 2627);
    // The transaction is the caller's to end.
    EXPECT_TRUE(m_db.gCnn().inTransaction());
    QString rollback = QStringLiteral("ROLLBACK TRANSACTION");
    // ROLLBACK goes through the same runner, which ends the caller's transaction.
    m_db.EjecutaScriptSQL(rollback, affected);
    EXPECT_FALSE(m_db.gCnn().inTransaction());
    // The table is empty, which shows that even the first insert was undone.
    EXPECT_TRUE(rows().isEmpty());
}

TEST_P(DbScriptRunnerTest, StatementsWithoutKeywordsAreNotRun) {
    QString script = QStringLiteral("SELECT * FROM ScriptPrueba");
    long affected = 0;
    m_db.EjecutaScriptSQL(script, affected);
    // A script with only a plain SELECT is left as it was, with affected still at 0.
    EXPECT_EQ(script, QStringLiteral("SELECT * FROM ScriptPrueba"));
    EXPECT_EQ(affected, 0);
}

INSTANTIATE_DB_BACKENDS(DbScriptRunnerTest);
