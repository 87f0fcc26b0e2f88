// The access record written at the end of start-up, and the server name start-up keeps.
#include "StartupFixture.h"

#include "core/AccessRecord.h"
#include "platform/korvex/ClsEquipo.h"
#include "platform/util/ProgramFolder.h"

namespace {

// Fixture on top of the connected start-up: it grants the VENDEDOR user the menu task T01, whose
// program is this test executable, so the access record can find a task for the running program.
class AccessRecordTest : public ConnectedStartupTest {
protected:
    void SetUp() override {
        ConnectedStartupTest::SetUp();
        // After a fatal failure in the base set-up there is no usable database, and inserting rows
        // would only add further errors.
        if (HasFatalFailure())
            return;
        // The menu task that serves the running program (these tests' executable).
        erp(QStringLiteral("INSERT INTO TA_MENU VALUES ('T01', '%1.exe', 'Tarea de prueba')")
                .arg(paths::executableName()));
        // OneRowWithTheUsersTask expects this grant to match the session user "vendedor ", with
        // its trailing blank and lower case.
        erp(QStringLiteral("INSERT INTO TA_TAREAS VALUES ('VENDEDOR', 'T01')"));
    }
    // One Control_Acceso row held as text. Ingreso is formatted to the second so that it can be
    // compared with the time the clock guard holds.
    struct Row {
        QString maquina, usuario, formulario, tarea, ingreso, userName;
    };
    // Every row of Control_Acceso, in the order the database returns them. Tests that expect a
    // single row check the size first.
    std::vector<Row> rows() {
        std::vector<Row> out;
        for (Recordset rs = erp(QStringLiteral("SELECT * FROM Control_Acceso")); !rs.eof(); rs.moveNext()) {
            // Reads a named column as text. Ingreso is read separately because it is a date.
            const auto text = [&rs](const char* c) { return rs.value(QLatin1String(c)).toString(); };
            out.push_back({text("Maquina"), text("Usuario"), text("Formulario"), text("Tarea"),
                           rs.value(QStringLiteral("Ingreso")).toDate().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                           text("NombreUsuario")});
        }
        return out;
    }
};

// One call writes one row. The machine, user and program are upper-cased, the granted task's
// description is upper-cased, Ingreso is the held time and NombreUsuario is the user exactly as
// typed. No prompt appears.
TEST_F(AccessRecordTest, OneRowWithTheUsersTask) {
    // The clock is held so that Ingreso can be compared exactly, seconds included.
    TestClockGuard clock(QDateTime(QDate(2026, 7, 4), QTime(21, 5, 9)));
    gUsuarioSistema = QStringLiteral("vendedor ");
    RegistraIngresoTarea(QString());
    const std::vector<Row> r = rows();
    ASSERT_EQ(r.size(), 1u);
    // The machine is the workstation's name, trimmed and upper-cased.
    EXPECT_EQ(r[0].maquina, ClsEquipo::instance().NombreEquipo().trimmed().toUpper());
    EXPECT_EQ(r[0].usuario, QStringLiteral("VENDEDOR"));
    EXPECT_EQ(r[0].formulario, paths::executableName().toUpper());
    EXPECT_EQ(r[0].tarea, QStringLiteral("TAREA DE PRUEBA"));
    EXPECT_EQ(r[0].ingreso, QStringLiteral("2026-07-04 21:05:09"));
    // NombreUsuario keeps the trailing blank and the lower case that Usuario loses.
    EXPECT_EQ(r[0].userName, QStringLiteral("vendedor "));
    EXPECT_TRUE(prompts().records().empty());
}

// With no granted task, the stored task is the program's name under the login DEMO or the third
// case's login, and empty under sa. An empty session user is replaced by the login.
TEST_F(AccessRecordTest, WithoutAGrantedTaskTheTaskDependsOnTheLogin) {
    const struct Case {
        const char* name;
        QString user;
        QString login; ///< gDB's login user
        QString task;
    } cases[] = {
        {"the database's own login", QStringLiteral("O'Brien"), QStringLiteral("DEMO"), paths::executableName()},
        {"another login", QStringLiteral("O'Brien"), QStringLiteral("sa"), QString()},
        {"the suite's master operator", QStringLiteral("O'Brien"), QStringLiteral("operador maestro rtvq"),
         paths::executableName()},
        {"nobody logged in yet: the login", QString(), QStringLiteral("DEMO"), paths::executableName()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty table, so rows() sees only that case's own row.
        erp(QStringLiteral("DELETE FROM Control_Acceso"));
        gDB().gUsuario = c.login;
        gUsuarioSistema = c.user;
        RegistraIngresoTarea(QString());
        const std::vector<Row> r = rows();
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].tarea, c.task.toUpper());
        // An empty session user falls back to the login. The fourth case therefore expects DEMO in
        // both name columns and in gUsuarioSistema.
        const QString user = c.user.isEmpty() ? c.login : c.user;
        // Apostrophes are data: stored as typed, and the session keeps them.
        EXPECT_EQ(r[0].userName, user);
        EXPECT_EQ(r[0].usuario, user.toUpper());
        // The call writes the name it chose back into gUsuarioSistema.
        EXPECT_EQ(gUsuarioSistema, user);
    }
}

