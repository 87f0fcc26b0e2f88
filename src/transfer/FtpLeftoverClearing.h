#pragma once

#include "FtpJob.h"

class FtpRunMemory;
class cFTP;

/// Which remote folders an upload job clears of what cut-off uploads of this program on this computer left there
/// (cFTP::removeLeftoverUploads), by the rules of the run it belongs to:
/// - a folder is cleared once a run;
/// - a login whose server could not list one folder within the listing's bounds is not listed again in the run, and
///   the log says so once;
/// - while the run holds clean-ups back (FtpRunMemory::HoldClearing: the shop's turn lock is held, which a slow
///   listing must not prolong), the job's folder waits for the login's next job, which clears it besides its own,
///   or for the run's end (clearHeldBackFolders).
/// Without a run's memory a job clears its own folder.
class FtpLeftoverClearing {
public:
    /// `memory`: the run's (may be null); `held`: clean-ups wait, as the run stood when the job started.
    FtpLeftoverClearing(FtpRunMemory* memory, bool held);

    /// Clears the current folder of `client`, logged in with `job` on `port`, and the folders waiting for that login.
    void clear(cFTP& client, const FtpJob& job, int port);

private:
    FtpRunMemory* m_memory;
    bool m_held;
};
