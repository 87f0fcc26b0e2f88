#pragma once

#include "platform/recordset/BackendKind.h"

#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

/// What a connection text asks for, translated for the backend that will open it.
struct ConnectionTarget {
    BackendKind kind = BackendKind::None;
    QString odbcText;   ///< the ODBC connection text (with the password), for ODBC kinds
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

/// Reads the OLE DB connection texts the program builds ("PROVIDER=SQLOLEDB;Server=...;Database =...",
/// "Provider=OraOLEDB.Oracle.1;Data Source=...", "PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source =<file>",
/// "DRIVER={MySQL ODBC 3.51 Driver};SERVER=...") and says how each backend opens them. Keys are compared
/// without regard to letter case; blanks around keys and around bare values are dropped, so a value
/// whose blanks count is brace-quoted (textValue).
class ConnectionText {
public:
    /// Splits "key=value;key=value" into pairs: keys trimmed, values trimmed, "{...}" and "..." quoted
    /// values unwrapped (a "}}" inside braces is one "}"). Returns false on an unterminated quote.
    static bool parse(const QString& text, std::vector<std::pair<QString, QString>>& pairs);
    /// The value of the first key equal (case-blind) to one of `keys`; empty when none.
    static QString value(const std::vector<std::pair<QString, QString>>& pairs, std::initializer_list<const char*> keys,
                         bool* found = nullptr);

    /// Translates a connection text. `user` and `password`, when not empty, override the text's own
    /// (as the user and password arguments of Connection::open do).
    static ConnectionTarget translate(const QString& text, const QString& user = QString(),
                                      const QString& password = QString());

    /// An ODBC attribute value, brace-quoted when it holds a character ODBC treats specially.
    static QString odbcValue(const QString& value);
    /// A value for a connection text the program builds: written bare when parse() reads it back
    /// unchanged, else brace-quoted (blanks around it, ";", a leading quote or brace).
    static QString textValue(const QString& value);
    /// The text with every password value replaced by "****", for logs and messages. The text is read
    /// as parse() reads it; from where a text cannot be read on, everything is masked.
    static QString maskPasswords(const QString& text);

    /// The ODBC driver that stands for SQL Server's OLE DB providers: setting "SqlServerOdbcDriver" (default
    /// "FreeTDS"). The settings are read once, at the first connection text.
    static QString sqlServerDriver();
    /// The ODBC driver that stands for Oracle's: setting "OracleOdbcDriver" (default "Oracle").
    static QString oracleDriver();
    /// The FreeTDS protocol version sent with SQL Server connections: setting "FreeTdsVersion" (default "7.4").
    static QString tdsVersion();
};