// The rules match names regardless of case ("caja2" meets CAJA2). FiledAs records the rule's
// program together with its granted task. NoRights records the name itself with an empty task.
// NoRecord writes no row.
TEST_F(AccessRecordTest, TheSuitesNameRules) {
    gUsuarioSistema = QStringLiteral("VENDEDOR");
    accessNameRules() = {{QStringLiteral("CAJA2"), AccessNameRule::Kind::FiledAs, paths::executableName()},
                         {QStringLiteral("INFORMES"), AccessNameRule::Kind::NoRights, QString()},
                         {QStringLiteral("RESGUARDO"), AccessNameRule::Kind::NoRecord, QString()}};
    RegistraIngresoTarea(QStringLiteral("caja2"));
    RegistraIngresoTarea(QStringLiteral("Informes"));
    RegistraIngresoTarea(QStringLiteral("RESGUARDO"));
    const std::vector<Row> r = rows();
    // Three calls give two rows because RESGUARDO's rule writes nothing. The rows are expected in
    // call order.
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].formulario, paths::executableName().toUpper());
    EXPECT_EQ(r[0].tarea, QStringLiteral("TAREA DE PRUEBA"));
    EXPECT_EQ(r[1].formulario, QStringLiteral("INFORMES"));
    EXPECT_EQ(r[1].tarea, QString());
}

// The CHECK constraint accepts only 'OTRA' as the machine, so the insert fails. The failure shows
// one "Aviso al Operador!" box and is also filed as one AUX_ERR row.
TEST_F(AccessRecordTest, AFailingInsertIsShownAndRecorded) {
    erp(QStringLiteral("DROP TABLE Control_Acceso"));
    erp(QStringLiteral("CREATE TABLE Control_Acceso (Maquina VARCHAR(50) NOT NULL CHECK (Maquina = 'OTRA'), "
                       "Usuario VARCHAR(50), Formulario VARCHAR(50), Tarea VARCHAR(60), Ingreso DATETIME, "
                       "NombreUsuario VARCHAR(50))"));
    gUsuarioSistema = QStringLiteral("VENDEDOR");
    // The queued Ok answers the box the failure raises, so the call returns.
    prompts().answer(mb::Ok);
    RegistraIngresoTarea(QString());
    ASSERT_EQ(prompts().records().size(), 1u);
    EXPECT_EQ(prompts().records()[0].title, QStringLiteral("Aviso al Operador!"));
    EXPECT_EQ(count(QStringLiteral("AUX_ERR")), 1);
}

// ObtieneIP drops everything up to the first slash and a ":port" suffix. A backslash instance name
// stays whole ("a/b/c" gives "b/c"). SQLite connection text, in either case, is returned untouched
// despite its colon.
TEST(ObtieneIP, KeepsTheBareServerName) {
    const struct Case {
        QString in, out;
    } cases[] = {
        {"erp-server:1433", "erp-server"},        {"tcp/erp-server", "erp-server"},
        {"tcp/erp-server:1433", "erp-server"},    {"a/b/c", "b/c"},
        {"SERVIDOR\\KORVEX", "SERVIDOR\\KORVEX"}, {"", ""},
        {"sqlite:/data/erp", "sqlite:/data/erp"}, {"SQLite:", "SQLite:"},
    };
    // The input is streamed so that a failure names its case.
    for (const Case& c : cases)
        EXPECT_EQ(ObtieneIP(c.in), c.out) << c.in.toStdString();
}

} // namespace
