#pragma once

#include <QString>
#include <gtest/gtest.h>
#include <optional>

class Connection;

/// Where the private test MariaDB is (see scripts/servers.sh), read from the EM_TAVELIN_TEST_MYSQL_* variables.
struct MariaDbServer {
    QString host;
    int port = 0;
    QString user;
    QString password;
    QString database;
    QString adminSocket; ///< admin access as the OS user through the socket
    QString adminUser;
    QString ctl;        ///< scripts/mariadb-ctl.sh
    QString serversDir; ///< its DIR argument

    /// The settings of the running test server; nullopt when scripts/servers.sh did not start one.
    static std::optional<MariaDbServer> fromEnvironment();
    /// The web shop's form of connection text for the test database ("DRIVER={MySQL ODBC 3.51 Driver};...").
    QString connectionText(const QString& option = QStringLiteral("3")) const;
    /// Runs SQL as the admin through the `mariadb` client on the socket; returns its exit status.
    int adminSql(const QString& sql) const;
    /// Stops / starts the server (it comes back on the same port). Return the script's exit status.
    int stop() const;
    int start() const;

    /// The reason a test cannot run without the server.
    static QString missingReason();
    /// True under CI (CI=true): a missing server is then a failure, not a skip.
    static bool required();
};

/// Makes the database `name` anew on the server `web` is connected to, with the web shop's tables
/// (scripts/web-schema.sql), and makes it `web`'s default database. Raises when the tables cannot be made.
void createWebShopDatabase(Connection& web, const QString& name);

/// In a test body: `MariaDbServer server; REQUIRE_MARIADB(server);` gives the server, or skips the test with the
/// reason (fails it when CI=true).
#define REQUIRE_MARIADB(var)                                                                                           \
    do {                                                                                                               \
        auto found_ = MariaDbServer::fromEnvironment();                                                                \
        if (!found_) {                                                                                                 \
            if (MariaDbServer::required())                                                                             \
                FAIL() << MariaDbServer::missingReason().toStdString();                                                \
            GTEST_SKIP() << MariaDbServer::missingReason().toStdString();                                              \
        }                                                                                                              \
        var = *found_;                                                                                                 \
    } while (0)
