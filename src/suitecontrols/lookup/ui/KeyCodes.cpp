/*
 * Turns Qt key events into the suite's numeric key codes, shift masks and typed characters, so the
 * dialogs can compare keys with the constants of keycodes. Qt's own key values are mapped by range
 * for digits, letters and function keys and one by one for the rest.
 */
#include "KeyCodes.h"

#include <QKeyEvent>

namespace keycodes {

int keyCodeOf(const QKeyEvent* e) {
    const int k = e->key();
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    // The keypad moves digits up to 96..105: keypad 7 gives 103, the top-row 7 gives 55.
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return (keypad ? 96 : 48) + (k - Qt::Key_0);
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return 65 + (k - Qt::Key_A);
    // Qt numbers F1..F24 consecutively, so F5 gives 112+4 = 116 and F12 gives 123, the values of
    // F5 and F12.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return 112 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace:
        return Backspace;
    case Qt::Key_Tab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return Enter;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return Space;
    case Qt::Key_PageUp:
        return PageUp;
    case Qt::Key_PageDown:
        return PageDown;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return Up;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return Down;
    case Qt::Key_Insert:
        return Insert;
    case Qt::Key_Delete:
        return Delete;
    default:
        // Any other key gives 0, which equals none of the constants.
        return 0;
    }
}

int shiftOf(const QKeyEvent* e) {
    int shift = 0;
    if (e->modifiers() & Qt::ShiftModifier)
        shift |= 1;
    if (e->modifiers() & Qt::ControlModifier)
        shift |= 2;
    if (e->modifiers() & Qt::AltModifier)
        shift |= 4;
    return shift;
}

QString typedText(const QKeyEvent* e) {
    const QString t = e->text();
    // Multi-character or non-printable text gives nothing: Tab's "\t" fails isPrint.
    if (t.size() != 1 || !t[0].isPrint())
        return QString();
    return t;
}

// These are the keys searchBoxKey hands from a search box to the list.
bool isListMove(int keyCode) {
    return keyCode == Up || keyCode == Down || keyCode == PageUp || keyCode == PageDown;
}

} // namespace keycodes
