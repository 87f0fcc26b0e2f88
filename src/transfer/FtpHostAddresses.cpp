/*
 * Keeps one remembered address per server key; every lookup, store and removal goes through
 * serverKey, so differently written host names meet on one entry.
 */
#include "FtpHostAddresses.h"

QString FtpHostAddresses::serverKey(const QString& host, int port) {
    // " Host " on port 21 gives "host:21".
    return host.trimmed().toLower() + u':' + QString::number(port);
}

QByteArray FtpHostAddresses::address(const QString& host, int port) const {
    const auto found = m_addresses.find(serverKey(host, port));
    return found == m_addresses.end() ? QByteArray() : found->second;
}

void FtpHostAddresses::remember(const QString& host, int port, const QByteArray& address) {
    m_addresses[serverKey(host, port)] = address;
}

void FtpHostAddresses::forget(const QString& host, int port) {
    m_addresses.erase(serverKey(host, port));
}
