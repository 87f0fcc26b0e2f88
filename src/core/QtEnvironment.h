#pragma once

/// What the program settles with Qt before the application object is made.
namespace qtenv {

/// Gives Qt a runtime folder of this user's own (XDG_RUNTIME_DIR) when the session has none, as under
/// cron: Qt would make one by itself and say so on standard error. The folder is the user's private
/// temporary folder (paths::privateTempFolder under $TMPDIR, else /tmp). A session's own is kept.
void provideRuntimeFolder();

/// From now on Qt's own messages (its platform plugins' warnings and the like) go to the error log, one
/// line each under the routine "Qt", instead of standard error, which in an unattended run carries only the
/// program's own reasons. A fatal one is said on standard error as well, since the process ends with it.
void sendQtMessagesToErrorLog();

} // namespace qtenv
