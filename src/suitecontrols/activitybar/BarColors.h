#pragma once

#include <cstdint>

/// Colours of the activity bar: 32-bit values with red in the low byte, then green, then blue
/// (RGB(r, g, b) = r + 256 g + 65536 b), the layout the suite stores colours in.
using BarColor = int32_t;

namespace barcolors {

constexpr BarColor rgb(int r, int g, int b) {
    return static_cast<BarColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int red(BarColor c) {
    return c & 0xFF;
}
constexpr int green(BarColor c) {
    return (c >> 8) & 0xFF;
}
constexpr int blue(BarColor c) {
    return (c >> 16) & 0xFF;
}

/// A channel kept within 0..255.
int16_t LimitarCanal(int value);
/// Each of red, green and blue moved by delta, kept within 0..255.
BarColor AdjustColor(BarColor color, int delta);
/// True when the weighted brightness (299 r + 587 g + 114 b) / 1000, remainder dropped, is above 204.
bool IsLightColor(BarColor color);
/// Whether white text on the colour is too faint to read (a contrast below 3 to 1): captions on it are
/// drawn dark instead.
bool NeedsDarkText(BarColor back);
/// The style number when it is 1 to 5, else the default style 2.
int16_t NormalizarEstilo(int style);

/// The three colours a style gives the bar.
struct StyleColors {
    BarColor normalBack;
    BarColor activeBack;
    BarColor activeBar;
};
/// The colours of style 1 to 5 (any other number is taken as style 2).
StyleColors styleColors(int style);
/// The colours of the dark style.
constexpr StyleColors DarkStyle{rgb(52, 52, 52), rgb(74, 74, 74), rgb(255, 255, 255)};

} // namespace barcolors
