#pragma once

#include <algorithm>

/// Why uploads go straight to their names instead of through a hidden name.
enum class StraightUploads {
    No,                ///< hidden names, renamed once whole
    RenamesRefused,    ///< the server refused, twice, to rename a hidden file that was there: the login may not rename
    HiddenNamesRefused ///< the server refused, twice, to store a name that begins with a dot
};

/// What is known of one FTP login's uploads (FtpUploadProtocol): what the client learns while it is logged in, and
/// what a run keeps of it for its later jobs of the same login. It only grows: nothing learned is unlearned.
struct FtpLoginFacts {
    StraightUploads straight = StraightUploads::No; ///< why its uploads go straight to their names
    bool renamed = false;                           ///< a rename of this login went through
    bool storedHidden = false;                      ///< the server took a hidden name of this login
    int hiddenRefusals = 0;                         ///< hidden names the server refused to store (5xx)

    /// Adds what `more` knows of the same login.
    void learn(const FtpLoginFacts& more) {
        if (straight == StraightUploads::No)
            straight = more.straight;
        renamed = renamed || more.renamed;
        storedHidden = storedHidden || more.storedHidden;
        hiddenRefusals = std::max(hiddenRefusals, more.hiddenRefusals);
    }
};
