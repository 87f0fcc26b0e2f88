#pragma once

#include "platform/util/Seam.h"

/// Whether this run has a person in front of it. Unattended (the "|AUTOMATICO" flag, a scheduled run): no
/// prompt waits, and retry loops that would wait for a person are bounded.
enum class RunMode { Interactive, Unattended };

namespace runmode {
/// The mode of this run; interactive until start-up says otherwise.
Seam<RunMode>& seam();
inline bool unattended() {
    return seam().get() == RunMode::Unattended;
}
/// Sets the mode of this run (start-up does, once).
inline void set(RunMode mode) {
    seam().install(std::make_unique<RunMode>(mode));
}
} // namespace runmode
