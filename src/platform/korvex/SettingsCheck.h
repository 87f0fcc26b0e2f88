#pragma once

#include <QString>

/// Telling the user that the program's settings file, or a secret in it, cannot be used.
namespace settingscheck {

/// Whether the settings file can be used (a missing one can: defaults apply). When it is there but
/// unreadable or damaged, says why (reportOnce) and returns false: callers then use no default
/// login or key in place of what the file may hold.
bool usable();
/// Says the message once per process: a KXERR.LOG line and a critical box. An unattended run's
/// prompter logs the box and answers it by itself.
void reportOnce(const QString& message);

} // namespace settingscheck
