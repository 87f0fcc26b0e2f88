#include "WorkGuard.h"

#include "Seam.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace {

struct State {
    bool guardHeld = false;
    std::vector<int> pumpLevels;              ///< event-loop level of each running processEvents, innermost last
    std::vector<QPointer<QObject>> closes;    ///< windows whose close waits for the end of the work
    std::vector<std::function<void()>> later; ///< tasks that wait for the end of the work
    int inputHolds = 0;                       ///< HoldInput objects alive
    bool stop = false;                        ///< the person asked to stop the work under way
};

State& state() {
    static State s;
    return s;
}

// A stop a test asked for is put back with the rest of the process state, never left for the next test.
[[maybe_unused]] const bool stopEntered = processstate::addVariables(state().stop);

void flushWhenIdle();

/// Holds back the close of a window asked for by an event that runs in the middle of work. A close asked
/// for inside a nested event loop (a modal dialog opened by such an event) is that loop's own business.
class CloseDeferrer : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Close || !watched->isWidgetType())
            return false;
        const State& s = state();
        if (s.pumpLevels.empty() || QThread::currentThread()->loopLevel() != s.pumpLevels.back())
            return false;
        auto& closes = state().closes;
        if (std::find(closes.begin(), closes.end(), QPointer<QObject>(watched)) == closes.end())
            closes.emplace_back(watched);
        event->ignore();
        return true;
    }
};

void ensureFilter() {
    static QPointer<CloseDeferrer> filter;
    QCoreApplication* app = QCoreApplication::instance();
    if (!filter && app) {
        filter = new CloseDeferrer(app);
        app->installEventFilter(filter);
    }
}

/// Hands what waited for the end of the work back to the event loop. When it runs and work has started
/// again meanwhile, it waits once more.
void flushWhenIdle() {
    State& s = state();
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || (s.closes.empty() && s.later.empty()))
        return;
    std::vector<QPointer<QObject>> closes;
    closes.swap(s.closes);
    std::vector<std::function<void()>> later;
    later.swap(s.later);
    QTimer::singleShot(0, app, [closes = std::move(closes), later = std::move(later)]() mutable {
        State& st = state();
        if (WorkGuard::running()) {
            for (auto& w : closes)
                if (w)
                    st.closes.push_back(w);
            for (auto& t : later)
                st.later.push_back(std::move(t));
            return;
        }
        for (auto& w : closes)
            if (w)
                QMetaObject::invokeMethod(w, "close");
        for (auto& t : later)
            WorkGuard::afterWork(std::move(t));
    });
}

} // namespace

WorkGuard::WorkGuard() {
    if (running())
        return;
    ensureFilter();
    state().guardHeld = true;
    m_started = true;
}

WorkGuard::~WorkGuard() {
    if (!m_started)
        return;
    state().guardHeld = false;
    state().stop = false; // a stop belongs to the work it was asked of, never to the next one
    if (!running())
        flushWhenIdle();
}

bool WorkGuard::running() {
    const State& s = state();
    return s.guardHeld || !s.pumpLevels.empty();
}

void WorkGuard::processEvents() {
    if (!QCoreApplication::instance())
        return;
    ensureFilter();
    struct Pump {
        Pump() { state().pumpLevels.push_back(QThread::currentThread()->loopLevel()); }
        ~Pump() {
            state().pumpLevels.pop_back();
            if (!WorkGuard::running())
                flushWhenIdle();
        }
    } pump;
    QCoreApplication::processEvents(state().inputHolds > 0 ? QEventLoop::ExcludeUserInputEvents
                                                           : QEventLoop::AllEvents);
}

bool WorkGuard::pause(std::chrono::milliseconds length) {
    using SteadyClock = std::chrono::steady_clock;
    // How often the pause lets events run and looks for a stop.
    constexpr std::chrono::milliseconds Pass{25};
    const SteadyClock::time_point until = SteadyClock::now() + length;
    for (;;) {
        processEvents();
        if (stopRequested())
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - SteadyClock::now());
        if (left.count() <= 0)
            return true;
        QThread::msleep(static_cast<unsigned long>(std::min(left, Pass).count()));
    }
}

WorkGuard::HoldInput::HoldInput() {
    ++state().inputHolds;
}

WorkGuard::HoldInput::~HoldInput() {
    --state().inputHolds;
}

void WorkGuard::requestStop() {
    state().stop = true;
}

bool WorkGuard::stopRequested() {
    return state().stop;
}

void WorkGuard::clearStop() {
    state().stop = false;
}

void WorkGuard::afterWork(std::function<void()> task) {
    if (!task)
        return;
    if (running()) {
        state().later.push_back(std::move(task));
        return;
    }
    task();
}
