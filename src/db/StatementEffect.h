#pragma once

#include <QString>

/// What running a statement text again would do to the data. A text whose outcome is unknown (the link
/// dropped while it ran) may be sent again without asking only when it changes nothing.
class StatementEffect {
public:
    /// True when every statement of the text is a query (SELECT or WITH) and no word of it outside
    /// literals and comments changes data, the schema, the session's transaction or runs code (INSERT,
    /// UPDATE, INTO, EXEC, CALL, ...). Anything the text cannot be read as (an open literal or comment, a
    /// MySQL executable comment) counts as a change. `backslashEscapes`: a backslash escapes the next
    /// character inside a literal, as on MySQL/MariaDB.
    static bool writesNothing(const QString& sql, bool backslashEscapes);
};
