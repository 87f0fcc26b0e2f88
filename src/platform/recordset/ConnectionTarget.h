#pragma once

#include "platform/recordset/BackendKind.h"

#include <QString>
#include <cstdint>

/// What a connection text asks for, translated for the backend that will open it.
struct ConnectionTarget {
    BackendKind kind = BackendKind::None;
    QString odbcText;   ///< the ODBC connection text (with the password), for ODBC kinds
    QString driver;     ///< the ODBC driver odbcText names; empty for a DSN
    QString sqlitePath; ///< the database file, for BackendKind::Sqlite
    QString server;     ///< host as written (for messages), without port or instance
    int port = 0;       ///< 0 when none was given
    QString instance;   ///< SQL Server instance name, when the server was written host\instance
    QString database;   ///< database name (Oracle: data source; local file: its path)
    QString user;
    QString password;
    int loginTimeout = -1;   ///< seconds from "Connect Timeout", -1 when the text gives none
    QString error;           ///< not empty when the text cannot be used; says why (never holds a password)
    int32_t errorNumber = 0; ///< the ADO number for `error` (malformed text, unknown provider, ...)
};
