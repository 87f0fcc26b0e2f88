#pragma once

class QWidget;

// Which of the program's windows a new window belongs to, and where it then goes: one answer for the boxes, the
// busy banner and a transfer's progress window alike.

/// What may own a new window.
enum class OwnerKind {
    AnyWindow,  ///< a main window or a dialog (a box asked in a dialog belongs to the dialog)
    MainWindow, ///< a main window only: a window that outlives the dialogs it comes over (the busy banner)
};

/// Follows the active window from now on, so that a window opened while none is active (the busy banner has just
/// closed and the window manager has not given the focus back yet) still finds the one that was active last. The
/// prompt layer's face starts it as it is installed; ownerWindow starts it too.
void followActiveWindow();

/// The window whose work a new window serves: the active window, or the window an active tool window (the busy
/// banner) or an unfit dialog belongs to; when none is active, the framed window that was active last; else the
/// one framed window of the program on the screen. None at start-up, before any is shown, and none when several
/// could be it. `placed` (the window being placed) is never its own owner.
QWidget* ownerWindow(OwnerKind kind = OwnerKind::AnyWindow, const QWidget* placed = nullptr);

/// Puts `window`, frame included, over the middle of `owner`'s frame, or of its screen when it has no owner on
/// the screen, wholly within that screen's available area; a window without a parent is kept above its owner. A
/// window not shown yet has no frame: it is given the owner's.
void centreOver(QWidget* window, const QWidget* owner);
