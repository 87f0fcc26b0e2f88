#include "Clock.h"

#include <thread>

namespace {
std::unique_ptr<Clock>& slot() {
    static std::unique_ptr<Clock> current = std::make_unique<Clock>();
    return current;
}
} // namespace

QDateTime Clock::now() const {
    return QDateTime::currentDateTime();
}

void Clock::sleepMs(int ms) {
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

Clock& Clock::instance() {
    return *slot();
}

std::unique_ptr<Clock> Clock::install(std::unique_ptr<Clock> clock) {
    auto previous = std::move(slot());
    slot() = clock ? std::move(clock) : std::make_unique<Clock>();
    return previous;
}
