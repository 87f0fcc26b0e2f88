#pragma once

#include <QRect>
#include <cmath>

/// Window geometry in the original is in twips: 15 twips to the pixel, always.
constexpr int TwipsPerPixel = 15;

/// The nearest whole pixel.
constexpr int twipsToPixels(int twips) {
    return (twips >= 0 ? twips + TwipsPerPixel / 2 : twips - TwipsPerPixel / 2) / TwipsPerPixel;
}
/// The nearest whole pixel of a measure kept in fractions of a twip: first the nearest twip, then the
/// nearest pixel, halves away from zero both times (the same as rounding twips / 15 once).
inline int twipsToPixels(double twips) {
    return twipsToPixels(static_cast<int>(std::lround(twips)));
}
constexpr int pixelsToTwips(int pixels) {
    return pixels * TwipsPerPixel;
}

/// A rectangle given in twips (left, top, width, height), in pixels.
inline QRect twipsRect(int left, int top, int width, int height) {
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}
