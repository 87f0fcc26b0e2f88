// The corner notification's placement beside the task bar, its closing animation, and the two transfer
// windows it and the progress window show.
#include "core/ModNotificacion.h"
#include "TestSupport.h"
#include "core/ui/DefaultForm.h"
#include "core/ui/FrmMsg.h"
#include "core/ui/FrmNotificacionRecepcioon.h"
#include "core/ui/WidgetNotificationTarget.h"
#include "core/ui/WindowPlacement.h"

#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QtTest/QTest>

namespace {

/// A window that only keeps its numbers.
class FakeWindow : public NotificationTarget {
public:
    bool loaded() const override { return m_loaded; }
    int left() const override { return m_left; }
    int top() const override { return m_top; }
    int width() const override { return m_width; }
    int height() const override { return m_height; }
    void setWidth(int w) override { m_width = w; }
    void setHeight(int h) override {
        if (!keepsHeight)
            m_height = h;
        ++heightChanges;
    }
    void move(int l, int t) override {
        m_left = l;
        m_top = t;
    }
    void setOpacity(int alpha) override { opacity = alpha; }
    void showTopmostWithoutActivating() override { ++shown; }
    void unload() override {
        m_loaded = false;
        ++unloads;
    }
    QRect screenGeometry() const override { return screen; }
    QRect availableGeometry() const override { return available; }

    QRect screen{0, 0, 1920, 1080};
    QRect available{0, 0, 1920, 1040};
    int heightChanges = 0, shown = 0, unloads = 0, opacity = -1;
    int m_left = 0, m_top = 0, m_width = 6000, m_height = 2000;
    bool m_loaded = true;
    bool keepsHeight = false;
};

} // namespace

