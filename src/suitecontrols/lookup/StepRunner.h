#pragma once

#include <QString>
#include <functional>
#include <vector>

/// How a routine's steps ended.
enum class StepsOutcome {
    Completed, ///< every step ran (or was skipped with Ignore)
    Stopped,   ///< a step stopped the routine, or the operator left it after an error
};

/// One step of a routine: true to go on, false to end the routine here (without an error).
using Step = std::function<bool()>;

/// Runs a routine's steps in order, handling errors as the suite's forms do: a step that raises
/// RuntimeError is reported through the program's error box under `routine`; Retry runs it again, Ignore
/// goes on with the next step, any other answer ends the routine.
StepsOutcome runSteps(const QString& routine, const std::vector<Step>& steps);
