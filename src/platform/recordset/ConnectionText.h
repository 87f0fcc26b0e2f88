#pragma once

#include "platform/recordset/ConnectionTarget.h"

#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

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
