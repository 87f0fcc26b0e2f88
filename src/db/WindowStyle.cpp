/*
 * applyWindowStyle runs the seam's styler only when the window is non-null and a styler is set; by
 * default none is.
 */
#include "WindowStyle.h"

Seam<WindowStyler>& windowStyler() {
    static Seam<WindowStyler> seam([] { return std::make_unique<WindowStyler>(); });
    return seam;
}

void applyWindowStyle(QObject* window) {
    if (const WindowStyler& styler = windowStyler().get(); window && styler)
        styler(window);
}
