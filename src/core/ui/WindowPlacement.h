#pragma once

#include "platform/util/AreaPlacement.h"

class QWidget;

/// Keeps a top-level window, frame included, wholly on the available part of its screen (beside the panels):
/// now and whenever it moves or changes size. The window manager adds the frame only after the window is first
/// shown, so a window placed against the screen's edge would otherwise end up partly beyond it.
void keepOnScreen(QWidget* window);
