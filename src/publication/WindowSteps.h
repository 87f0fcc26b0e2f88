#pragma once

#include "core/ProcessEnd.h"

#include <QString>
#include <functional>

// How the publication window's load and handlers end when a failure escapes them.

/// Runs one step of the window (its load, an event handler). A run-time failure that escapes it closes
/// the busy banner and goes to the error routine, which shows and logs it; the window stays usable. In
/// an unattended run the program then ends with `unattendedStatus`, its reason in the error log and on
/// standard error. Returns whether the body ran to its end.
bool runWindowStep(const QString& routine, ExitStatus unattendedStatus, const std::function<void()>& body);

/// Writes one line to the error log for a failure the window reports itself (a save that was not
/// complete). The message names what failed, never a value.
void logWindowFailure(const QString& routine, const QString& message);
