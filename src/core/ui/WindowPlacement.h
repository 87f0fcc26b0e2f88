#pragma once

#include "platform/util/AreaPlacement.h"

class QWidget;

/// Keeps a top-level window, frame included, wholly on the available part of its screen (beside the panels):
/// now and whenever it moves or changes size. The window manager adds the frame only after the window is first
/// shown, so a window placed against the screen's edge would otherwise end up partly beyond it.
void keepOnScreen(QWidget* window);

/// The window a transfer's progress window belongs to: the active window when it is an ordinary window or a
/// dialog, else the first visible ordinary window of the program; null when there is none.
QWidget* ownerWindow(const QWidget* window);

/// Centres a window over `owner` (over its screen when there is no owner), wholly within the available part of
/// that screen, and keeps it above the owner.
void placeNear(QWidget* window, QWidget* owner);
