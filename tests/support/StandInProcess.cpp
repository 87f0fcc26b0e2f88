#include "StandInProcess.h"

#include <QProcess>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

void endsWithTheTest(QProcess& process) {
    const pid_t test = getpid();
    process.setChildProcessModifier([test] {
        // Runs in the child between fork and exec: only calls that are safe there.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != test)
            _exit(127); // the test ended before the signal was asked for
    });
}
