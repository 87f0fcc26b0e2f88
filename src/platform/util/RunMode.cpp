/*
 * Keeps the run's mode in a seam whose fallback is Interactive.
 */
#include "RunMode.h"

namespace runmode {
Seam<RunMode>& seam() {
    static Seam<RunMode> seam([] { return std::make_unique<RunMode>(RunMode::Interactive); });
    return seam;
}
} // namespace runmode
