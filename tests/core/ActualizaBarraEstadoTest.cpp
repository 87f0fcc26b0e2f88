// The main window's status bar on a SQLite ERP: connection facts filled once, the cash box's row made
// when it is missing, and the message of the moment at every call.
#include "GDbOnSqlite.h"
#include "SqliteFixture.h"
#include "TestSupport.h"
#include "core/Globals.h"
#include "core/ui/StatusBarPanels.h"
#include "db/DB_Dll.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"

#include <QLabel>
#include <QRegularExpression>
#include <QStatusBar>

class StatusBarTest : public PromptTest {
protected:
    void SetUp() override {
        PromptTest::SetUp();
        SqliteFixture::create(
            folder(), QStringLiteral("ERP"),
            QStringLiteral("CREATE TABLE V_TA_Cajas (IdCajas VARCHAR(4) COLLATE SQLSERVER_CI NOT NULL,"
                           " Descripcion VARCHAR(40) COLLATE SQLSERVER_CI NULL);"
                           "INSERT INTO V_TA_Cajas VALUES ('   2', 'Caja del salon');"));
        ASSERT_TRUE(openGDbOnSqlite(folder()));
        gDB().gUsuario = QStringLiteral("ERP");
        gDB().gEsAdmin = true;
        m_bar.resize(3000, 24); // wider than a 16-bit count of twips could hold
        addStatusPanels(&m_bar);
    }
    QLabel* panel(const char* key) { return m_bar.findChild<QLabel*>(QLatin1String(key)); }
    QStringList cashBoxes() {
        QStringList out;
        Recordset rs = gDB().gCnn().execute(QStringLiteral("SELECT IdCajas, Descripcion FROM V_TA_Cajas ORDER BY 1"));
        for (; !rs.eof(); rs.moveNext())
            out << rs.value(QStringLiteral("IdCajas")).toString() + u'|' +
                       rs.value(QStringLiteral("Descripcion")).toString();
        return out;
    }

    QStatusBar m_bar;
};

TEST_F(StatusBarTest, FirstCallFillsTheFactsAndGivesTheCashBoxItsRow) {
    gCaja.clear();
    gUsuarioSistema = QStringLiteral("ANA");
    ActualizaBarraEstado(&m_bar, QStringLiteral("Publicar catalogo "));

    EXPECT_EQ(gCaja, QStringLiteral("1"));
    EXPECT_EQ(cashBoxes(), QStringList({QStringLiteral("   1|CAJA 1"), QStringLiteral("   2|Caja del salon")}));
    EXPECT_EQ(panel("CAJA")->text(), QStringLiteral("1 CAJA 1"));
    EXPECT_EQ(panel("CAJA")->toolTip(), QStringLiteral("1 CAJA 1"));
    EXPECT_EQ(panel("SERVER")->text(), QStringLiteral("Srv: sqlite:") + folder());
    EXPECT_EQ(panel("USUARIO")->text(), QStringLiteral("Uid: ANA"));
    EXPECT_EQ(panel("BASEDEDATOS")->toolTip(), QStringLiteral("Db: ERP"));
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^V\\.\\d+\\.\\d+\\.\\d+$")).match(panel("VERSION")->text()).hasMatch());
    EXPECT_EQ(panel("MENSAJE")->text(), QStringLiteral("Publicar catalogo "));
    const QList<QLabel*> panels = m_bar.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(panels.size(), 7);
    const int widths[] = {150, 450, 450, 450, 300, 300, 900};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(panels[i]->maximumWidth(), widths[i]) << "panel " << i + 1;
    saveScreenshot(&m_bar, QStringLiteral("status-bar"));

    // A second call only changes the message.
    gDB().gServidor = QStringLiteral("otro");
    gCaja = QStringLiteral("7");
    m_bar.resize(1000, 24);
    ActualizaBarraEstado(&m_bar, QStringLiteral("Subiendo"));
    EXPECT_EQ(panel("MENSAJE")->text(), QStringLiteral("Subiendo"));
    EXPECT_EQ(panel("SERVER")->text(), QStringLiteral("Srv: sqlite:") + folder());
    EXPECT_EQ(panel("CAJA")->text(), QStringLiteral("1 CAJA 1"));
    EXPECT_EQ(panels[0]->maximumWidth(), 150);
    EXPECT_EQ(cashBoxes().size(), 2);
}

TEST_F(StatusBarTest, CashBoxFromTheCommandLine) {
    const struct {
        const char* cashBox;
        const char* panel;
        int rows;
    } cases[] = {
        {"2", "2 Caja del salon", 1}, // an existing row is only read
        {"9'9", "9'9 CAJA 9'9", 2},   // a quote in the number stays data
        {"1); DROP TABLE V_TA_Cajas; --", "1); DROP TABLE V_TA_Cajas; -- CAJA 1); DROP TABLE V_TA_Cajas; --", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cashBox);
        QStatusBar bar;
        addStatusPanels(&bar);
        gCaja = QString::fromUtf8(c.cashBox);
        ActualizaBarraEstado(&bar, QString());
        EXPECT_EQ(bar.findChild<QLabel*>(QStringLiteral("CAJA"))->text(), QString::fromUtf8(c.panel));
        EXPECT_EQ(cashBoxes().size(), c.rows);
        // Without an application user the database login shows.
        EXPECT_EQ(bar.findChild<QLabel*>(QStringLiteral("USUARIO"))->text(), QStringLiteral("Uid: ERP"));
    }
}
