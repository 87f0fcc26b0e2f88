#include "TransactionScope.h"

#include "platform/recordset/Connection.h"

TransactionScope::TransactionScope(Connection& connection) : m_connection(connection) {
    m_connection.beginTrans();
    m_open = true;
}

TransactionScope::~TransactionScope() noexcept {
    if (!m_open)
        return;
    try {
        if (m_connection.inTransaction())
            m_connection.rollbackTrans();
    } catch (...) {
        // The failure is in the connection's errors collection; a destructor has nobody to raise it to.
    }
}

void TransactionScope::commit() {
    m_open = false; // a failed commit is not followed by a rollback of a transaction that may be gone
    m_connection.commitTrans();
}

void TransactionScope::rollback() {
    m_open = false;
    m_connection.rollbackTrans();
}
