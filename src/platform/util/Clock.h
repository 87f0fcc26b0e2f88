#pragma once

#include <QDateTime>
#include <memory>

/// The time seam: routines that read the clock or wait go through it, so tests neither sleep nor
/// depend on the hour.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const;
    /// Waits the given milliseconds (the real clock sleeps the thread).
    virtual void sleepMs(int ms);

    /// The process-wide clock (the real one unless a test installed another).
    static Clock& instance();
    /// Installs a clock for the process; nullptr restores the real one. Returns the previous one.
    static std::unique_ptr<Clock> install(std::unique_ptr<Clock> clock);
};
