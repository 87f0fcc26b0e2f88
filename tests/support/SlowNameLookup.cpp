#include "SlowNameLookup.h"

#include <condition_variable>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <netdb.h>
#include <strings.h>

namespace {

constexpr char SlowSuffix[] = ".slow-lookup.test";

struct State {
    std::mutex mutex;
    std::condition_variable released;
    std::chrono::milliseconds delay{0};
    int started = 0;
    unsigned generation = 0; ///< raised to end every lookup still waiting
};

// Never freed: a lookup a test gave up still waits on it from its own thread while the process ends.
State& state() {
    static State* s = new State;
    return *s;
}

bool isSlow(const char* name) {
    const size_t length = std::strlen(name);
    const size_t suffix = sizeof SlowSuffix - 1;
    return length > suffix && strcasecmp(name + length - suffix, SlowSuffix) == 0;
}

using GetAddrInfo = int (*)(const char*, const char*, const addrinfo*, addrinfo**);

// The next getaddrinfo after this executable's own: the C library's, or a sanitizer's that calls it.
GetAddrInfo next() {
    static const GetAddrInfo found = reinterpret_cast<GetAddrInfo>(dlsym(RTLD_NEXT, "getaddrinfo"));
    return found;
}

} // namespace

extern "C" int getaddrinfo(const char* name, const char* service, const addrinfo* hints, addrinfo** result) {
    const GetAddrInfo real = next();
    if (!real)
        return EAI_SYSTEM;
    if (!name || !isSlow(name))
        return real(name, service, hints, result);
    State& s = state();
    {
        std::unique_lock lock(s.mutex);
        ++s.started;
        const unsigned generation = s.generation;
        s.released.wait_for(lock, s.delay, [&] { return s.generation != generation; });
    }
    return real("127.0.0.1", service, hints, result);
}

SlowNameLookup::SlowNameLookup(std::chrono::milliseconds delay) {
    State& s = state();
    const std::lock_guard lock(s.mutex);
    s.delay = delay;
    s.started = 0;
}

SlowNameLookup::~SlowNameLookup() {
    State& s = state();
    const std::lock_guard lock(s.mutex);
    s.delay = std::chrono::milliseconds(0);
    ++s.generation;
    s.released.notify_all();
}

void SlowNameLookup::setDelay(std::chrono::milliseconds delay) {
    State& s = state();
    const std::lock_guard lock(s.mutex);
    s.delay = delay;
}

QString SlowNameLookup::host(const QString& label) {
    return label + QLatin1String(SlowSuffix);
}

int SlowNameLookup::started() const {
    State& s = state();
    const std::lock_guard lock(s.mutex);
    return s.started;
}
