/*
 * Ends the process at once. The fallback hook is empty, so nothing runs first until one is
 * installed.
 */
#include "Terminate.h"

#include <cstdio>
#include <cstdlib>

Seam<TerminateHook>& terminateHook() {
    static Seam<TerminateHook> seam([] { return std::make_unique<TerminateHook>(); });
    return seam;
}

void terminateProcess(int exitCode) {
    if (const TerminateHook& hook = terminateHook().get())
        hook(exitCode);
    // _Exit does not flush stdio buffers, so pending output goes out first.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(exitCode);
}
