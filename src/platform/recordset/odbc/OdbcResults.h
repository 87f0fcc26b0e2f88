#pragma once

#include "platform/recordset/Backend.h"

#include <sql.h>

// Reading a statement's result into memory, or a row at a time.
namespace odbc {
/// One column of a result, as the driver describes it.
struct ResultColumn {
    ColumnInfo info;
    SQLSMALLINT sqlType = 0;
    bool isUnsigned = false;
};
/// Describes the `ncols` columns of the statement's current result. False on a driver error.
bool describeColumns(SQLHSTMT stmt, SQLSMALLINT ncols, std::vector<ResultColumn>& cols);
/// Reads the values of the row the statement was just fetched to. False on a driver error.
bool readRow(SQLHSTMT stmt, const std::vector<ResultColumn>& cols, std::vector<Variant>& row, bool utf8);
/// Reads the current result of a statement (its `ncols` columns and every row). `utf8`: the driver hands text
/// over as UTF-8 as it is. False on a driver error (its diagnostics are on the statement).
bool readResult(SQLHSTMT stmt, SQLSMALLINT ncols, ResultTable& table, bool utf8);
} // namespace odbc
