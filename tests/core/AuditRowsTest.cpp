// Action and error rows on a SQLite ERP file.
#include "ConfigFixture.h"

#include "core/AuditRows.h"
#include "platform/korvex/ClsEquipo.h"
#include "platform/util/ProgramFolder.h"

// Fixture adding the action table and the error table to a SQLite ERP. The session user contains
// an apostrophe and there is an extra parameter, both of which the rows are expected to carry.
class AuditRows : public ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        // A skipped or failed base set-up leaves no database in which to build tables.
        if (IsSkipped() || HasFatalFailure())
            return;
        gUsuarioSistema = QStringLiteral("O'Brien");
        // Expected in Proceso after the program's name, separated by one blank.
        gParametroAdicional = QStringLiteral("|CATALOGO=3");
        // ActionRows expects values cut or padded to these widths: TC to 4, SYSTEMUSER to 255 and
        // Cuenta to 15.
        run(QStringLiteral(
                "CREATE TABLE V_MV_CPTEACCIONES (TC %1, IdComprobante %2, IdComplemento INT, Tipo_accion %1, "
                "FECHAHORA DATETIME, Usuario %2, PC %2, SYSTEMUSER %3, Proceso %3, ProcesoLote %3, Cuenta %4)")
                .arg(text(4), text(50), text(255), text(15)));
        run(QStringLiteral("CREATE TABLE AUX_ERR (Proceso %1, fecha DATETIME, Error INT, Descripcion %2, sql TEXT, "
                           "PC %3, Usuario %3)")
                .arg(text(255), text(250), text(50)));
    }
};
// These rows are checked on SQLite only.
INSTANTIATE_TEST_SUITE_P(Sqlite, AuditRows, ::testing::Values(Db::Sqlite), dbParamName);

// The flags choose the action letter. First alone gives A, second alone gives M, error with both
// gives ER and none gives B. Each case's row is read back by its voucher id.
TEST_P(AuditRows, ActionRows) {
    // 259 characters, more than the 255 that SYSTEMUSER keeps.
    const QString longText = QString(250, u'a') + QStringLiteral("bcdefghij");
    struct Case {
        const char* type;
        const char* complement;
        bool first, second, error;
        QString freeText;
        const char* account;
        // expected
        const char* tc;
        int complementId;
        const char* action;
        QString systemUser;
        const char* storedAccount;
    } cases[] = {
        {"", "0", true, false, false, "Intento de inicio de sesion fallido", "", "    ", 0, "A",
         "Intento de inicio de sesion fallido", ""},
        {" FC ", "", false, true, false, " x ", " 4.1.01 ", "  FC", 0, "M", "x", "4.1.01"},
        {"1", "12", true, true, true, longText, "1234567890123456789", "   1", 12, "ER", longText.left(255),
         "123456789012345"},
        {"NC", "3", false, false, false, "dijo 'hola'; x' OR '1'='1", "", "  NC", 3, "B", "dijo 'hola'; x' OR '1'='1",
         ""},
    };
    // n numbers the vouchers 0001-1, 0001-2 and so on, so each case's row can be selected alone.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        // Passed by reference, because an empty complement comes back as "0".
        QString complement = QLatin1String(c.complement);
        RegistraAccionComprobante(QLatin1String(c.type), QStringLiteral("0001-%1").arg(++n), complement, c.first,
                                  c.second, c.freeText, QLatin1String(c.account), c.error);
        EXPECT_EQ(complement, *c.complement ? QLatin1String(c.complement) : QLatin1String("0"));
        Recordset rs = gDB().gCnn().execute(
            QStringLiteral("SELECT * FROM V_MV_CPTEACCIONES WHERE IdComprobante = '0001-%1'").arg(n));
        ASSERT_EQ(rs.recordCount(), 1);
        // TC is trimmed and right-aligned in four characters: "" gives four blanks, " FC " gives "
        // FC" and "1" gives "   1".
        EXPECT_EQ(rs.value(QStringLiteral("TC")).toString(), QLatin1String(c.tc));
        EXPECT_EQ(rs.value(QStringLiteral("IdComplemento")).toInt32(), c.complementId);
        EXPECT_EQ(rs.value(QStringLiteral("Tipo_accion")).toString(), QLatin1String(c.action));
        // The free text is trimmed (" x " becomes "x") and cut to 255 characters.
        EXPECT_EQ(rs.value(QStringLiteral("SYSTEMUSER")).toString(), c.systemUser);
        // The account is trimmed and cut to 15, so "1234567890123456789" keeps its first 15
        // digits.
        EXPECT_EQ(rs.value(QStringLiteral("Cuenta")).toString(), QLatin1String(c.storedAccount));
        // The server's clock (here the program's own), the user, the machine and the run.
        EXPECT_EQ(rs.value(QStringLiteral("FECHAHORA")).toDate(), QDateTime(QDate(2026, 12, 12), QTime(10, 30)));
        EXPECT_EQ(rs.value(QStringLiteral("Usuario")).toString(), QStringLiteral("O'Brien"));
        EXPECT_EQ(rs.value(QStringLiteral("PC")).toString(), ClsEquipo::instance().NombreEquipo());
        const QString process = rs.value(QStringLiteral("Proceso")).toString();
        // Proceso is padded to the full 255 characters. Trimmed, it is the program's name, a blank
        // and the extra parameter.
        EXPECT_EQ(process.size(), 255);
        EXPECT_EQ(process.trimmed(), paths::executableName() + QStringLiteral(" |CATALOGO=3"));
        EXPECT_EQ(rs.value(QStringLiteral("ProcesoLote")).toString(), QString());
    }
    // No write reached the error log.
    EXPECT_EQ(errorLog(), QString());
}

