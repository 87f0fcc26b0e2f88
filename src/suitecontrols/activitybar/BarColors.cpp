/*
 * Holds the colour arithmetic and the palette for the bar's five styles. Channels are adjusted
 * with clamping, brightness is judged by two tests (a weighted average against 204, and white text
 * contrast against 3), and out-of-range style numbers fall back to style 2.
 */
#include "BarColors.h"

#include <cmath>

namespace barcolors {

// Keeps a channel within 0..255, so AdjustColor never wraps.
int16_t LimitarCanal(int value) {
    if (value < 0)
        return 0;
    if (value > 255)
        return 255;
    return static_cast<int16_t>(value);
}

BarColor AdjustColor(BarColor color, int delta) {
    return rgb(LimitarCanal(red(color) + delta), LimitarCanal(green(color) + delta), LimitarCanal(blue(color) + delta));
}

bool IsLightColor(BarColor color) {
    // Example: (160,155,135) weighs 154215/1000, which is 154, so it is not light, while white
    // gives 255.
    return (299 * red(color) + 587 * green(color) + 114 * blue(color)) / 1000 > 204;
}

namespace {
/// The relative luminance of a colour of the screen (sRGB), 0 for black to 1 for white.
double luminance(BarColor c) {
    const auto channel = [](int v) {
        const double x = v / 255.0;
        return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(red(c)) + 0.7152 * channel(green(c)) + 0.0722 * channel(blue(c));
}
} // namespace

bool NeedsDarkText(BarColor back) {
    // This is white text's contrast against the back colour. For example, (42,42,42) gives about
    // 14, which keeps white text.
    return (1.0 + 0.05) / (luminance(back) + 0.05) < 3.0;
}

int16_t NormalizarEstilo(int style) {
    return style >= 1 && style <= 5 ? static_cast<int16_t>(style) : int16_t(2);
}

StyleColors styleColors(int style) {
    switch (NormalizarEstilo(style)) {
    case 1:
        return {rgb(96, 138, 204), rgb(20, 78, 170), rgb(170, 205, 245)};
    case 3:
        return {rgb(160, 155, 135), rgb(130, 125, 105), rgb(70, 70, 70)};
    case 4:
        return {rgb(135, 133, 150), rgb(105, 103, 125), rgb(35, 75, 150)};
    case 5:
        return {rgb(122, 122, 122), rgb(88, 88, 88), rgb(212, 212, 212)};
    default:
        // Style 2 is also where every out-of-range style ends up.
        return {rgb(42, 42, 42), rgb(59, 59, 59), rgb(204, 204, 204)};
    }
}

} // namespace barcolors
