#pragma once

#include "platform/recordset/AdoError.h"
#include "platform/recordset/BackendKind.h"

#include <QString>
#include <vector>

// What the ODBC drivers report, in the numbers the program keys on: SQL Server's own, and MariaDB's mapped onto
// them.
namespace odbc {
/// Who reported an error: the engine whose driver it came from ("MariaDB", "SQL Server").
QString sourceFor(BackendKind kind);
/// The ADO error for one ODBC diagnostic record; `connecting` when it came from opening the connection.
AdoError mapDiagnostic(BackendKind kind, const QString& state, int32_t driverNative, const QString& text,
                       bool connecting);
/// Raises DbFailure with the errors, or with one of `fallback`'s text when the driver reported none.
[[noreturn]] void failWith(std::vector<AdoError> errors, const QString& fallback, BackendKind kind);
} // namespace odbc
