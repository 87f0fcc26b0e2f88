#pragma once

#include <QString>

/// The SQL Server login of the ERP database. No part of it lives in the code: user and password are
/// settings of the program's settings file, and each defaults to the database name.
class SqlLogin {
public:
    static constexpr const char* UserKey = "ErpSqlUsuario";
    static constexpr const char* PasswordKey = "ErpSqlClave";

    /// The login user for the database.
    static QString user(const QString& database);
    /// The login password for the database. Never logged or shown.
    static QString password(const QString& database);
};
