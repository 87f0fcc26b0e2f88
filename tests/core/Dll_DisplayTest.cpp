// The busy banner as long work drives it, and the one guard that keeps a second start and a close out
// of work that lets events run.
#include "core/Dll_Display.h"
#include "TestSupport.h"
#include "core/ui/Lbf_CtrlDisplay.h"
#include "platform/util/WorkGuard.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

class BusyBannerTest : public PromptTest {
protected:
    void SetUp() override {
        PromptTest::SetUp();
        BusyBannerWindow::seam().setFactory([this] {
            auto w = std::make_unique<Lbf_CtrlDisplayWindow>();
            m_window = w.get();
            ++m_loads;
            return w;
        });
    }
    void TearDown() override {
        gDisplay().CartelCerrar();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PromptTest::TearDown();
    }
    Lbf_CtrlDisplay* banner() const { return m_window ? m_window->form() : nullptr; }
    QString line(int i) const { return banner()->findChild<QLabel*>(QStringLiteral("LblCtrol_%1").arg(i))->text(); }
    QPushButton* cancelButton() const {
        return banner()->findChild<QPushButton*>(QStringLiteral("CmdDisplayCancelar"));
    }
    bool showWindow(const std::optional<Variant>& l1 = std::nullopt, const std::optional<Variant>& l2 = std::nullopt,
                    const std::optional<Variant>& l3 = std::nullopt) {
        bool cancelled = true;
        gDisplay().CartelMostrar(cancelled, l1, l2, l3);
        return cancelled;
    }

    Lbf_CtrlDisplayWindow* m_window = nullptr;
    int m_loads = 0;
};

