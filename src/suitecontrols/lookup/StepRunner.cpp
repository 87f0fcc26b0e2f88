/*
 * Runs a routine's steps in order, with each RuntimeError answered through TratamientoErrores.
 */
#include "StepRunner.h"

#include "core/TratamientoErrores.h"
#include "platform/prompt/Prompter.h"
#include "platform/util/RunMode.h"
#include "platform/util/RuntimeError.h"

StepsOutcome runSteps(const QString& routine, const std::vector<Step>& steps) {
    // i moves on only after a step succeeds or is ignored, so Retry runs the same step again.
    for (size_t i = 0; i < steps.size();) {
        try {
            if (!steps[i]())
                return StepsOutcome::Stopped;
            ++i;
        } catch (const RuntimeError& e) {
            const int answer = TratamientoErrores(e.info(), Variant(), Variant(routine));
            // When unattended, Retry stops the routine like any other answer, so a failing step
            // cannot repeat with no one to answer.
            if (answer == mb::Retry && !runmode::unattended())
                continue;
            if (answer != mb::Ignore)
                return StepsOutcome::Stopped;
            ++i;
        }
    }
    return StepsOutcome::Completed;
}
