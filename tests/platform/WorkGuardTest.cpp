// The one guard for work that lets events run: starts refused while work runs, tasks kept for after it,
// and closes asked for by events that run in the middle held back, except inside a dialog's own loop.
#include "platform/util/WorkGuard.h"

#include <QCoreApplication>
#include <QDialog>
#include <QTimer>
#include <gtest/gtest.h>

TEST(WorkGuard, StartsAreRefusedAndTasksWaitWhileWorkRuns) {
    std::vector<const char*> done;
    {
        WorkGuard work;
        ASSERT_TRUE(work.started());
        EXPECT_TRUE(WorkGuard::running());
        WorkGuard second;
        EXPECT_FALSE(second.started());
        WorkGuard::afterWork([&] { done.push_back("after"); });
        WorkGuard::processEvents();
        EXPECT_TRUE(done.empty());
        done.push_back("work");
    }
    EXPECT_FALSE(WorkGuard::running());
    QCoreApplication::processEvents();
    EXPECT_EQ(done, (std::vector<const char*>{"work", "after"}));

    // Letting events run is work too: a start from an event that runs there is refused.
    bool refused = false;
    QTimer::singleShot(0, [&] { refused = !WorkGuard().started(); });
    WorkGuard::processEvents();
    EXPECT_TRUE(refused);
    WorkGuard::afterWork([&] { done.push_back("idle"); }); // nothing runs: at once
    EXPECT_EQ(done.back(), std::string("idle"));
}

TEST(WorkGuard, DialogOpenedInTheMiddleClosesInItsOwnLoop) {
    QWidget window;
    window.show();
    int result = -1;
    QTimer::singleShot(0, [&] {
        QDialog dialog(&window);
        QTimer::singleShot(0, &dialog, [&] { dialog.close(); });
        QTimer::singleShot(5000, &dialog, [&] { dialog.done(99); }); // were the close held back
        result = dialog.exec();
        window.close(); // asked for by an event in the middle of work: waits for its end
    });
    WorkGuard::processEvents();
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_TRUE(window.isVisible());
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.isVisible());
}

TEST(WorkGuard, AStopRequestBelongsToTheWorkItWasAskedOf) {
    {
        WorkGuard work;
        ASSERT_TRUE(work.started());
        EXPECT_FALSE(WorkGuard::stopRequested());
        WorkGuard::requestStop();
        WorkGuard::processEvents();
        EXPECT_TRUE(WorkGuard::stopRequested());
    }
    EXPECT_FALSE(WorkGuard::stopRequested()) << "the next work must not start stopped";
}
