// Which statement texts may be sent again after their link dropped: only those that change nothing.
#include "db/StatementEffect.h"

#include <gtest/gtest.h>

TEST(StatementEffect, OnlyQueriesWriteNothing) {
    const struct {
        const char* sql;
        bool mysql; ///< a backslash escapes inside a literal
        bool writesNothing;
    } cases[] = {
        {"SELECT Codigo FROM V_MA_ARTICULOS WHERE Codigo = '  1'", false, true},
        {"  select top 1 * from t with(nolock)", false, true},
        {"(SELECT 1) UNION (SELECT 2)", false, true},
        {"WITH c AS (SELECT 1 AS n) SELECT n FROM c", false, true},
        {"SELECT 1; SELECT 2", false, true},
        {"SELECT SLEEP(3)", true, true},
        {"SELECT REPLACE(Nombre, 'a', 'b'), [Update], `delete` FROM t", false, true},
        {"SELECT * FROM t WHERE Nota = 'insert; delete; it''s data'", false, true},
        {"-- INSERT INTO t VALUES (1)\nSELECT 1 /* DELETE */", false, true},
        {"# comment on MySQL\nSELECT 1", true, true},
        // Anything that changes data, the schema, the transaction, or runs code.
        {"INSERT INTO t VALUES (1)", false, false},
        {"INSERT INTO t VALUES (1); SELECT SLEEP(3)", true, false},
        {"SELECT 1; DELETE FROM t", false, false},
        {"SELECT 1 INSERT INTO t VALUES (1)", false, false}, // a T-SQL batch needs no ";"
        {"SELECT * INTO #copia FROM t", false, false},
        {"SELECT * FROM t INTO OUTFILE '/tmp/x'", true, false},
        {"WITH c AS (SELECT 1 AS n) DELETE FROM t", false, false},
        {"SELECT * FROM t FOR UPDATE", true, false},
        {"KILL CONNECTION_ID()", true, false},
        {"EXEC sp_algo", false, false},
        {"UPDATE t SET a = 1", false, false},
        {"BEGIN TRANSACTION SELECT 1", false, false},
        {"SHOW TABLES", true, false},                       // only SELECT and WITH are known to be queries
        {"SELECT 1 /*!50000 , (SELECT 1) */", true, false}, // MySQL runs such comments
        // A literal whose end depends on the server's escaping: on MySQL the DELETE is inside it.
        {"SELECT 'a\\'; DELETE FROM t; -- '", true, true},
        {"SELECT 'a\\'; DELETE FROM t; -- '", false, false},
        // Text that cannot be read through counts as a change.
        {"SELECT 'unterminated", false, false},
        {"SELECT 1 /* open comment", false, false},
        {"", false, false},
        {"   ;  ", false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatementEffect::writesNothing(QString::fromUtf8(c.sql), c.mysql), c.writesNothing)
            << c.sql << (c.mysql ? " (MySQL)" : "");
}
