#pragma once

#include <QByteArray>
#include <QString>
#include <map>

/// The addresses a run's FTP servers were reached at, by name and port: each name is looked up once in a run, not
/// once per job, so a slow name server costs a run one lookup (the jobs of a publication reach the same server
/// again and again). An address that refuses the connection is forgotten, and the next connection looks again.
class FtpHostAddresses {
public:
    /// How a run names a server: its host (letter case and blanks around ignored) and port.
    static QString serverKey(const QString& host, int port);
    /// The address `host` (letter case and blanks around ignored) was reached at on `port`; empty when none is known.
    QByteArray address(const QString& host, int port) const;
    void remember(const QString& host, int port, const QByteArray& address);
    void forget(const QString& host, int port);

private:
    std::map<QString, QByteArray> m_addresses;
};
