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
#include <QTest>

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
    // The panels share the bar in the proportions 0.05, 0.15, 0.15, 0.15, 0.1, 0.1 and 0.3.
    const QList<QLabel*> panels = m_bar.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(panels.size(), 7);
    m_bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_bar));
    const double shares[] = {0.05, 0.15, 0.15, 0.15, 0.1, 0.1, 0.3};
    int total = 0;
    for (QLabel* p : panels)
        total += p->width();
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(panels[i]->width(), total * shares[i], 2) << "panel " << i + 1;
    saveScreenshot(&m_bar, QStringLiteral("status-bar"));

    // A second call only changes the message.
    gDB().gServidor = QStringLiteral("otro");
    gCaja = QStringLiteral("7");
    m_bar.resize(1000, 24);
    ActualizaBarraEstado(&m_bar, QStringLiteral("Subiendo"));
    EXPECT_EQ(panel("MENSAJE")->text(), QStringLiteral("Subiendo"));
    EXPECT_EQ(panel("SERVER")->text(), QStringLiteral("Srv: sqlite:") + folder());
    EXPECT_EQ(panel("CAJA")->text(), QStringLiteral("1 CAJA 1"));
    EXPECT_EQ(cashBoxes().size(), 2);
}

// At any width every panel shows its whole text, side by side, except the server's, which shortens its
// own (its tooltip keeps it whole); a wider bar gives the panels more room. Panels once kept the widths of
// the first call: "Uid: SUPERVISO" and the date were cut, and the bar did not follow the window.
TEST_F(StatusBarTest, PanelsFollowTheBarAndKeepTheirText) {
    gDB().gServidor = QStringLiteral("sqlite:/srv/erp/empresas/sucursal-centro/datos");
    gUsuarioSistema = QStringLiteral("SUPERVISO");
    ActualizaBarraEstado(&m_bar, QStringLiteral("Publicar catalogo "));
    m_bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_bar));
    const QList<QLabel*> panels = m_bar.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(panels.size(), 7);
    int messageWidth = 0;
    for (int width : {m_bar.minimumSizeHint().width(), 683, 1200}) {
        SCOPED_TRACE(width);
        m_bar.resize(width, 24);
        QCoreApplication::processEvents();
        int right = -1;
        for (QLabel* p : panels) {
            EXPECT_GT(p->x(), right) << p->objectName().toStdString() << " overlaps the panel before it";
            right = p->geometry().right();
            if (p->objectName() != QLatin1String("SERVER")) {
                EXPECT_GE(p->contentsRect().width() - 2 * p->margin(), p->fontMetrics().horizontalAdvance(p->text()))
                    << p->text().toStdString();
            }
        }
        EXPECT_LE(right, m_bar.width());
        EXPECT_EQ(m_bar.findChild<QLabel*>(QStringLiteral("SERVER"))->toolTip(),
                  QStringLiteral("Srv: ") + gDB().gServidor);
        EXPECT_GT(panels[6]->width(), messageWidth) << "wider with the bar";
        messageWidth = panels[6]->width();
    }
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
