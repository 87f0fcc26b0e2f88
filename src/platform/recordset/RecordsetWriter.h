#pragma once

struct RecordsetData;

/// Writes the rows of a recordset that were added, changed or deleted to its base table: INSERT, UPDATE and
/// DELETE statements with bound parameters, consecutive inserts of the same columns as one statement with
/// arrays of values. A change or delete goes to the row it came from, or to none: the row is found by its SQLite
/// rowid when read with one, else by the primary key or a unique index, else by every value it was read with
/// (long text and binary included, Null as IS NULL), and then only when those values match that one row.
/// `all`: every pending row, else only the current one. Failures fill the connection's errors collection and
/// raise RuntimeError (a row not found: 0x80040E38; values that match several rows: 0x80004005, "Insufficient
/// key column information for updating or refreshing.").
void writePendingRows(RecordsetData& data, bool all);