TEST(Notification, GoesIntoTheCornerBesideTheTaskBar) {
    const struct {
        const char* what;
        QRect screen;
        QRect available;
        TaskBarEdge edge;
        int thickness;
        QPoint at;
        QPoint windowAt; ///< where a 6000 × 2000 window goes (it takes the given size only beside a bar)
    } cases[] = {
        {"bottom bar, 40 px",
         {0, 0, 1920, 1080},
         {0, 0, 1920, 1040},
         TaskBarEdge::Bottom,
         600,
         {22425, 13410},
         {22425, 13410}},
        {"right bar, 60 px",
         {0, 0, 1920, 1080},
         {0, 0, 1860, 1080},
         TaskBarEdge::Right,
         900,
         {21525, 14010},
         {21525, 14010}},
        {"left bar, 60 px",
         {0, 0, 1920, 1080},
         {60, 0, 1860, 1080},
         TaskBarEdge::Left,
         900,
         {900, 14010},
         {900, 14010}},
        {"top bar, 30 px", {0, 0, 1920, 1080}, {0, 30, 1920, 1050}, TaskBarEdge::Top, 450, {22425, 450}, {22425, 450}},
        {"no bar", {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, TaskBarEdge::Bottom, 0, {22425, 14010}, {22800, 14200}},
        {"second screen, bottom bar",
         {1920, 0, 1920, 1080},
         {1920, 0, 1920, 1040},
         TaskBarEdge::Bottom,
         600,
         {22425, 13410},
         {22425, 13410}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TaskBar bar = taskBarOf(taskBarRect(c.screen, c.available));
        EXPECT_EQ(bar.edge, c.edge);
        EXPECT_EQ(bar.thickness, c.thickness);
        EXPECT_EQ(notificationPosition(bar, c.screen.width() * 15, c.screen.height() * 15, 6375, 2190, {}), c.at);

        FakeWindow w;
        w.screen = c.screen;
        w.available = c.available;
        MostrarNotificacion(w, 0, 220, 5, 6375, 2190);
        EXPECT_EQ(QPoint(w.left(), w.top()), c.windowAt);
        EXPECT_EQ(w.opacity, 220);
        EXPECT_EQ(w.shown, 1);
        EXPECT_EQ(w.heightChanges, bar.found ? 1 : 0); // already above 1515: no growing
        // Without a task bar the window keeps its own size.
        EXPECT_EQ(QSize(w.width(), w.height()), bar.found ? QSize(6375, 2190) : QSize(6000, 2000));
    }
    // A rectangle the rules do not place leaves the window where it is.
    EXPECT_EQ(taskBarOf(TaskBarRect{0, 0, 600, 1080}).edge, TaskBarEdge::Undetermined);
    EXPECT_EQ(notificationPosition(taskBarOf(TaskBarRect{0, 0, 600, 1080}), 28800, 16200, 10, 10, {7, 8}),
              QPoint(7, 8));
}

// Each frame of an animation lets events run and redraws the window: whatever the step and the distance, the
// window gets there in a few frames, each at least the step and a whole pixel (15 twips).
TEST(Notification, ItsAnimationsTakeFewFramesOfWholePixels) {
    static_assert(MaxNotificationFrames == 3, "the table below counts three frames at most");
    const QRect bottomBar{0, 0, 1920, 1040}, topBar{0, 30, 1920, 1050}, noBar{0, 0, 1920, 1080};
    const struct {
        const char* what;
        long cerrar;
        QRect available;
        int height; ///< before; beside a bar the window is first sized to 2190
        int step;
        int frames;
        int heightAfter;
        int topAfter; ///< closing starts from a top of 5000; opening first puts the window in the corner
    } cases[] = {
        {"closing beside a bottom bar, the transfer job's step", 1, bottomBar, 2000, 5, 3, 480, 6710},
        {"closing beside a top bar: the top stays put", 1, topBar, 2000, 5, 3, 480, 5000},
        {"closing a short way: the step, made a whole pixel", 1, noBar, 550, 5, 3, 505, 5045},
        {"closing in steps larger than the bounded ones", 1, bottomBar, 2000, 600, 3, 390, 6800},
        {"closing a window already below 520", 1, noBar, 500, 5, 0, 500, 5000},
        {"closing with no step at all", 1, bottomBar, 2000, 0, 3, 480, 6710},
        {"opening a short window", 0, noBar, 300, 5, 3, 1560, 16200 - 300 - 3 * 420},
        {"opening the transfer job's window: already above 1515", 0, bottomBar, 2000, 5, 0, 2190, 13410},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeWindow w;
        w.available = c.available;
        w.m_height = c.height;
        w.m_top = 5000;
        MostrarNotificacion(w, c.cerrar, 220, c.step, 6375, 2190);
        const bool sized = c.available != noBar;
        EXPECT_EQ(w.heightChanges - (sized ? 1 : 0), c.frames);
        EXPECT_EQ(w.height(), c.heightAfter);
        EXPECT_EQ(w.top(), c.topAfter);
        EXPECT_EQ(w.unloads, c.cerrar ? 1 : 0);
        EXPECT_EQ(w.shown, c.cerrar ? 0 : 1);
    }

    FakeWindow stuck; // a window that does not take its new height does not keep the animation going
    stuck.m_height = 3000;
    stuck.keepsHeight = true;
    MostrarNotificacion(stuck, 1, 220, 5, 6375, 2190);
    EXPECT_EQ(stuck.heightChanges, 1 + MaxNotificationFrames);
    EXPECT_EQ(stuck.unloads, 1);
}

class NotificationWindows : public PromptTest {
protected:
    void TearDown() override {
        DefaultForm<FrmNotificacionRecepcioon>::unload();
        DefaultForm<FrmMsg>::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PromptTest::TearDown();
    }
};

TEST_F(NotificationWindows, NotificationShowsInTheCornerAndClosesOnce) {
    FrmNotificacionRecepcioonWindow notification;
    notification.setCaption(QStringLiteral("Subiendo imagenes"));
    notification.setTitle(QStringLiteral("Enviando imagenes al servidor"));
    notification.setInfo(QStringLiteral("articulo 12 de 40"));
    notification.setProgress(QStringLiteral("A-001.jpg 45%"));
    notification.setValue(45);
    notification.showNotification(0, 220, 5, 6375, 2190);

    FrmNotificacionRecepcioon& form = DefaultForm<FrmNotificacionRecepcioon>::get();
    ASSERT_TRUE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Subiendo imagenes"));
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("LblInfo"))->text(), QStringLiteral("articulo 12 de 40"));
    EXPECT_EQ(form.findChild<QProgressBar*>(QStringLiteral("pb"))->value(), 45);
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_NEAR(form.windowOpacity(), 220.0 / 255.0, 0.01);
    const QRect screen = form.screen()->geometry();
    if (form.screen()->availableGeometry() == screen) { // no panel: bottom right, own size
        EXPECT_EQ(form.frameGeometry().bottomRight(), screen.bottomRight());
        EXPECT_EQ(form.size(), QSize(419, 122));
    }
    saveScreenshot(&form, QStringLiteral("FrmNotificacionRecepcioon"));

    // A second close that runs inside the first one's animation: one of them unloads, the other stops.
    QTimer::singleShot(0, &form, [&] { notification.showNotification(1, 220, 5, 6375, 2190); });
    notification.showNotification(1, 220, 5, 6375, 2190);
    EXPECT_FALSE(DefaultForm<FrmNotificacionRecepcioon>::loaded());
    // The next use loads a fresh window.
    notification.setTitle(QStringLiteral("otra"));
    EXPECT_TRUE(DefaultForm<FrmNotificacionRecepcioon>::loaded());
    EXPECT_EQ(DefaultForm<FrmNotificacionRecepcioon>::get().LblInfo->text(), QStringLiteral("..."));
}

