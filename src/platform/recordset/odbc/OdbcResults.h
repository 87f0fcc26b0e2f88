#pragma once

#include "platform/recordset/Backend.h"

#include <sql.h>

// Reading a statement's result into memory.
namespace odbc {
/// Reads the current result of a statement (its `ncols` columns and every row). `utf8`: the driver hands text
/// over as UTF-8 as it is. False on a driver error (its diagnostics are on the statement).
bool readResult(SQLHSTMT stmt, SQLSMALLINT ncols, ResultTable& table, bool utf8);
} // namespace odbc
