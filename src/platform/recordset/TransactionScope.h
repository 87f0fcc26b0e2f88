#pragma once

class Connection;

/// A transaction on a connection for the life of a scope: begun when made, rolled back when the scope ends
/// unless commit() ran, so a raised error or an early return never leaves it open or half-written. Making it
/// and commit() raise what Connection::beginTrans and commitTrans raise; the rollback at the end never raises
/// (a failed one stays in the connection's errors collection).
class TransactionScope {
public:
    explicit TransactionScope(Connection& connection);
    ~TransactionScope() noexcept;
    TransactionScope(const TransactionScope&) = delete;
    TransactionScope& operator=(const TransactionScope&) = delete;

    /// Commits; afterwards the end of the scope does nothing.
    void commit();
    /// Rolls back now; afterwards the end of the scope does nothing.
    void rollback();

private:
    Connection& m_connection;
    bool m_open = false;
};
