#pragma once

#include <QString>

class QKeyEvent;

/// The key codes and shift states the suite's dialogs number keys with (13 Enter, 40 arrow down, 116
/// F5 ...), read from Qt's key events.
namespace keycodes {

inline constexpr int Backspace = 8;
inline constexpr int Enter = 13;
inline constexpr int Space = 32;
inline constexpr int PageUp = 33;
inline constexpr int PageDown = 34;
inline constexpr int Up = 38;
inline constexpr int Down = 40;
inline constexpr int Insert = 45;
inline constexpr int Delete = 46;
inline constexpr int F5 = 116;
inline constexpr int F12 = 123;

/// The code of the key pressed: letters 65 to 90, digits 48 to 57, keypad digits 96 to 105, F1 112 ...;
/// 0 for a key without one.
int keyCodeOf(const QKeyEvent* event);
/// 1 Shift, 2 Ctrl, 4 Alt, added.
int shiftOf(const QKeyEvent* event);
/// The character the key types, when it types one printable character.
QString typedText(const QKeyEvent* event);
/// Up, Down, Page Up or Page Down: the keys a search box hands to the list below it.
bool isListMove(int keyCode);

} // namespace keycodes
