// The code search control against the loopback MariaDB: the real settings procedure, a search and an add
// with quotes and backslashes in the typed text.
#include "CodeSearchFixture.h"
#include "MariaDbFixture.h"
#include "UserInput.h"

#include <QTest>
#include <unistd.h>

namespace {
// Each test gets its own database on the MariaDB server, holding a settings table, a settings
// procedure, a state table and an article table. A control on a shown host form is pointed at that
// database, and an admin connection is kept to build the database and to read back what the
// control wrote.
class CodeSearchMariaDbTest : public PromptTest {
protected:
    void SetUp() override {
        PromptTest::SetUp();
        REQUIRE_MARIADB(m_server);
        m_admin.open(m_server.connectionText());
        // Tests run in parallel processes against one server: each works in a database of its own.
        m_database = QStringLiteral("em_tavelin_codesearch_%1").arg(getpid());
        // The drop comes before the create because a database left behind under the same name,
        // from an earlier run whose process had the same id, would make CREATE DATABASE fail.
        m_admin.execute(QStringLiteral("DROP DATABASE IF EXISTS ") + m_database);
        m_admin.execute(QStringLiteral("CREATE DATABASE ") + m_database);
        // The statements below land in the new database and not in the database named by the
        // server's connection text.
        m_admin.setDefaultDatabase(m_database);
        for (const char* sql : {
                 "CREATE TABLE TA_CONFIGURACION (CLAVE VARCHAR(50), VALOR VARCHAR(255), VALORAUX VARCHAR(4000))",
                 "INSERT INTO TA_CONFIGURACION VALUES ('Mensaje_Bienvenida', '', 'Hola, bienvenido'), "
                 "('DeshabilitaBusquedaCodigoArt', 'si', '')",
                 "CREATE PROCEDURE sp1_getCfg (IN Campo CHAR(50)) SELECT VALOR AS Valor, VALORAUX AS ValorAux FROM "
                 "TA_CONFIGURACION WHERE CLAVE = Campo",
                 "CREATE TABLE TA_ESTADOS (CODIGO CHAR(4) PRIMARY KEY, DESCRIPCION CHAR(50))",
                 "INSERT INTO TA_ESTADOS VALUES ('   1', 'O''Neil \\\\ hijos'), ('   2', 'Otro')",
                 "CREATE TABLE MA_ARTICULOS (IDARTICULO VARCHAR(25), DESCRIPCION VARCHAR(60))",
             })
            m_admin.execute(QString::fromUtf8(sql));
        host = std::make_unique<QWidget>();
        host->resize(420, 420);
        control = std::make_unique<BusquedaCodigo>(host.get());
        // The host is shown and activated before the connection is set, so that keys and clicks
        // sent through the window reach the control.
        host->show();
        host->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
        // Only the DATABASE= item is swapped for the per-process name. If the server's text spells
        // that item in any other way, replace changes nothing and the control works in the
        // server's own database.
        control->setConnString(m_server.connectionText().replace(QStringLiteral("DATABASE=") + m_server.database,
                                                                 QStringLiteral("DATABASE=") + m_database));
    }
    void TearDown() override {
        // The control is a child of the host, so it is reset first. Resetting the host first would
        // make Qt delete the control with its parent, and the unique_ptr would then delete it a
        // second time.
        control.reset();
        host.reset();
        // The drop runs only on an open admin connection, and its RuntimeError is swallowed, so
        // PromptTest::TearDown is still reached when cleanup fails.
        if (m_admin.state() == ado::StateOpen) {
            try {
                m_admin.execute(QStringLiteral("DROP DATABASE IF EXISTS ") + m_database);
            } catch (const RuntimeError&) {
            }
        }
        PromptTest::TearDown();
    }
    // findChild returns null when no child of that type and name exists, and the tests then
    // dereference it.
    QLineEdit* box() const { return control->findChild<QLineEdit*>(QStringLiteral("TxtBusqueda")); }
    QListWidget* list() const { return control->findChild<QListWidget*>(QStringLiteral("LstBusqueda")); }

    MariaDbServer m_server;
    Connection m_admin;
    QString m_database;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<BusquedaCodigo> control;
};
} // namespace

// The first availability call opens the connection: the article view is refused by the 'si'
// setting, yet the connection is open afterwards. An unknown key gives a single space. The welcome
// key has an empty value, so its auxiliary text is returned and is also written to aux.
TEST_F(CodeSearchMariaDbTest, SettingsComeFromTheProcedure) {
    EXPECT_FALSE(control->BusquedaDisponible(QStringLiteral("V_MA_ARTICULOS")));
    ASSERT_TRUE(control->ConexionAbierta());
    EXPECT_TRUE(control->BusquedaDisponible(QStringLiteral("MA_ARTICULOS")));
    QString aux;
    EXPECT_EQ(control->sp_Cfg(QStringLiteral("NoExiste"), aux), QStringLiteral(" "));
    EXPECT_EQ(control->sp_Cfg(QStringLiteral("Mensaje_Bienvenida"), aux), QStringLiteral("Hola, bienvenido"));
    EXPECT_EQ(aux, QStringLiteral("Hola, bienvenido"));
}

// The typed search text holds a quote and a backslash and matches exactly one row. After Ctrl+A
// and Backspace empty the box, a text built like an injected statement is added through imgMas. It
// receives code 3, the next after the two stored codes, and is stored as '   3'. The stored
// description is read back equal to the typed text, and no message box was shown.
TEST_F(CodeSearchMariaDbTest, QuotesAndBackslashesAreSearchedAndWrittenAsTyped) {
    ASSERT_TRUE(control->BusquedaDisponible(QStringLiteral("TA_ESTADOS")));
    userinput::click(box());
    userinput::typeKeys(box(), QStringLiteral("'Neil \\"));
    ASSERT_EQ(list()->count(), 1);
    EXPECT_TRUE(list()->item(0)->text().startsWith(QStringLiteral("O'Neil \\ hijos")));

    userinput::press(box(), Qt::Key_A, Qt::ControlModifier);
    userinput::press(box(), Qt::Key_Backspace);
    const QString typed = QStringLiteral("D'Arc \\n' OR 1=1 --");
    userinput::typeKeys(box(), typed);
    userinput::click(control->findChild<QLabel*>(QStringLiteral("imgMas")));
    EXPECT_EQ(control->codigo, QStringLiteral("3"));
    Recordset rs = m_admin.execute(QStringLiteral("SELECT DESCRIPCION FROM TA_ESTADOS WHERE CODIGO = '   3'"));
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.value(QStringLiteral("DESCRIPCION")).toString().trimmed(), typed);
    EXPECT_TRUE(prompts().records().empty());
}
