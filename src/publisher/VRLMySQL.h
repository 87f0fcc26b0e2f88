#pragma once

#include <QString>

// The publisher module's shared image folder. It is process state (entered with processstate, so tests put
// it back): a publication sets it from its settings when it starts, the article and logo uploads change it
// to their thumbnail folder, and the category images are looked for where it then points.

/// The local image folder, absolute (a relative setting is taken under the program folder).
extern QString gRutaImagenes;
