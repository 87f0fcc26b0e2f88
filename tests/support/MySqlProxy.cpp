/*
 * Stands between a client and the MariaDB on loopback: an acceptor thread takes connections and
 * starts one serve thread for each, which relays bytes both ways and cuts the client's stream into
 * protocol packets so each query can be checked against the rules. The rule setters append to
 * m_rules and ruleFor reads them, both under m_mutex, so a test may add rules while links are
 * live. m_frozen and m_stop are atomics read by every thread. The destructor sets m_stop, writes
 * one byte to the wake pipe that every poll watches, then joins the acceptor before the link
 * threads.
 */
#include "MySqlProxy.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The command byte of a text query, the first byte of a command packet's payload.
constexpr unsigned char ComQuery = 0x03;

// Loops because send may take only part of the buffer; EINTR retries, and any other failure or a
// zero return gives false. MSG_NOSIGNAL turns a peer that has closed into an error instead of a
// SIGPIPE.
bool sendAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, static_cast<size_t>(size), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// Returns -1 on any failure, and serve then holds the client like a frozen link. TCP_NODELAY sends
// small packets at once.
int connectLoopback(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

} // namespace

// The address's port is left 0 so the system picks one, and getsockname reads it back into m_port.
MySqlProxy::MySqlProxy(int upstreamPort) {
    if (pipe2(m_wake, O_CLOEXEC) != 0)
        throw std::runtime_error("no pipe for the proxy");
    m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0 || listen(m_listen, 16) != 0)
        throw std::runtime_error("the proxy cannot listen on 127.0.0.1");
    m_port = ntohs(address.sin_port);
    // The acceptor blocks on the listening socket and the wake pipe together, so the destructor's
    // single byte ends it without a timeout. Each link thread is stored under the lock because the
    // destructor swaps the vector out.
    m_acceptor = std::thread([this, upstreamPort] {
        for (;;) {
            pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
            if (poll(fds, 2, -1) < 0 && errno == EINTR)
                continue;
            // The wake byte is never read, so the pipe stays readable and wakes every thread that
            // polls it.
            if (m_stop || (fds[1].revents & POLLIN))
                return;
            const int client = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            std::lock_guard lock(m_mutex);
            m_threads.emplace_back([this, client, upstreamPort] { serve(client, upstreamPort); });
        }
    });
}

// Order matters: m_stop is set before the byte so a woken thread sees it, and the acceptor is
// joined first so m_threads stops growing. The link threads are moved out under the lock and
// joined without it, because a link thread's ruleFor takes the same mutex. The sockets and pipe
// close last, once no thread polls them.
MySqlProxy::~MySqlProxy() {
    m_stop = true;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wake[1], &byte, 1);
    if (m_acceptor.joinable())
        m_acceptor.join();
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(m_mutex);
        threads.swap(m_threads);
    }
    for (std::thread& t : threads)
        t.join();
    close(m_listen);
    close(m_wake[0]);
    close(m_wake[1]);
}

