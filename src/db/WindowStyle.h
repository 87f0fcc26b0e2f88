#pragma once

#include "platform/util/Seam.h"

#include <functional>

class QObject;

/// The program's common look, applied to a window when it loads.
using WindowStyler = std::function<void(QObject* window)>;
/// The styling routine: the application core installs its own (core/ui); until then there is none.
Seam<WindowStyler>& windowStyler();
/// Applies the installed routine; the forms of the database layer call it when they load.
void applyWindowStyle(QObject* window);
