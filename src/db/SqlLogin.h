#pragma once

#include <QString>
#include <optional>

/// The SQL Server login of the ERP database. No part of it lives in the code: user and password are
/// settings of the program's settings file, and each defaults to the database name. When the
/// settings file is there but cannot be used, the user is told once and there is no login: the
/// database name never stands in for what the file may hold.
class SqlLogin {
public:
    static constexpr const char* UserKey = "ErpSqlUsuario";
    static constexpr const char* PasswordKey = "ErpSqlClave";

    /// The login user for the database; nullopt when the settings file cannot be used.
    static std::optional<QString> user(const QString& database);
    /// The login password for the database; nullopt when the settings file cannot be used. Never
    /// logged or shown.
    static std::optional<QString> password(const QString& database);
};
