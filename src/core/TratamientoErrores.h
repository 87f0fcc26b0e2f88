#pragma once

#include "platform/util/RuntimeError.h"
#include "platform/util/Variant.h"

/// The program's error box: shows the failed step's error with the given buttons (Abort, Retry,
/// Ignore with the critical icon when `style` is not given), appends its line to "KXERR.LOG" in the
/// temporary folder and returns the answer (4 run the step again, 5 go on with the next, anything
/// else leave), or 0 when the error number is 0. `routine` names the failing routine when given.
/// Never raises; a log that cannot be written loses the line, never the answer.
int TratamientoErrores(const ErrorInfo& error, const Variant& style = Variant(), const Variant& routine = Variant());

/// The folder of the error log, ending in "/": $TMPDIR when set and not blank, else the library's
/// temporary folder; empty when there is no safe temporary folder.
QString carpetaLogErrores();