TEST_F(BusyBannerTest, ShowsWithoutBlockingAndAnimates) {
    for (bool unattended : {false, true}) {
        SCOPED_TRACE(unattended ? "unattended" : "interactive");
        runmode::set(unattended ? RunMode::Unattended : RunMode::Interactive);
        gDisplay().CartelInicio(QStringLiteral("Conectando Base de Datos"), true);
        ASSERT_NE(banner(), nullptr);
        EXPECT_TRUE(banner()->isVisible());
        EXPECT_FALSE(banner()->isModal());
        EXPECT_TRUE(banner()->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_EQ(banner()->windowTitle(), QStringLiteral("Conectando Base de Datos"));
        EXPECT_EQ(banner()->size(), QSize(523, 186));
        EXPECT_NEAR(banner()->windowOpacity(), 200.0 / 255.0, 0.01);
        EXPECT_EQ(cancelButton()->text(), QStringLiteral("&Cancelar"));
        EXPECT_FALSE(cancelButton()->isHidden());
        EXPECT_FALSE(showWindow(QStringLiteral("Iniciando Aplicacion"), QStringLiteral("EM_Tavelin"),
                                QStringLiteral("Espere por favor")));

        // The animation moves on while events run.
        auto* image = banner()->findChild<QLabel*>(QStringLiteral("Image1"));
        const qint64 first = image->pixmap().cacheKey();
        EXPECT_TRUE(QTest::qWaitFor([&] { return image->pixmap().cacheKey() != first; }, 3000));
        if (!unattended)
            saveScreenshot(banner(), QStringLiteral("Lbf_CtrlDisplay"));
        gDisplay().CartelCerrar();
    }
}

TEST_F(BusyBannerTest, LinesKeepTheirTextUnlessGiven) {
    gDisplay().CartelInicio(QStringLiteral("Preparando informacion"), true);
    showWindow(QStringLiteral("A-001"), QStringLiteral("Espere por favor"), QStringLiteral("paso 1"));
    showWindow();
    EXPECT_EQ(line(0), QStringLiteral("A-001"));
    EXPECT_EQ(line(2), QStringLiteral("paso 1"));
    showWindow(Variant::null(), std::nullopt, 7);
    EXPECT_EQ(line(0), QString());
    EXPECT_EQ(line(1), QStringLiteral("Espere por favor"));
    EXPECT_EQ(line(2), QStringLiteral("7"));
}

TEST_F(BusyBannerTest, CancelIsReportedUntilTheBannerCloses) {
    gDisplay().CartelInicio(QStringLiteral("Subiendo"), true);
    EXPECT_FALSE(showWindow(QStringLiteral("uno")));
    QTest::mouseClick(cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(showWindow(QStringLiteral("dos")));
    EXPECT_TRUE(showWindow());
    EXPECT_EQ(cancelButton()->text(), QStringLiteral("Abortado"));
    EXPECT_TRUE(WorkGuard::stopRequested()) << "a wait on a server must hear the cancel at once";
    // Opening the banner again while it is open keeps the request.
    gDisplay().CartelInicio(QStringLiteral("Subiendo"), true);
    EXPECT_TRUE(showWindow());

    gDisplay().CartelCerrar();
    EXPECT_FALSE(WorkGuard::stopRequested());
    gDisplay().CartelCerrar(); // twice is harmless
    gDisplay().CartelInicio(QStringLiteral("Otra vez"), true);
    EXPECT_FALSE(showWindow());
    EXPECT_EQ(cancelButton()->text(), QStringLiteral("&Cancelar"));
}

// The request to stop is the one carrier of a cancel: one asked without the button (by whatever else stops the work)
// reaches the banner's checkpoints as a click does, and the button shows it.
TEST_F(BusyBannerTest, AStopAskedWithoutTheButtonReachesTheCheckpointsAndShowsOnTheButton) {
    gDisplay().CartelInicio(QStringLiteral("Subiendo"), true);
    EXPECT_FALSE(showWindow(QStringLiteral("uno")));
    WorkGuard::requestStop();
    EXPECT_TRUE(showWindow(QStringLiteral("dos")));
    EXPECT_EQ(cancelButton()->text(), QStringLiteral("Abortado"));
    gDisplay().CartelCerrar();
    EXPECT_FALSE(WorkGuard::stopRequested());
}

TEST_F(BusyBannerTest, HiddenButtonNeverCancels) {
    gDisplay().CartelInicio(QStringLiteral("Conectando Base de Datos"), false);
    EXPECT_TRUE(cancelButton()->isHidden());
    cancelButton()->click();
    QTest::mouseClick(cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(showWindow());
}

TEST_F(BusyBannerTest, CloseAloneLoadsNothingAndShowWithoutStartLoadsHidden) {
    gDisplay().CartelCerrar();
    EXPECT_EQ(m_loads, 0);
    EXPECT_FALSE(showWindow(QStringLiteral("sin cartel")));
    ASSERT_EQ(m_loads, 1);
    EXPECT_FALSE(banner()->isVisible());
    EXPECT_EQ(line(0), QStringLiteral("sin cartel"));
}

// The banner belongs to the window whose work it shows: the window manager keeps it above that window (a
// click on the window no longer hides it and its "Cancelar"). At start-up no window shows: it has no owner.
TEST_F(BusyBannerTest, TheBannerStaysAboveTheWindowThatStartedTheWork) {
    gDisplay().CartelInicio(QStringLiteral("Conectando Base de Datos"), false);
    EXPECT_EQ(banner()->parentWidget(), nullptr);
    gDisplay().CartelCerrar();

    QWidget owner;
    owner.setObjectName(QStringLiteral("frmTrabajo"));
    owner.resize(400, 300);
    owner.show();
    owner.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    gDisplay().CartelInicio(QStringLiteral("Subiendo lista a la web"), true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(banner()));
    EXPECT_EQ(banner()->parentWidget(), &owner);
    EXPECT_TRUE(banner()->isWindow());
    EXPECT_TRUE(banner()->windowFlags() & Qt::Tool);
    ASSERT_NE(banner()->windowHandle(), nullptr);
    EXPECT_EQ(banner()->windowHandle()->transientParent(), owner.windowHandle());

    // Clicking the window while the work runs leaves the banner where it is, and its button works.
    QTest::mouseClick(owner.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_TRUE(banner()->isVisible());
    QTest::mouseClick(cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(showWindow());
    gDisplay().CartelCerrar();
}

// The banner sits over the middle of the window whose work it shows, and goes with it when the person moves or
// resizes that window; it never leaves the screen.
TEST_F(BusyBannerTest, TheBannerGoesWithTheWindowThatStartedTheWork) {
    QWidget owner;
    owner.setObjectName(QStringLiteral("frmTrabajo"));
    owner.setGeometry(20, 30, 600, 400);
    owner.show();
    owner.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    gDisplay().CartelInicio(QStringLiteral("Subiendo lista a la web"), true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(banner()));
    const auto centred = [&] {
        return (banner()->geometry().center() - owner.frameGeometry().center()).manhattanLength() <= 2;
    };
    EXPECT_TRUE(centred()) << banner()->x() << "," << banner()->y();

    const QRect screen = owner.screen()->availableGeometry();
    const struct Case {
        const char* name;
        QRect to;
        bool centred; ///< false: the window reaches beyond the screen, the banner stays on it
    } cases[] = {
        {"moved", QRect(180, 170, 600, 400), true},
        {"made larger", QRect(100, 100, 680, 480), true},
        {"partly beyond the screen", QRect(screen.right() - 300, 200, 600, 400), false},
        {"moved back", QRect(20, 30, 600, 400), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        owner.setGeometry(c.to);
        if (c.centred)
            EXPECT_TRUE(QTest::qWaitFor(centred, 2000)) << banner()->x() << "," << banner()->y();
        else
            EXPECT_TRUE(QTest::qWaitFor([&] { return banner()->geometry().right() == screen.right(); }, 2000))
                << banner()->x() << "," << banner()->y();
        EXPECT_TRUE(screen.contains(banner()->geometry()));
    }
    gDisplay().CartelCerrar();
}

// While the program waits for the person in a dialog the banner is out of the way, with its lines and cancel
// request kept; it comes back afterwards unless the work closed it meanwhile.
TEST_F(BusyBannerTest, TheBannerStepsAsideAndComesBack) {
    gDisplay().CartelInicio(QStringLiteral("Conectando Base de Datos"), true);
    showWindow(QStringLiteral("Iniciando Aplicacion"));
    QTest::mouseClick(cancelButton(), Qt::LeftButton);
    {
        const Dll_Display::Aside aside(gDisplay());
        EXPECT_FALSE(banner()->isVisible());
        const Dll_Display::Aside inner(gDisplay()); // a dialog inside the wait
    }
    EXPECT_TRUE(banner()->isVisible());
    EXPECT_EQ(line(0), QStringLiteral("Iniciando Aplicacion"));
    EXPECT_TRUE(showWindow()) << "the cancel request stays";
    {
        const Dll_Display::Aside aside(gDisplay());
        gDisplay().CartelCerrar();
    }
    EXPECT_FALSE(gDisplay().lines()) << "a banner closed while aside stays closed";
    {
        const Dll_Display::Aside aside(gDisplay()); // nothing to put aside
        gDisplay().CartelInicio(QStringLiteral("Otra"), false);
    }
    EXPECT_TRUE(banner()->isVisible());
}

namespace {
/// A window whose button runs work that shows its progress on the banner.
class WorkForm : public QWidget {
public:
    WorkForm() {
        setObjectName(QStringLiteral("frmTrabajo"));
        cmdProcesar = new QPushButton(QStringLiteral("Procesar"), this);
        cmdProcesar->setObjectName(QStringLiteral("cmdProcesar"));
        connect(cmdProcesar, &QPushButton::clicked, this, &WorkForm::cmdProcesar_Click);
    }
    QPushButton* cmdProcesar;
    int started = 0;
    int refused = 0;
    bool visibleThroughout = true;
    std::function<void()> onFirstPass;

private:
    void cmdProcesar_Click() {
        WorkGuard work;
        if (!work) {
            ++refused;
            return;
        }
        ++started;
        gDisplay().CartelInicio(QStringLiteral("Procesando"), true);
        for (int i = 0; i < 5; ++i) {
            bool cancelled = false;
            gDisplay().CartelMostrar(cancelled, i);
            visibleThroughout = visibleThroughout && isVisible();
        }
        gDisplay().CartelCerrar();
    }
};
} // namespace

TEST_F(BusyBannerTest, SecondClickAndCloseWaitForTheRunningWork) {
    WorkForm form;
    form.show();
    // Queued now, these run inside the work's first CartelMostrar.
    QMetaObject::invokeMethod(form.cmdProcesar, "click", Qt::QueuedConnection);
    QMetaObject::invokeMethod(&form, "close", Qt::QueuedConnection);
    form.cmdProcesar->click();

    EXPECT_EQ(form.started, 1);
    EXPECT_EQ(form.refused, 1);
    EXPECT_TRUE(form.visibleThroughout);
    EXPECT_TRUE(form.isVisible()); // closes once events run after the work
    QCoreApplication::processEvents();
    EXPECT_FALSE(form.isVisible());

    // With no work running the window closes at once and a click starts work.
    form.show();
    form.cmdProcesar->click();
    EXPECT_EQ(form.started, 2);
    EXPECT_TRUE(form.close());
}