// Each call writes one AUX_ERR row. An empty process name is replaced by the program's name and
// written back to the caller, while a given name is left as it is.
TEST_P(AuditRows, ErrorRows) {
    TestClockGuard clock(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 59)));
    QString process;
    // The doubled quote must be stored exactly as passed.
    const QString statement = QStringLiteral("UPDATE MA_CUENTAS SET Nombre = 'O''Brien' WHERE Codigo = '1'");
    // A description of 300 characters, more than the 250 that are stored.
    RegistraErrorSQL(statement, process, -2147217900, QString(300, u'd'));
    EXPECT_EQ(process, paths::executableName());
    QString named = QStringLiteral("Publicacion");
    RegistraErrorSQL(QStringLiteral("x"), named, 5, QStringLiteral("corta"));
    EXPECT_EQ(named, QStringLiteral("Publicacion"));

    // Ordered by Error, so -2147217900 comes before 5.
    Recordset rs = gDB().gCnn().execute(QStringLiteral("SELECT * FROM AUX_ERR ORDER BY Error"));
    ASSERT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs.value(QStringLiteral("Proceso")).toString(), paths::executableName());
    // The workstation's clock to the minute, stored as a date-time.
    EXPECT_EQ(rs.value(QStringLiteral("fecha")).toDate(), QDateTime(QDate(2026, 3, 4), QTime(5, 6)));
    EXPECT_EQ(rs.value(QStringLiteral("Error")).toInt32(), -2147217900);
    // The description is cut to 250 characters.
    EXPECT_EQ(rs.value(QStringLiteral("Descripcion")).toString(), QString(250, u'd'));
    EXPECT_EQ(rs.value(QStringLiteral("sql")).toString(), statement);
    EXPECT_EQ(rs.value(QStringLiteral("PC")).toString(), ClsEquipo::instance().NombreEquipo());
    EXPECT_EQ(rs.value(QStringLiteral("Usuario")).toString(), QStringLiteral("O'Brien"));
    rs.moveNext();
    EXPECT_EQ(rs.value(QStringLiteral("Proceso")).toString(), QStringLiteral("Publicacion"));
    // A short description is padded with blanks to 250.
    EXPECT_EQ(rs.value(QStringLiteral("Descripcion")).toString(), QStringLiteral("corta").leftJustified(250));
}

// With both tables gone no row can be written. Each function instead leaves a line in the error
// log naming itself and its table.
TEST_P(AuditRows, AMissingTableLosesTheRowButLeavesALine) {
    run(QStringLiteral("DROP TABLE V_MV_CPTEACCIONES"));
    run(QStringLiteral("DROP TABLE AUX_ERR"));
    QString complement;
    RegistraAccionComprobante(QString(), QString(), complement, true, false, QStringLiteral("x"), QString(), false);
    QString process;
    prompts().answer(mb::Abort); // the statement's own box
    RegistraErrorSQL(QStringLiteral("x"), process, 1, QStringLiteral("y"));
    const QString log = errorLog();
    EXPECT_TRUE(log.contains(QStringLiteral("RegistraAccionComprobante")) &&
                log.contains(QStringLiteral("V_MV_CPTEACCIONES")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("RegistraErrorSQL")) && log.contains(QStringLiteral("AUX_ERR")))
        << log.toStdString();
}
