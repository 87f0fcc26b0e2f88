// Statement lists run as one transaction: committed whole, or rolled back, recorded and reported.
#include "StartupFixture.h"

#include "core/GActualizarDatoScript.h"

namespace {

// Each test starts on a connected database with table PRUEBA holding row 1 and a table HIJO whose
// reference to PRUEBA is checked only at commit.
class GActualizarDatoScriptTest : public ConnectedStartupTest {
protected:
    void SetUp() override {
        ConnectedStartupTest::SetUp();
        // Without a connection the tables cannot be created, so the test stops here.
        if (HasFatalFailure())
            return;
        erp(QStringLiteral("CREATE TABLE PRUEBA (ID INT PRIMARY KEY, NOMBRE VARCHAR(20))"));
        // The parent's row is checked only at the commit.
        erp(QStringLiteral("CREATE TABLE HIJO (ID INT, PADRE INT REFERENCES PRUEBA(ID) DEFERRABLE INITIALLY "
                           "DEFERRED)"));
        erp(QStringLiteral("INSERT INTO PRUEBA VALUES (1, 'uno')"));
    }

    // Starts with failed set and the error at -1, so the tests can tell whether the routine wrote
    // them.
    struct Result {
        bool failed = true;
        int32_t nativeError = -1;
        QString script;
        QString errorText;
    };
    // Passes false for the fifth argument in every run; tolerateDuplicate and showMessage are the
    // only switches the tests vary.
    Result run(const QStringList& statements, bool tolerateDuplicate = false, bool showMessage = true) {
        Result r;
        GActualizarDatoScript(statements, r.failed, r.nativeError, tolerateDuplicate, false, r.script, r.errorText,
                              showMessage);
        return r;
    }
    // Rows in AUX_ERR, where failed lists are recorded.
    int errorRows() { return count(QStringLiteral("AUX_ERR")); }
};

// Blank entries run nothing; the returned script starts with "BEGIN TRANSACTION ", ends each
// statement with a carriage return, and shows none of the blank entry's spaces.
TEST_F(GActualizarDatoScriptTest, CommitsTheWholeList) {
    const Result r = run({QString(), QStringLiteral("INSERT INTO PRUEBA VALUES (2, 'dos')"), QStringLiteral("  "),
                          QStringLiteral("UPDATE PRUEBA SET NOMBRE = 'UNO' WHERE ID = 1")});
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.nativeError, 0);
    EXPECT_EQ(r.script,
              QStringLiteral("BEGIN TRANSACTION \r\r\rINSERT INTO PRUEBA VALUES (2, 'dos')\rUPDATE PRUEBA SET "
                             "NOMBRE = 'UNO' WHERE ID = 1\r"));
    EXPECT_EQ(count(QStringLiteral("PRUEBA")), 2);
    EXPECT_EQ(count(QStringLiteral("PRUEBA"), QStringLiteral("WHERE NOMBRE = 'UNO'")), 1);
    // The transaction must be closed after the commit.
    EXPECT_FALSE(gDB().gCnn().inTransaction());
    EXPECT_EQ(errorRows(), 0);
}

// A list of only blank entries leaves the error number as it was and returns no script.
TEST_F(GActualizarDatoScriptTest, ABlankListRunsNothing) {
    Result r;
    r.nativeError = 77;
    GActualizarDatoScript({QString(), QStringLiteral("   ")}, r.failed, r.nativeError, false, false, r.script,
                          r.errorText, true);
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.nativeError, 77);
    EXPECT_TRUE(r.script.isEmpty());
}

// The second insert repeats key 1, so the first insert is undone with it. Each run adds a row to
// AUX_ERR.
TEST_F(GActualizarDatoScriptTest, ADuplicateKeyRollsEverythingBack) {
    const QStringList list{QStringLiteral("INSERT INTO PRUEBA VALUES (2, 'dos')"),
                           QStringLiteral("INSERT INTO PRUEBA VALUES (1, 'otra vez')")};
    for (const bool tolerated : {false, true}) {
        SCOPED_TRACE(tolerated ? "tolerated" : "not tolerated");
        if (!tolerated)
            prompts().answer(mb::Ok);
        const size_t boxes = prompts().records().size();
        const Result r = run(list, tolerated);
        EXPECT_TRUE(r.failed);
        EXPECT_EQ(r.nativeError, 2627);
        EXPECT_EQ(count(QStringLiteral("PRUEBA")), 1) << "the first insert was kept";
        EXPECT_FALSE(gDB().gCnn().inTransaction());
        if (tolerated) {
            // The server's description alone, no box, and an error row without a description.
            EXPECT_FALSE(r.errorText.startsWith(QStringLiteral("2627 : ")));
            EXPECT_FALSE(r.errorText.isEmpty());
            EXPECT_EQ(prompts().records().size(), boxes);
            EXPECT_EQ(count(QStringLiteral("AUX_ERR"), QStringLiteral("WHERE Error = 2627 AND TRIM(Descripcion) = ''")),
                      1);
        } else {
            // Otherwise the text starts with the error number and " : ", holds one line break, and
            // is shown in a box.
            EXPECT_TRUE(r.errorText.startsWith(QStringLiteral("2627 : "))) << r.errorText.toStdString();
            EXPECT_EQ(r.errorText.count(QStringLiteral("\r\n")), 1);
            ASSERT_EQ(prompts().records().size(), boxes + 1);
            EXPECT_EQ(prompts().records().back().title, QStringLiteral("Aviso al Operador!"));
            EXPECT_EQ(prompts().records().back().text, r.errorText);
        }
    }
    // One AUX_ERR row for each of the two runs.
    EXPECT_EQ(errorRows(), 2);
}

// The insert succeeds, but its deferred reference to a missing parent fails at the commit with
// 547. The failure is rolled back, recorded and reported in one box.
TEST_F(GActualizarDatoScriptTest, ACommitTheServerRefusesIsAFailure) {
    prompts().answer(mb::Ok);
    const Result r = run({QStringLiteral("INSERT INTO HIJO VALUES (1, 99)")});
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.nativeError, 547);
    EXPECT_TRUE(r.errorText.startsWith(QStringLiteral("547 : "))) << r.errorText.toStdString();
    EXPECT_EQ(count(QStringLiteral("HIJO")), 0);
    EXPECT_FALSE(gDB().gCnn().inTransaction());
    EXPECT_EQ(count(QStringLiteral("AUX_ERR"), QStringLiteral("WHERE Error = 547")), 1);
    ASSERT_EQ(prompts().records().size(), 1u);
    EXPECT_EQ(prompts().records()[0].title, QStringLiteral("Aviso al Operador!"));
}

} // namespace
