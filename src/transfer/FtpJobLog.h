#pragma once

#include <QString>

/// What an FTP job writes as it happens: each line to KXERR.LOG at once, and to standard error when nobody
/// watches the screen (an unattended run, whose standard error cron mails). A line stays one line on both, whatever
/// the names in it hold: a line break in an article code or a server's reply becomes a blank, as in the log's own
/// lines, so no name can make up a line of its own.
namespace ftpjoblog {

/// A line to KXERR.LOG, and to standard error in an unattended run.
void say(const QString& message);
/// A line to KXERR.LOG only.
void note(const QString& message);

} // namespace ftpjoblog
