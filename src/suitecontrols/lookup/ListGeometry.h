#pragma once

#include <vector>

/// The list dialog's measures, in twips, as its layout routines work them out.
class ListGeometry {
public:
    /// What the column widths decide: the search boxes over the columns, the list, the strip that holds
    /// both, the scroll bar that moves the strip, and the window.
    struct Strip {
        std::vector<double> boxLeft;  ///< search box i stands over column i ...
        std::vector<double> boxWidth; ///< ... 50 twips narrower than it
        double listWidth = 0;
        double picFieldsWidth = 0;
        double scrollWidth = 0;
        int scrollMaximum = 0;
        double windowWidth = 0; ///< never wider than the screen
    };
    /// `headerLeft` and `headerWidth` of every column; `screenWidth` of the screen the window is on.
    static Strip columns(const std::vector<double>& headerLeft, const std::vector<double>& headerWidth,
                         double screenWidth);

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
