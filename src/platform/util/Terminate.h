#pragma once

#include "platform/util/Seam.h"

#include <functional>

/// Runs first when the process ends at once (a test installs one that throws, so the end can be observed).
using TerminateHook = std::function<void(int exitCode)>;

/// The installed hook; none until one is installed.
Seam<TerminateHook>& terminateHook();

/// "The process ends at once": every such place calls this. The hook runs first; when it returns, the process
/// exits with the code without further clean-up.
[[noreturn]] void terminateProcess(int exitCode);
