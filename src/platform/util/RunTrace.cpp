#include "RunTrace.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace runtrace {

namespace {

/// The trace file, read once; empty when the trace is off.
const std::string& path() noexcept {
    static const std::string file = [] {
        const char* value = std::getenv(Variable);
        return std::string(value ? value : "");
    }();
    return file;
}

void write(const char* kind, const char* step) noexcept {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    char line[512];
    const int n = std::snprintf(line, sizeof line, "%lld.%09ld\t%d\t%ld\t%s%s\n", static_cast<long long>(now.tv_sec),
                                now.tv_nsec, static_cast<int>(getpid()), usage.ru_maxrss, kind, step);
    if (n <= 0)
        return;
    // One write per line on a file opened for appending: lines of several processes do not mix.
    const int fd = ::open(path().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const size_t size = std::min(static_cast<size_t>(n), sizeof line - 1);
    [[maybe_unused]] const ssize_t written = ::write(fd, line, size);
    ::close(fd);
}

} // namespace

bool enabled() noexcept {
    return !path().empty();
}

void mark(const char* event) noexcept {
    if (event && enabled())
        write("", event);
}

void begin(const char* step) noexcept {
    if (step && enabled())
        write("begin ", step);
}

void end(const char* step) noexcept {
    if (step && enabled())
        write("end ", step);
}

} // namespace runtrace
