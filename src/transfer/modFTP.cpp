/*
 * Converts between QDateTime and Windows file times. It shifts the Unix-epoch millisecond count by
 * the gap from 1601 to 1970 and scales by 10,000 ticks per millisecond.
 */
#include "modFTP.h"

#include <QTimeZone>

namespace {
// Milliseconds from 1 January 1601 to 1 January 1970, both UTC.
constexpr int64_t EpochDifferenceMs = 11644473600000LL;
constexpr uint64_t TicksPerMs = 10000;
} // namespace

FileTime FileTime::fromDateTime(const QDateTime& when) {
    if (!when.isValid())
        return {};
    const int64_t ms = when.toMSecsSinceEpoch() + EpochDifferenceMs;
    // A moment before 1601 would give a negative count, so it is clamped to tick 0.
    return {ms < 0 ? 0 : static_cast<uint64_t>(ms) * TicksPerMs};
}

QDateTime FechaDesdeFileTime(const FileTime& fileTime) {
    // Integer division drops any sub-millisecond ticks before the shift back to the Unix epoch.
    const auto ms = static_cast<int64_t>(fileTime.ticks / TicksPerMs) - EpochDifferenceMs;
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).toLocalTime();
}
