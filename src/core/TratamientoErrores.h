#pragma once

#include "platform/util/RuntimeError.h"
#include "platform/util/Variant.h"

#include <functional>

/// The program's error box: shows the failed step's error with the given buttons (Abort, Retry,
/// Ignore with the critical icon when `style` is not given), appends its line to "KXERR.LOG" in the
/// temporary folder and returns the answer (4 run the step again, 5 go on with the next, anything
/// else leave), or 0 when the error number is 0. `routine` names the failing routine when given.
/// Never raises; a log that cannot be written loses the line, never the answer.
int TratamientoErrores(const ErrorInfo& error, const Variant& style = Variant(), const Variant& routine = Variant());

/// The title of the boxes that tell a failed step in the operator's terms (reportFailure).
inline const QString OperatorNotice = QStringLiteral("Aviso al Operador");

/// A failed step told in the operator's terms. The box (Abort, Retry, Ignore with the critical icon unless `style`
/// says otherwise), titled OperatorNotice, shows `what`: a Spanish sentence saying what could not be done and,
/// where it is known in plain words, why; then where the detail is kept. The detail (the error as the driver
/// or library gave it) goes to KXERR.LOG in one line of `routine`, with `subject` (what the routine was working
/// on, when given), `what` and the answer. Returns the answer. Never raises.
int reportFailure(const QString& routine, const QString& what, const ErrorInfo& detail, int style = 18,
                  const QString& subject = QString());

/// The folder of the error log, ending in "/": $TMPDIR when set and not blank, else the library's
/// temporary folder; empty when there is no safe temporary folder.
QString errorLogFolder();

/// Writes one line to the same log for a step that failed and was skipped without a box: the
/// routine, what it was working on (a key, a table) and the error. Values are never written, so no
/// secret reaches the log. Never raises.
void logSkippedStep(const QString& routine, const QString& subject, const ErrorInfo& error);
/// The same for a step that the operator's "Cancelar" ended: its line says it was cancelled, not skipped.
void logCancelledStep(const QString& routine, const QString& subject, const ErrorInfo& error);

/// Writes one line to the same log for a row whose texts were sent without the characters no database
/// takes (NULs, see withoutUnsafeCharacters): the routine and the row (a table and its code). Values are
/// never written. Never raises.
void logDroppedCharacters(const QString& routine, const QString& row);

/// Runs one step of a writer that skips what fails: a RuntimeError becomes a logSkippedStep line and
/// the caller goes on with its next step.
void runSkippingFailure(const QString& routine, const QString& subject, const std::function<void()>& step);
