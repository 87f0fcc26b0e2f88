#pragma once

#include <vector>

/// The list dialog's measures, in twips, as its layout routines work them out.
class ListGeometry {
public:
    /// The window's outer width for columns `headerWidth` wide: the list holds them all with room for its
    /// vertical bar, unless the screen (`screenWidth`) is narrower.
    static double windowWidth(const std::vector<double>& headerWidth, double screenWidth);

    /// The sizes the layout starts from: the window's outer size and the controls whose size is fixed.
    struct Sizes {
        double windowWidth = 0;
        double windowHeight = 0;
        double frameHeight = 0;  ///< the button bar Frame1
        double scrollHeight = 0; ///< HScroll1
        double aceptarWidth = 0;
        double cancelarWidth = 0;
        double nuevoWidth = 0;    ///< CmdNuevo
        bool nuevaHidden = false; ///< CmdNueva ("&Nueva Busqueda") is hidden
    };
    /// Where the window's controls go when it is resized.
    struct Layout {
        double picFieldsHeight = 0;
        double picFieldsWidth = 0;
        double listHeight = 0;
        double listWidth = 0;
        double frameTop = 0;
        double frameLeft = 0;
        double frameWidth = 0;
        double scrollTop = 0;
        double scrollWidth = 0;
        double aceptarLeft = 0;
        double aceptarWidth = 0;
        double cancelarLeft = 0;
        double cancelarWidth = 0;
        double nuevaLeft = 0;
        double label1Width = 0;
    };
    static Layout resize(const Sizes& sizes);
};
