// Cutting a T-SQL script into the steps the script runner executes.
#include "TestSupport.h"

#include "db/DB_Dll.h"
#include "db/SqlScript.h"

namespace {

using K = ScriptStep::Kind;

// One step as the test expects it: its kind and its exact statement text.
struct Expected {
    K kind;
    const char* statement;
};

// Runs prepare and then cut, the same chain the script runner uses. The count is asserted first,
// which keeps the indexing into steps in range.
void expectSteps(const QString& script, std::initializer_list<Expected> expected) {
    const std::vector<ScriptStep> steps = SqlScript::cut(SqlScript::prepare(script));
    ASSERT_EQ(steps.size(), expected.size()) << script.toStdString();
    size_t i = 0;
    for (const Expected& e : expected) {
        EXPECT_EQ(steps[i].kind, e.kind) << i << " of " << script.toStdString();
        EXPECT_EQ(steps[i].statement, QString::fromUtf8(e.statement)) << i << " of " << script.toStdString();
        ++i;
    }
}

} // namespace

// SET NOCOUNT in either case becomes blank, and a GO between statements is removed. A lone CR
// becomes a space while a lone LF stays. BEGIN TRANSACTION and BEGIN TRANS become SET TRANSACTION,
// COMMIT and ROLLBACK lose their transaction word, and BEGIN TRAN is left untouched.
TEST(SqlScriptPrepare, SeparatorsLinesAndTransactionWords) {
    const struct {
        const char *in, *out;
    } cases[] = {
        {"SET NOCOUNT ON\r\nINSERT INTO T VALUES (1)\r\nset nocount off", " INSERT INTO T VALUES (1) "},
        {"CREATE TABLE A (x int) GO CREATE TABLE B (y int)", "CREATE TABLE A (x int) CREATE TABLE B (y int)"},
        {"CREATE TABLE A (x int)\r\nGO\r\nDROP TABLE B", "CREATE TABLE A (x int) DROP TABLE B"},
        {"CREATE TABLE A (x int)\r\ngo DROP TABLE B", "CREATE TABLE A (x int) DROP TABLE B"},
        // A GO at the very start or at the very end stays.
        {"GO\r\nDROP TABLE B\r\nGO", "GO DROP TABLE B GO"},
        {"a\rb\nc", "a b\nc"},
        {"BEGIN TRANSACTION x begin trans y", "SET TRANSACTION x SET TRANSACTION y"},
        {"COMMIT TRANSACTION COMMIT TRANS ROLLBACK TRANSACTION ROLLBACK TRANS", "COMMIT COMMIT ROLLBACK ROLLBACK"},
        {"BEGIN TRAN", "BEGIN TRAN"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SqlScript::prepare(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// After prepare the script reads SET TRANSACTION, two INSERTs and COMMIT. Each starts its own
// step, and each step's kind comes from its keyword.
TEST(SqlScriptCut, TransactionWithTwoInserts) {
    expectSteps(QStringLiteral("BEGIN TRANSACTION\r\nINSERT INTO T (a) VALUES (1)\r\nINSERT INTO T (a) VALUES (2)\r\n"
                               "COMMIT TRANSACTION"),
                {{K::BeginTrans, "SET TRANSACTION"},
                 {K::Execute, "INSERT INTO T (a) VALUES (1)"},
                 {K::Execute, "INSERT INTO T (a) VALUES (2)"},
                 {K::CommitTrans, "COMMIT"}});
}

// SELECT and EXEC do not start a step, so a script holding only them yields nothing.
TEST(SqlScriptCut, EdgeCases) {
    // Nothing to run without a keyword.
    expectSteps(QStringLiteral("SELECT * FROM T"), {});
    expectSteps(QStringLiteral("EXEC sp_x 1"), {});
    // Text before the first keyword is dropped.
    expectSteps(QStringLiteral("-- alta\r\nUPDATE T SET a = 1"), {{K::Execute, "UPDATE T SET a = 1"}});
    // A keyword inside a statement starts a new one there, also inside quotes.
    expectSteps(QStringLiteral("CREATE TABLE A (id int REFERENCES B ON DELETE CASCADE)"),
                {{K::Execute, "CREATE TABLE A (id int REFERENCES B ON"}, {K::Execute, "DELETE CASCADE)"}});
    // Quotes are not honoured: the UPDATE inside the literal starts a new step.
    expectSteps(QStringLiteral("INSERT INTO L (t) VALUES ('UPDATE hecho')"),
                {{K::Execute, "INSERT INTO L (t) VALUES ('"}, {K::Execute, "UPDATE hecho')"}});
    // The existence test is cut off as its own statement; the CREATE runs on its own.
    expectSteps(QStringLiteral("IF NOT EXISTS (SELECT * FROM sysobjects WHERE name = 'X')\r\nCREATE TABLE X (a int)"),
                {{K::Execute, "IF NOT EXISTS (SELECT * FROM sysobjects WHERE name = 'X')"},
                 {K::Execute, "CREATE TABLE X (a int)"}});
    // BEGIN TRAN is not a transaction statement; a lone ROLLBACK is.
    expectSteps(QStringLiteral("BEGIN TRAN\r\nDELETE FROM T\r\nROLLBACK"),
                {{K::Execute, "DELETE FROM T"}, {K::RollbackTrans, "ROLLBACK"}});
    // Keywords are matched in lower case too: grant and alter each start a step.
    expectSteps(QStringLiteral("grant select on T to u\r\nalter table T add b int"),
                {{K::Execute, "grant select on T to u"}, {K::Execute, "alter table T add b int"}});
}

// Here cut runs on the raw text, without prepare. restFrom is the offset in that text where the
// rest after each step begins. After DELETE FROM A it points at DROP; after the last step it is
// the end, so mid gives an empty string. The leading x is dropped.
TEST(SqlScriptCut, RestIsWhatFollowsEachStep) {
    const QString script = QStringLiteral("x DELETE FROM A DROP TABLE B");
    const auto steps = SqlScript::cut(script);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(script.mid(steps[0].restFrom), QStringLiteral("DROP TABLE B"));
    EXPECT_EQ(script.mid(steps[1].restFrom), QString());
}

// DescartaSentenciaSQL blanks both the returned text and the argument it takes by reference, for
// SET NOCOUNT ON and for a bare if not exists test. An IF EXISTS followed by a DROP comes back
// whole.
TEST(SqlScriptCut, DiscardedStatements) {
    DB_Dll db;
    for (const char* s : {"SET NOCOUNT ON", "if not exists (select 1)"}) {
        QString statement = QString::fromUtf8(s);
        EXPECT_EQ(db.DescartaSentenciaSQL(statement), QString());
        EXPECT_EQ(statement, QString());
    }
    QString kept = QStringLiteral("IF EXISTS (SELECT 1) DROP TABLE T");
    EXPECT_EQ(db.DescartaSentenciaSQL(kept), QStringLiteral("IF EXISTS (SELECT 1) DROP TABLE T"));
}
