#pragma once

struct RecordsetData;

/// Writes the rows of a recordset that were added, changed or deleted to its base table: INSERT, UPDATE and
/// DELETE statements with bound parameters, consecutive inserts of the same columns as one statement with
/// arrays of values. A row is found by its primary key, else by every column that compares well. `all`: every
/// pending row, else only the current one. Failures fill the connection's errors collection and raise
/// RuntimeError (a row not found: 0x80040E38).
void writePendingRows(RecordsetData& data, bool all);
