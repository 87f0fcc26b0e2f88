#include "LoopbackPorts.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// A TCP socket bound to a port of 127.0.0.1 chosen by the system; returns the socket and its port.
int bindLoopback(int* port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("no socket for a loopback port");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        throw std::runtime_error("no loopback port could be bound");
    }
    *port = ntohs(address.sin_port);
    return fd;
}
} // namespace

int freeLoopbackPort() {
    int port = 0;
    close(bindLoopback(&port));
    return port;
}

// In the body, not the initialiser list: m_port's own initialiser runs after m_fd's and would undo the port.
ClosedPort::ClosedPort() {
    m_fd = bindLoopback(&m_port);
}

ClosedPort::~ClosedPort() {
    close(m_fd);
}
