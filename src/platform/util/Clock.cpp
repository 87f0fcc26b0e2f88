/*
 * Real time behind the Clock seam: local current time, thread sleeps, and a process-wide seam
 * built on first use.
 */
#include "Clock.h"

#include <thread>

QDateTime Clock::now() const {
    return QDateTime::currentDateTime();
}

void Clock::sleepMs(int ms) {
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

Seam<Clock>& Clock::seam() {
    static Seam<Clock> seam([] { return std::make_unique<Clock>(); });
    return seam;
}
