#pragma once

/// Which database engine a connection speaks to.
enum class BackendKind {
    None,      ///< not opened, or the text named nothing usable
    SqlServer, ///< SQL Server through ODBC (FreeTDS)
    MySql,     ///< MySQL / MariaDB through ODBC ("MySQL ODBC 3.51 Driver")
    Sqlite,    ///< a local SQLite file (stands for a server named "sqlite:..." and for the local-file provider)
    Oracle,    ///< Oracle through an ODBC driver named by a setting
    Odbc,      ///< any other ODBC driver or DSN named in the text
};
