#pragma once

#include <QRect>

/// Window geometry in the original is in twips: 15 twips to the pixel, always.
constexpr int TwipsPerPixel = 15;

/// The nearest whole pixel.
constexpr int twipsToPixels(int twips) {
    return (twips >= 0 ? twips + TwipsPerPixel / 2 : twips - TwipsPerPixel / 2) / TwipsPerPixel;
}
constexpr int pixelsToTwips(int pixels) {
    return pixels * TwipsPerPixel;
}

/// A rectangle given in twips (left, top, width, height), in pixels.
inline QRect twipsRect(int left, int top, int width, int height) {
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}
