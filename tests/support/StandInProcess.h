#pragma once

class QProcess;

/// Makes a stand-in server the test starts as a child process (the FTP server, the HTTP fake) end with the test
/// process, however that ends: normally, at a failed check, at its deadline (TestDeadline ends the process without
/// running any destructor) or killed by ctest. Otherwise a stand-in left running keeps the test's output open, and
/// ctest waits for it long after the test has ended. Call it before the process is started.
void endsWithTheTest(QProcess& process);
