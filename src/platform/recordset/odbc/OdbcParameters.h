#pragma once

#include "platform/recordset/odbc/OdbcHandles.h"
#include "platform/util/Variant.h"

#include <vector>

// Values bound to a statement's "?" markers, column-wise, so that many rows go in one execution.
namespace odbc {

/// Parameter arrays for one column of "?" markers, bound column-wise.
struct ParamColumn {
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLSMALLINT sqlType = SQL_VARCHAR;
    SQLULEN columnSize = 1;
    SQLSMALLINT digits = 0;
    SQLLEN width = 1; // bytes per element
    std::vector<char> data;
    std::vector<SQLLEN> ind;
};

/// Binds rows [start, start+count) column-wise to the statement's markers; `cols` keeps the buffers alive.
void bindChunk(OdbcHandles& h, BackendKind kind, SQLHSTMT s, const std::vector<std::vector<Variant>>& rows,
               size_t start, size_t count, std::vector<ParamColumn>& cols);
/// Refuses value sets that do not fit the statement, and text no driver can take safely.
void checkRows(OdbcHandles& h, BackendKind kind, SQLHSTMT s, const std::vector<std::vector<Variant>>& rows);
} // namespace odbc
