/*
 * Works out the list dialog's measures as plain arithmetic on twips. windowWidth sizes the window
 * from its columns, and resize places every control from the window's size and the fixed control
 * sizes, keeping no state between calls.
 */
#include "ListGeometry.h"

double ListGeometry::windowWidth(const std::vector<double>& headerWidth, double screenWidth) {
    double total = 0;
    for (const double w : headerWidth)
        total += w;
    const double listWidth = total + 360;
    // Example: columns of 1000 and 2000 give a list of 3360. On a 10000 screen, 3720 fits, so the
    // result is 3640; on a 3000 screen it is 3000 - 480 = 2520.
    return listWidth + 360 < screenWidth ? listWidth + 280 : screenWidth - 480;
}

ListGeometry::Layout ListGeometry::resize(const Sizes& z) {
    Layout l;
    l.picFieldsHeight = z.windowHeight - z.frameHeight - 480;
    l.listHeight = l.picFieldsHeight - z.frameHeight - 600;
    l.picFieldsWidth = z.windowWidth - 120;
    l.listWidth = l.picFieldsWidth - 20;
    l.frameTop = z.windowHeight - z.frameHeight - 520;
    l.scrollTop = l.picFieldsHeight - z.scrollHeight - 120;
    l.scrollWidth = z.windowWidth - 120;
    l.frameLeft = 0;
    l.frameWidth = z.windowWidth;
    l.aceptarWidth = z.aceptarWidth;
    l.cancelarWidth = z.cancelarWidth;
    l.aceptarLeft = l.frameLeft + 100;
    l.cancelarLeft = (l.frameWidth - l.cancelarWidth) / 2;
    l.nuevaLeft = l.frameWidth - (l.cancelarWidth + 150);
    if (z.nuevaHidden) {
        // With the new-search button hidden, buttons too wide for the bar are both set to half the
        // accept width, and cancel moves to the right edge.
        if (l.aceptarWidth + l.cancelarWidth + 400 > l.frameWidth) {
            l.aceptarWidth /= 2;
            l.cancelarWidth = l.aceptarWidth;
            l.aceptarLeft = l.frameLeft + 100;
            l.cancelarLeft = l.frameWidth - (l.cancelarWidth + 150);
            l.nuevaLeft = l.cancelarLeft;
        } else {
            // The cancel button takes the hidden button's place on the right.
            l.cancelarLeft = l.nuevaLeft;
        }
    }
    l.label1Width = l.listWidth - z.nuevoWidth;
    return l;
}
