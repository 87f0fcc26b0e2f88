#pragma once

#include <chrono>
#include <functional>

/// Long work runs on the program's one thread and lets pending events run inside its loops, so windows
/// repaint and a cancel button stays clickable. One guard holds for every window while that happens:
/// - a handler that starts long work holds a WorkGuard and returns at once when it did not get it, so a
///   second click (or any other start of work from an event that runs in the middle) is refused;
/// - a window closed by an event that runs in the middle of work is closed once the work has ended,
///   never under the running loop.
/// Work runs while a guard is held or while processEvents() lets events run.
class WorkGuard {
public:
    /// Starts work unless work is running already; then it is refused (see started()).
    WorkGuard();
    /// Ends the work this guard started; windows closed meanwhile close as soon as events run again.
    ~WorkGuard();
    WorkGuard(const WorkGuard&) = delete;
    WorkGuard& operator=(const WorkGuard&) = delete;

    /// Whether this guard started the work. When it did not, the handler returns without doing anything.
    bool started() const { return m_started; }
    explicit operator bool() const { return m_started; }

    /// Whether work runs: a guard is held or pending events are being let run.
    static bool running();
    /// Lets every pending event run once (the one place long work yields to the event loop).
    static void processEvents();
    /// Waits `length` in the middle of work, letting events run every few dozen milliseconds; false as soon as the
    /// person asked to stop (stopRequested), true once the time is over.
    static bool pause(std::chrono::milliseconds length);
    /// Runs `task` once no work is running: at once when idle, else after the work has ended. For
    /// starts of work that must not be lost to a refusal (a timer that starts a run, for instance).
    static void afterWork(std::function<void()> task);

    /// The person asked to stop the work under way: the one carrier of a cancel. The busy banner's "Cancelar"
    /// raises it (its caption "Abortado" only shows it); the banner's checkpoints (CartelMostrar) report it, and
    /// a wait on a server that lets events run looks at it after each pass and ends at once, so a cancel never
    /// waits for a silent peer. It holds until the banner that took it closes (clearStop) or the work ends. It
    /// is process state (processstate): a test's ProcessStateGuard clears it.
    static void requestStop();
    static bool stopRequested();
    static void clearStop();

    /// While one is held, processEvents() lets every event run but the person's keys and clicks: they wait
    /// in the window system's queue and arrive, in order, once the short work that holds it has ended. For
    /// work that runs on its own in the middle of a person's input (a field saved as the focus leaves it).
    class HoldInput {
    public:
        HoldInput();
        ~HoldInput();
        HoldInput(const HoldInput&) = delete;
        HoldInput& operator=(const HoldInput&) = delete;
    };

private:
    bool m_started = false;
};
