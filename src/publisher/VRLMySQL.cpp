/*
 * Defines the module's shared image folder and enters it with processstate, so snapshots can put
 * it back.
 */
#include "VRLMySQL.h"

#include "platform/util/Seam.h"

QString gRutaImagenes;

namespace {
[[maybe_unused]] const bool entered = processstate::addVariables(gRutaImagenes);
}