// The notification on the screen shrinks away in a few frames, each letting events run: a job's close costs
// little, and the window is seen to go down towards the task bar.
TEST_F(NotificationWindows, ClosingShrinksTheWindowInAFewFrames) {
    FrmNotificacionRecepcioonWindow notification;
    notification.showNotification(0, 220, 5, 6375, 2190);
    FrmNotificacionRecepcioon& form = DefaultForm<FrmNotificacionRecepcioon>::get();
    ASSERT_TRUE(form.isVisible());
    const int shown = form.frameGeometry().height();
    std::vector<int> heights; // the window's height at each pass of events
    const QMetaObject::Connection counting =
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, [&] {
            if (DefaultForm<FrmNotificacionRecepcioon>::loaded())
                heights.push_back(form.frameGeometry().height());
        });
    notification.showNotification(1, 220, 5, 6375, 2190);
    QObject::disconnect(counting);
    EXPECT_FALSE(DefaultForm<FrmNotificacionRecepcioon>::loaded());
    ASSERT_GE(heights.size(), 2u);
    EXPECT_LE(heights.size(), size_t(2 * MaxNotificationFrames)) << "a pass of events for every few twips";
    EXPECT_EQ(heights.front(), shown);
    EXPECT_LT(heights.back(), shown * 3 / 4) << "the window did not shrink";
}

