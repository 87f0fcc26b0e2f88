#pragma once

#include <QString>

// Notices the program gives on standard error itself, when the error log cannot carry them (or as well as
// it): said once per process, so a loop that meets the same trouble does not repeat it.
namespace stderrnotice {
/// True the first time `key` is given in this process; safe from any thread.
bool firstTime(const QString& key);
/// Writes "EM_Tavelin: <text>" and a line break on standard error at once.
void say(const QString& text);
} // namespace stderrnotice
