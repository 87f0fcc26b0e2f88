#pragma once

#include "platform/util/Variant.h"

#include <QDateTime>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

// How SQLite's stored values read as the column types the program declares (SQL Server's), and how values
// are bound.

/// The ADO type and size a declared column type stands for ("VARCHAR(40)", "MONEY", "DATETIME", ...).
struct DeclType {
    int adoType = 0;
    long size = 0;
    int precision = 0;
    int scale = 0;
};
DeclType declType(const char* decl);
bool isTextType(int adoType);
/// A stored date: "yyyy-mm-dd[ hh:mm[:ss[.fff]]]"; invalid when the text is none.
QDateTime parseStoredDate(const QString& text);
/// Column `c` of the current row as SQLite stores it (text as UTF-8, or Windows-1252 when it is not).
Variant rawValue(sqlite3_stmt* s, int c);
/// The stored value read as the column's declared type says.
Variant typed(const Variant& raw, int adoType, int scale);
/// Binds one value to marker `i` (1-based). Raises DbFailure; a text that cannot travel safely is refused
/// with a clear error.
void bindValue(sqlite3* db, sqlite3_stmt* s, int i, const Variant& v);