// A job of many small files sets the bar at each file's start and end. The window shows the latest of it at the
// screen's pace (here once an hour: only the first change) and all of it as the notification is shown again; at
// the screen's own pace the latest state comes by itself once the interval is over.
TEST_F(NotificationWindows, TheBarFollowsAJobOfManyFilesAtTheScreensPace) {
    const auto files = [](FrmNotificacionRecepcioonWindow& notification, int count) {
        for (int file = 1; file <= count; ++file) {
            notification.setRange(0, file);
            notification.setValue(0);
            notification.setValue(file);
            notification.setProgress(QStringLiteral("%1 KB").arg(file));
            QCoreApplication::processEvents();
        }
    };
    {
        FrmNotificacionRecepcioonWindow notification(std::chrono::hours(1));
        EXPECT_EQ(notification.showingInterval(), std::chrono::hours(1));
        notification.showNotification(0, 220, 5, 6375, 2190);
        FrmNotificacionRecepcioon& form = DefaultForm<FrmNotificacionRecepcioon>::get();
        struct Paints : QObject {
            int count = 0;
            bool eventFilter(QObject*, QEvent* e) override {
                count += e->type() == QEvent::Paint;
                return false;
            }
        } paints;
        form.pb->installEventFilter(&paints);
        int values = 0;
        QObject::connect(form.pb, &QProgressBar::valueChanged, [&] { ++values; });
        files(notification, 500);
        EXPECT_LE(paints.count, 3) << "the bar repainted for each file";
        EXPECT_LE(values, 2);
        notification.showNotification(0, 220, 5, 6375, 2190);
        EXPECT_EQ(form.pb->maximum(), 500);
        EXPECT_EQ(form.pb->value(), 500);
        EXPECT_EQ(form.LblProgreso->text(), QStringLiteral("500 KB"));
        form.pb->removeEventFilter(&paints);
        notification.showNotification(1, 220, 5, 6375, 2190);
    }
    FrmNotificacionRecepcioonWindow notification;
    notification.showNotification(0, 220, 5, 6375, 2190);
    files(notification, 50);
    FrmNotificacionRecepcioon& form = DefaultForm<FrmNotificacionRecepcioon>::get();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return form.pb->value() == 50 && form.LblProgreso->text() == QStringLiteral("50 KB"); }, 3000))
        << "the last file's state never showed";
}

// A travelling file sets the bar and the line under it one after the other, and lets events run only now and then
// (about once a second during an upload): whenever the window shows them, and whenever the bar is painted, they tell
// of the same moment.
TEST_F(NotificationWindows, TheBarAndItsLineTellTheSameMoment) {
    FrmNotificacionRecepcioonWindow notification(std::chrono::milliseconds(20));
    notification.showNotification(0, 220, 5, 6375, 2190);
    FrmNotificacionRecepcioon& form = DefaultForm<FrmNotificacionRecepcioon>::get();
    // The line as last painted, and each painting of the bar with the line on the screen beside it.
    struct Painted : QObject {
        FrmNotificacionRecepcioon* form = nullptr;
        QString line;
        QStringList mismatches;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() != QEvent::Paint)
                return false;
            if (o == form->LblProgreso)
                line = form->LblProgreso->text();
            else if (line != QStringLiteral("%1 KB").arg(form->pb->value()))
                mismatches << QStringLiteral("bar %1 beside \"%2\"").arg(form->pb->value()).arg(line);
            return false;
        }
    } painted;
    painted.form = &form;
    notification.setRange(0, 100);
    notification.setValue(0);
    notification.setProgress(QStringLiteral("0 KB"));
    QTest::qWait(50);
    form.LblProgreso->installEventFilter(&painted);
    form.pb->installEventFilter(&painted);
    for (int percent = 5; percent <= 100; percent += 5) {
        notification.setValue(percent);
        notification.setProgress(QStringLiteral("%1 KB").arg(percent));
        QTest::qWait(15);
        EXPECT_EQ(form.LblProgreso->text(), QStringLiteral("%1 KB").arg(form.pb->value()));
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.pb->value() == 100; }, 2000));
    form.LblProgreso->removeEventFilter(&painted);
    form.pb->removeEventFilter(&painted);
    EXPECT_TRUE(painted.mismatches.isEmpty()) << painted.mismatches.join(u'\n').toStdString();
    notification.showNotification(1, 220, 5, 6375, 2190);
}

