#pragma once

#include <QString>

/// What the date typing mask does with one key.
struct DateMaskResult {
    bool applies = false; ///< the box is a date box; otherwise nothing changed and the key goes on
    QString text;         ///< the box's new text
    int caret = 0;        ///< the caret position (0-based) after the key
    int key = 0;          ///< the character code left for the box: 0 when the mask took the key
};

/// The dd/mm/yyyy typing mask of a text box tagged "FECHA": digits overwrite the character at the caret
/// and the caret jumps over the two slashes; backspace blanks the character before; Enter empties a
/// box that holds no valid date; any other character is swallowed. The slashes stay at positions 3 and
/// 6, and the box never holds anything but digits, blanks and those slashes.
class DateMask {
public:
    /// `selStart` is the box's 0-based caret position, `maxLength` its character limit. When the caret
    /// would move past the limit it goes back to the start of the box, where the next date is typed.
    static DateMaskResult apply(const QString& tag, const QString& text, int selStart, int maxLength, int key);
};
