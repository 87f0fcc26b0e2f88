/*
 * Defines the three session globals and passes all three to processstate::addVariables once,
 * during static initialisation.
 */
#include "SessionVariables.h"

#include "platform/util/Seam.h"

QString gUsuarioSistema;
QString gClaveSistema;
bool gConfidencialidad = false;

namespace {
[[maybe_unused]] const bool entered = processstate::addVariables(gUsuarioSistema, gClaveSistema, gConfidencialidad);
} // namespace
