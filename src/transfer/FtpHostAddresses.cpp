#include "FtpHostAddresses.h"

namespace {
QString key(const QString& host, int port) {
    return host.trimmed().toLower() + u':' + QString::number(port);
}
} // namespace

QByteArray FtpHostAddresses::address(const QString& host, int port) const {
    const auto found = m_addresses.find(key(host, port));
    return found == m_addresses.end() ? QByteArray() : found->second;
}

void FtpHostAddresses::remember(const QString& host, int port, const QByteArray& address) {
    m_addresses[key(host, port)] = address;
}

void FtpHostAddresses::forget(const QString& host, int port) {
    m_addresses.erase(key(host, port));
}
