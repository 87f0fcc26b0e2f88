// Opening a recordset lets pending events run; what they start or close waits for the opening to end.
#include "GDbOnSqlite.h"
#include "SqliteFixture.h"
#include "TestSupport.h"
#include "db/DB_Dll.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"
#include "platform/util/WorkGuard.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

class RecordsetEventsTest : public PromptTest {
protected:
    void SetUp() override {
        PromptTest::SetUp();
        SqliteFixture::create(folder(), QStringLiteral("ERP"), QStringLiteral("CREATE TABLE T (A INT);"));
        ASSERT_TRUE(openGDbOnSqlite(folder()));
    }
};

// singleShot(0) only queues the lambda; it runs when AbrirRecordset lets pending events run during
// the opening, which ran confirms.
TEST_F(RecordsetEventsTest, ACloseOrAStartFromAnEventWaitsForTheOpeningToEnd) {
    QWidget window;
    window.show();
    bool ran = false, startedInside = true;
    QTimer::singleShot(0, &window, [&] {
        ran = true;
        startedInside = WorkGuard().started();
        window.close();
    });
    Recordset rs;
    QString sql = QStringLiteral("SELECT A FROM T");
    gDB().AbrirRecordset(sql, rs);
    EXPECT_EQ(rs.state(), ado::StateOpen);
    ASSERT_TRUE(ran);
    // Inside the opening WorkGuard reports no start, and the close asked for in the event is held
    // back until the opening ends, so the window is still visible.
    EXPECT_FALSE(startedInside);
    EXPECT_TRUE(window.isVisible());
    // Processing events now delivers the close that was held back.
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.isVisible());
}
