#pragma once

#include <QString>

/// How the program ends, as the status its caller (a person's shell, the scheduled task) reads.
enum class ExitStatus : int {
    Published = 0,        ///< the catalogue was published and its link obtained
    NotPublished = 1,     ///< the publication did not complete
    StartupFailed = 2,    ///< no connection, login refused or cancelled, unusable settings
    EndedForReason = 3,   ///< ended without publishing for another reason it states
    AnotherRunActive = 75 ///< another run holds the lock
};

/// Says why the program ends: one line in the error log "KXERR.LOG" of the temporary folder and the same
/// on standard error. Never raises.
void reportProcessEnd(ExitStatus status, const QString& routine, const QString& reason);

/// Ends the process at once (through the terminate hook) after reportProcessEnd.
[[noreturn]] void endProcess(ExitStatus status, const QString& routine, const QString& reason);
