#pragma once

#include <QDateTime>
#include <cstdint>

/// A Windows file time: 100-nanosecond ticks since 1 January 1601, UTC.
struct FileTime {
    uint64_t ticks = 0;

    /// The file time of a moment (an invalid one gives tick 0).
    static FileTime fromDateTime(const QDateTime& when);
};

/// The local date and time of a file time, to the millisecond. Its serial (dateToSerial) is the days
/// since 30 December 1899 in local time: 1 January 1601 00:00 UTC on a machine at UTC is -109,205.
QDateTime FechaDesdeFileTime(const FileTime& fileTime);