void MySqlProxy::serve(int client, int upstreamPort) {
    // A link opened while frozen never reaches the server.
    const int server = m_frozen ? -1 : connectLoopback(upstreamPort);
    QByteArray fromClient;
    bool open = true;
    while (open && !m_stop) {
        if (m_frozen || server < 0) {
            // Holds the sockets and answers nothing, until the proxy ends.
            pollfd wake{m_wake[0], POLLIN, 0};
            poll(&wake, 1, -1);
            break;
        }
        pollfd fds[3] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        // The 100 ms timeout lets the loop notice m_frozen set by freezeNow, which writes nothing
        // to the pipe.
        if (poll(fds, 3, 100) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // Going back to the loop head ends the loop on m_stop or enters the holding branch on
        // m_frozen.
        if (m_stop || m_frozen)
            continue;
        char buffer[65536];
        // Server data is relayed untouched; a zero or failed recv, or a failed send, closes the
        // link.
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = ::recv(server, buffer, sizeof buffer, 0);
            if (n <= 0 || !sendAll(client, buffer, n))
                open = false;
        }
        if (!open || !(fds[0].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) {
            open = false;
            continue;
        }
        fromClient.append(buffer, n);
        // Whole packets only: three bytes of length, one of sequence, the payload.
        while (open && fromClient.size() >= 4) {
            const auto* h = reinterpret_cast<const unsigned char*>(fromClient.constData());
            // Example: header bytes 05 00 00 00 give length 5 and sequence 0, so nine bytes are
            // needed before the packet is handled; a packet split across recv calls waits in
            // fromClient until it is whole.
            const qsizetype length = h[0] | (h[1] << 8) | (h[2] << 16);
            const unsigned char sequence = h[3];
            if (fromClient.size() < 4 + length)
                break;
            const QByteArray packet = fromClient.left(4 + length);
            fromClient.remove(0, 4 + length);
            // A command starts a new exchange (sequence 0); the login's packets never do.
            const Rule* rule = nullptr;
            // packet[4] is the command byte and mid(5) the query text; only text queries are
            // checked and logged, every other packet is forwarded as it is.
            if (sequence == 0 && length > 0 && static_cast<unsigned char>(packet[4]) == ComQuery)
                rule = ruleFor(packet.mid(5));
            // The freezing packet is kept back and the link stays open; the loop head then holds
            // it, and other links see m_frozen at their next poll, within 100 ms.
            if (rule && rule->freeze) {
                m_frozen = true;
                break;
            }
            if (rule && rule->drop && rule->afterServer) {
                // The server carries it out; its answer goes nowhere.
                if (sendAll(server, packet.constData(), packet.size())) {
                    pollfd answer{server, POLLIN, 0};
                    // Waits up to 30 s and reads one recv's worth of the answer; the link is
                    // closed whether or not it came.
                    if (poll(&answer, 1, 30000) > 0)
                        (void)::recv(server, buffer, sizeof buffer, 0);
                }
                open = false;
                break;
            }
            // A plain drop closes both sockets without forwarding; bytes still in fromClient are
            // discarded.
            if (rule && rule->drop) {
                open = false;
                break;
            }
            // before runs on this link's thread with no lock held, so it may block or add rules;
            // the query is then forwarded as usual.
            if (rule && rule->before) {
                rule->before();
                rule = nullptr;
            }
            // The error answer gets sequence 1, the reply to a command numbered 0. Example: a
            // 30-byte error payload gives the header 1e 00 00 01.
            if (rule) {
                QByteArray answer(4, '\0');
                const qsizetype size = rule->errorPacket.size();
                answer[0] = char(size & 0xff);
                answer[1] = char((size >> 8) & 0xff);
                answer[2] = char((size >> 16) & 0xff);
                answer[3] = 1;
                answer += rule->errorPacket;
                open = sendAll(client, answer.constData(), answer.size());
            } else {
                open = sendAll(server, packet.constData(), packet.size());
            }
        }
    }
    close(client);
    if (server >= 0)
        close(server);
}

// Built through refuseOnce with passing 0; the rule just appended is then unmarked once, so it is
// never spent and refuses every matching query.
void MySqlProxy::refuse(const QByteArray& text, int number, const QByteArray& sqlState, const QByteArray& message) {
    refuseOnce(text, 0, number, sqlState, message);
    std::lock_guard lock(m_mutex);
    m_rules.back()->once = false;
}

// The error payload is 0xff, the error number low byte first, '#', the SQL state cut to five
// bytes, then the message; number 1193 gives the bytes a9 04. The text is lowercased to match
// ruleFor's lowercased query.
void MySqlProxy::refuseOnce(const QByteArray& text, int passing, int number, const QByteArray& sqlState,
                            const QByteArray& message) {
    auto rule = std::make_unique<Rule>();
    rule->once = true;
    rule->passing = passing;
    rule->text = text.toLower();
    rule->errorPacket.append(char(0xff));
    rule->errorPacket.append(char(number & 0xff));
    rule->errorPacket.append(char((number >> 8) & 0xff));
    rule->errorPacket.append('#');
    rule->errorPacket.append(sqlState.left(5));
    rule->errorPacket.append(message);
    std::lock_guard lock(m_mutex);
    m_rules.push_back(std::move(rule));
}

void MySqlProxy::freezeOn(const QByteArray& text) {
    auto rule = std::make_unique<Rule>();
    rule->text = text.toLower();
    rule->freeze = true;
    std::lock_guard lock(m_mutex);
    m_rules.push_back(std::move(rule));
}

void MySqlProxy::dropOn(const QByteArray& query, int passing) {
    auto rule = std::make_unique<Rule>();
    // Trimmed and lowercased to match ruleFor's whole-query comparison with the trimmed,
    // lowercased query.
    rule->text = query.trimmed().toLower();
    rule->whole = true;
    rule->drop = true;
    rule->passing = passing;
    std::lock_guard lock(m_mutex);
    m_rules.push_back(std::move(rule));
}

void MySqlProxy::dropAfter(const QByteArray& text, int passing) {
    auto rule = std::make_unique<Rule>();
    rule->text = text.toLower();
    rule->drop = true;
    rule->afterServer = true;
    rule->passing = passing;
    std::lock_guard lock(m_mutex);
    m_rules.push_back(std::move(rule));
}

// Neither once nor drop is set, so the rule is never spent and runs for every matching query.
void MySqlProxy::beforeQuery(const QByteArray& text, std::function<void()> before) {
    auto rule = std::make_unique<Rule>();
    rule->text = text.toLower();
    rule->before = std::move(before);
    std::lock_guard lock(m_mutex);
    m_rules.push_back(std::move(rule));
}

// A copy taken under the lock, so the caller can read it while links keep appending.
std::vector<QByteArray> MySqlProxy::queries() const {
    std::lock_guard lock(m_mutex);
    return m_queries;
}

// Every query is logged before matching, so refused, freezing and dropped ones appear in
// queries(). Rules are tried in the order added and the first match decides; one still counting
// down its passing forwards the query and ends the search, so a later rule is not reached that
// time. Example: dropOn("COMMIT", 1) lowers passing to 0 on the first COMMIT, which is forwarded;
// the second closes the link and spends the rule.
const MySqlProxy::Rule* MySqlProxy::ruleFor(const QByteArray& query) {
    std::lock_guard lock(m_mutex);
    m_queries.push_back(query);
    const QByteArray lower = query.toLower();
    for (const auto& rule : m_rules) {
        if (rule->spent || (rule->whole ? lower.trimmed() != rule->text : !lower.contains(rule->text)))
            continue;
        if (rule->passing > 0) {
            --rule->passing;
            return nullptr;
        }
        // A link is dropped once: the one that replaces it is served as usual. A refusal made once is spent too.
        rule->spent = rule->drop || rule->once;
        return rule.get();
    }
    return nullptr;
}
