// The real reconnect window driven by the database class's loop, against a server that never answers.
#include "db/ui/frmReconectar.h"
#include "LoopbackPorts.h"
#include "TestSupport.h"
#include "db/DB_Dll.h"
#include "db/ui/DbWindows.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"
#include "platform/util/Clock.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

class ReconnectWindowTest : public PromptTest {};

// AbrirRecordset cannot open the connection, so it drives the reconnect window. Each sleep of the
// test clock is a point where the form is sampled.
TEST_F(ReconnectWindowTest, ShowsEachAttemptAndCerrarSistemaEndsTheProgram) {
    TestClockGuard guard;
    TestClock* clock = &guard.clock();
    installDbWindows();
    auto* window = dynamic_cast<frmReconectarWindow*>(&ReconnectWindow::instance());
    ASSERT_NE(window, nullptr);

    DB_Dll& db = gDB();
    // Nothing listens on the closed port: every opening is refused at once.
    ClosedPort closed;
    // The server text carries the closed port; the final assertion expects the box to quote it in
    // parentheses.
    db.gServidor = QStringLiteral("127.0.0.1,%1").arg(closed.port());
    db.gConnString = QStringLiteral("DRIVER={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;PORT=%1;DATABASE=x;USER=x;"
                                    "PASSWORD=x;Connect Timeout=2;")
                         .arg(closed.port());
    // An open connection is closed first so that the query has to open one and fail.
    if (db.gCnn().state() == ado::StateOpen)
        db.gCnn().close();

    std::vector<int> progress;
    std::vector<bool> retryEnabled;
    bool visible = true;
    // n is compared with 12 to click Cancelar on that sample, and the asserts below expect exactly
    // 12 samples in all.
    clock->onSleep = [&](int n) {
        frmReconectar* f = window->form();
        progress.push_back(f->prgIntentos->value());
        retryEnabled.push_back(f->CmdReintentar->isEnabled());
        visible = visible && f->isVisible();
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Intentando reconectar con el servidor\u2026"));
        EXPECT_EQ(f->lblMensaje->text(),
                  QStringLiteral("Intentando reconectar con el servidor...\r\nAsegurarConexion"));
        if (n == 12)
            f->cmdCancelar->click(); // during the second cycle
    };
    // The Yes answer for the box that precedes ending the program.
    prompts().answer(mb::Yes);
    Recordset rs;
    QString query = QStringLiteral("SELECT 1");
    int codigo = 0;
    // Terminating is reported by throwing TerminateCalled, and its exit code is kept for the check
    // below.
    try {
        db.AbrirRecordset(query, rs);
    } catch (const TerminateCalled& t) {
        codigo = t.exitCode;
    }
    EXPECT_NE(codigo, 0);
    ASSERT_EQ(progress.size(), 12u);
    // The first cycle samples 10, 20 … 100, and Reintentar is enabled only at the tenth sample.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(progress[i], (i + 1) * 10) << i;
        EXPECT_EQ(retryEnabled[i], i == 9) << i;
    }
    // Sample index 10 is the first of the second cycle.
    EXPECT_EQ(progress[10], 10); // a new cycle starts from the beginning
    EXPECT_TRUE(visible);
    ASSERT_EQ(prompts().records().size(), 1u);
    EXPECT_TRUE(prompts().records()[0].text.contains(QStringLiteral("(127.0.0.1,%1)").arg(closed.port())));
}
