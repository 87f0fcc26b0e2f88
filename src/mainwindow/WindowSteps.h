#pragma once

#include <QString>
#include <functional>

// How the publication window's load and handlers end when a failure escapes them, and how an
// unattended run ends.

/// Exit statuses of the program.
namespace exitstatus {
constexpr int Published = 0;      ///< the catalogue was published and its link obtained
constexpr int NotPublished = 1;   ///< the publication did not complete
constexpr int StartupFailed = 2;  ///< start-up failed
constexpr int EndedForReason = 3; ///< ended without publishing, for a reason it states
} // namespace exitstatus

/// Runs one step of the window (its load, an event handler). A run-time failure that escapes it closes
/// the busy banner and goes to the error routine, which shows and logs it; the window stays usable. In
/// an unattended run the program then ends with `unattendedStatus`, its reason in the error log and on
/// standard error. Returns whether the body ran to its end.
bool runWindowStep(const QString& routine, int unattendedStatus, const std::function<void()>& body);

/// Writes one line to the error log for a failure the window reports itself (a save that was not
/// complete). The message names what failed, never a value.
void logWindowFailure(const QString& routine, const QString& message);

/// Ends the program at once with the status; a non-empty reason goes to the error log and to standard
/// error first.
[[noreturn]] void endProgram(int status, const QString& routine, const QString& reason);
