#pragma once

#include <chrono>

/// Paces what a loop shows on every row: drawing progress, and letting pending events run (so a cancel
/// button is seen), cost far more than the row itself. A loop asks due() on each row and draws (or checks
/// for a cancel) only when it says so: on its first call, then at most once every interval, and always on
/// the last step, so that the last state is the one left on screen.
class ProgressThrottle {
public:
    /// Often enough for a moving bar and for a pressed cancel button to be seen at once.
    static constexpr std::chrono::milliseconds DefaultInterval{40};

    explicit ProgressThrottle(std::chrono::milliseconds interval = DefaultInterval) : m_interval(interval) {}

    /// Whether this step is to be shown: the first, the last, or one an interval after the last shown.
    bool due(bool last = false) {
        const auto now = std::chrono::steady_clock::now();
        if (!last && m_shown && now < m_next)
            return false;
        m_shown = true;
        m_next = now + m_interval;
        return true;
    }

private:
    std::chrono::milliseconds m_interval;
    std::chrono::steady_clock::time_point m_next{};
    bool m_shown = false;
};
