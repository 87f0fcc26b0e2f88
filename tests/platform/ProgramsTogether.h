#pragma once

#include <QString>

// Programs that run at the same time are real processes: this test executable started again with the child's
// job in its environment. (A bare fork() of a process with running threads can hang in the child on a lock
// another thread held.) The jobs are in ProgramsTogether.cpp.

/// Starts `count` copies running `job` ("encrypt": Codificar a text into <outputFolder>/enc<index>; "write":
/// store fifty settings keys of its own) at once and waits for all; true when every one ended with 0.
bool runTogether(const QString& job, int count, const QString& outputFolder = QString());
