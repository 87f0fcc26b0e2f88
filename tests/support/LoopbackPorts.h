#pragma once

/// A port of 127.0.0.1 that was free a moment ago, for a server a test starts. (Another process may
/// take it meanwhile; a server that can bind port 0 itself and report its port is better still.)
int freeLoopbackPort();

/// A port of 127.0.0.1 held for the object's life by a socket that is bound but never listens: a
/// connection to it is refused at once, and no other process can take the port meanwhile.
class ClosedPort {
public:
    ClosedPort();
    ~ClosedPort();
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;
    int port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};
