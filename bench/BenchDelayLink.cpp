// A network link with a round trip, for the publication benchmark's --rtt-ms (scripts/bench-publication.py):
// two TUN devices, and every IP packet that one of them sends arrives at the other DELAY_MS later (a decimal
// number), in order.
// The script moves one device into a network namespace of its own, where an FTP server listens, so the
// program's control and data connections, and the peer's, all cross the same delay both ways with the
// kernel's own TCP on either side. The kernel here has no netem queueing discipline; this stands in for it.
//
//     bench_delay_link HOST_DEVICE NAMESPACE_DEVICE DELAY_MS
//
// Needs CAP_NET_ADMIN (the TUN devices). Prints "ready" once both devices exist, then forwards until it
// gets SIGTERM or SIGINT; the devices go when it ends.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <linux/if.h>
#include <linux/if_tun.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

volatile std::sig_atomic_t stopRequested = 0;

void onStop(int) {
    stopRequested = 1;
}

/// A TUN device's descriptor (IP packets, no header of the driver's), closed with it.
class Tun {
public:
    explicit Tun(const char* name) {
        m_fd = open("/dev/net/tun", O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (m_fd < 0)
            return;
        ifreq request{};
        request.ifr_flags = IFF_TUN | IFF_NO_PI;
        strncpy(request.ifr_name, name, IFNAMSIZ - 1);
        if (ioctl(m_fd, TUNSETIFF, &request) < 0) {
            close(m_fd);
            m_fd = -1;
        }
    }
    ~Tun() {
        if (m_fd >= 0)
            close(m_fd);
    }
    Tun(const Tun&) = delete;
    Tun& operator=(const Tun&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd = -1;
};

struct Packet {
    Clock::time_point due;
    std::vector<char> bytes;
};

/// Reads every packet waiting on `from` into `queue`, each due `delay` from now; false on a read error.
bool take(int from, std::deque<Packet>& queue, Clock::duration delay) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(from, buffer, sizeof buffer);
        if (n < 0)
            return errno == EAGAIN || errno == EINTR;
        queue.push_back({Clock::now() + delay, std::vector<char>(buffer, buffer + n)});
    }
}

/// Writes the packets of `queue` that are due to `to`; a packet the device refuses is lost, as on a link.
void deliver(int to, std::deque<Packet>& queue) {
    const Clock::time_point now = Clock::now();
    while (!queue.empty() && queue.front().due <= now) {
        const std::vector<char>& b = queue.front().bytes;
        if (write(to, b.data(), b.size()) < 0 && errno == EAGAIN)
            break;
        queue.pop_front();
    }
}

} // namespace

int main(int argc, char** argv) {
    char* end = nullptr;
    const double delayMs = argc == 4 ? strtod(argv[3], &end) : -1;
    if (argc != 4 || *end != 0 || !(delayMs >= 0 && delayMs < 60000)) {
        fprintf(stderr, "usage: bench_delay_link HOST_DEVICE NAMESPACE_DEVICE DELAY_MS\n");
        return 2;
    }
    const Clock::duration delay = std::chrono::microseconds(std::llround(delayMs * 1000));
    const Tun a(argv[1]), b(argv[2]);
    if (a.fd() < 0 || b.fd() < 0) {
        fprintf(stderr, "bench_delay_link: cannot make the TUN devices %s and %s: %s\n", argv[1], argv[2],
                strerror(errno));
        return 1;
    }
    signal(SIGTERM, onStop);
    signal(SIGINT, onStop);
    printf("ready\n");
    fflush(stdout);
    std::deque<Packet> toB, toA; // what a sent, on its way to b; and back
    while (!stopRequested) {
        pollfd fds[] = {{a.fd(), POLLIN, 0}, {b.fd(), POLLIN, 0}};
        timespec wait{1, 0};
        const Clock::time_point now = Clock::now();
        for (const std::deque<Packet>* q : {&toB, &toA})
            if (!q->empty()) {
                const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                    std::max(Clock::duration::zero(), q->front().due - now))
                                    .count();
                if (ns < wait.tv_sec * 1000000000LL + wait.tv_nsec)
                    wait = {static_cast<time_t>(ns / 1000000000LL), static_cast<long>(ns % 1000000000LL)};
            }
        if (ppoll(fds, 2, &wait, nullptr) < 0 && errno != EINTR) {
            fprintf(stderr, "bench_delay_link: poll: %s\n", strerror(errno));
            return 1;
        }
        if (((fds[0].revents & POLLIN) && !take(a.fd(), toB, delay)) ||
            ((fds[1].revents & POLLIN) && !take(b.fd(), toA, delay))) {
            fprintf(stderr, "bench_delay_link: read: %s\n", strerror(errno));
            return 1;
        }
        deliver(b.fd(), toB);
        deliver(a.fd(), toA);
    }
    return 0;
}