TEST_F(NotificationWindows, ProgressWindowLoadsWithoutShowingUntilAsked) {
    FrmMsgWindow progress;
    progress.setFile(QStringLiteral("550 No such file"));
    progress.refreshWindow();
    FrmMsg& form = DefaultForm<FrmMsg>::get();
    EXPECT_FALSE(form.isVisible());
    progress.setLine1(QStringLiteral("Subiendo 3 de 10"));
    progress.setFile(QStringLiteral("A-003.jpg"));
    progress.setTotal(30);
    progress.showWindow();
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.isModal());
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("lbllinea1"))->text(), QStringLiteral("Subiendo 3 de 10"));
    EXPECT_EQ(form.findChild<QProgressBar*>(QStringLiteral("pbTotal"))->value(), 30);
    saveScreenshot(&form, QStringLiteral("FrmMsg"));
    progress.hideWindow();
    EXPECT_FALSE(form.isVisible());
}

namespace {
/// A tool window of the program: a title and a close button, never minimised or maximised on its own.
void expectToolWindow(const QWidget& w) {
    EXPECT_EQ(w.windowType(), Qt::Tool) << w.objectName().toStdString();
    EXPECT_FALSE(w.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint))
        << w.objectName().toStdString();
}
} // namespace

TEST_F(NotificationWindows, TheNotificationStaysWhollyOnScreenWhenItsFrameComes) {
    FrmNotificacionRecepcioonWindow notification;
    notification.setValue(100);
    notification.showNotification(0, 220, 5, 6375, 2190); // a one-file job shows it once
    FrmNotificacionRecepcioon& form = DefaultForm<FrmNotificacionRecepcioon>::get();
    ASSERT_TRUE(form.isVisible());
    expectToolWindow(form);
    const QRect area = form.screen()->availableGeometry();
    EXPECT_TRUE(area.contains(form.frameGeometry()));

    // The window manager frames the window after it was placed against the corner: the frame pushes the
    // bottom (where the progress bar is) past the screen's edge, and the window comes back up.
    form.move(form.pos() + QPoint(0, 30));
    ASSERT_TRUE(QTest::qWaitFor([&] { return area.contains(form.frameGeometry()); }, 2000))
        << "the notification stays partly beyond the screen's edge";
    EXPECT_EQ(form.frameGeometry().bottom(), area.bottom());
    EXPECT_EQ(form.frameGeometry().right(), area.right());
}

TEST_F(NotificationWindows, TheProgressWindowComesUpOverItsOwnerAndOnScreen) {
    QWidget owner;
    owner.setWindowTitle(QStringLiteral("Publicar Catalogo"));
    const QRect area = owner.screen()->availableGeometry();
    FrmMsgWindow progress;
    FrmMsg& form = DefaultForm<FrmMsg>::get();
    expectToolWindow(form);
    struct Case {
        const char* what;
        QRect owner;
    } cases[] = {
        {"in the middle", QRect(area.left() + 100, area.top() + 80, 500, 400)},
        {"in the corner, partly beyond", QRect(area.right() - 150, area.bottom() - 100, 500, 400)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        owner.setGeometry(c.owner);
        owner.show();
        owner.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
        progress.showWindow();
        ASSERT_TRUE(form.isVisible());
        const QRect frame = form.frameGeometry();
        EXPECT_TRUE(area.contains(frame));
        if (area.contains(owner.frameGeometry())) {
            EXPECT_LE((frame.center() - owner.frameGeometry().center()).manhattanLength(), 4);
        }
        ASSERT_NE(form.windowHandle(), nullptr);
        EXPECT_EQ(form.windowHandle()->transientParent(), owner.windowHandle());
        progress.hideWindow();
    }
}

TEST(WindowPlacement, AWindowIsMovedAsLittleAsItTakesToLieInTheArea) {
    const QRect area(0, 0, 800, 600);
    const struct {
        QRect frame;
        QPoint at;
    } cases[] = {
        {{100, 100, 200, 100}, {100, 100}}, {{700, 550, 200, 100}, {600, 500}}, {{-50, -20, 200, 100}, {0, 0}},
        {{100, 580, 200, 100}, {100, 500}}, {{-10, 10, 900, 700}, {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(withinArea(c.frame, area), c.at);
}
