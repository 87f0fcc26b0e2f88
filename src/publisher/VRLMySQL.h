#pragma once

#include <QString>

// The publisher module's shared image folder. It is process state (entered with processstate, so tests put
// it back): a publication sets it from its settings when it starts, and the article and logo uploads change
// it to their thumbnail folder. It is kept for whoever reads it; the uploads themselves take their folders
// as arguments.

/// The local image folder, absolute (a relative setting is taken under the program folder).
extern QString gRutaImagenes;
