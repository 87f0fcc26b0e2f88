#pragma once

#include "platform/util/Seam.h"

#include <QDateTime>

/// The time seam: routines that read the clock or wait go through it, so tests neither sleep nor
/// depend on the hour.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const;
    /// Waits the given milliseconds (the real clock sleeps the thread).
    virtual void sleepMs(int ms);

    /// The process-wide clock (the real one unless another is installed).
    static Clock& instance() { return seam().get(); }
    static Seam<Clock>& seam();
};
