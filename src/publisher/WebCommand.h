#pragma once

class Connection;

/// The command object the web connection's opening binds to it. Nothing sends statements through it;
/// it is kept because the opening's steps bind it, and binding it to a closed connection fails.
class WebCommand {
public:
    /// Binds the command; raises 3709 when the connection is not open.
    void setActiveConnection(Connection& connection);
    Connection* activeConnection() const { return m_connection; }

private:
    Connection* m_connection = nullptr;
};
