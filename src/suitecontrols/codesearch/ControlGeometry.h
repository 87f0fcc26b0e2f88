#pragma once

/// Where the code search control puts its parts for its size, in twips (15 a pixel): the text box
/// first, then the accept, add and clear images from left to right, and the list below the box.
struct ControlGeometry {
    int boxWidth = 0;
    int okLeft = 0;
    int addLeft = 0;
    int clearLeft = 0;
    int listLeft = 0;
    int listTop = 0;
    int listWidth = 0;
    int listHeight = 0;

    /// Design sizes of the parts, in twips.
    static constexpr int BoxHeight = 285;
    static constexpr int OkWidth = 200;
    static constexpr int AddWidth = 195;
    static constexpr int ClearWidth = 195;

    /// The parts for a control `width` by `height` twips. The list reaches down to the control's full
    /// height below the box, and is cut at the control's lower edge.
    static ControlGeometry forSize(int width, int height) {
        ControlGeometry g;
        g.boxWidth = width - (ClearWidth + AddWidth + OkWidth + 100);
        if (g.boxWidth < 0)
            g.boxWidth = 0;
        g.okLeft = g.boxWidth + 10;
        g.addLeft = g.okLeft + OkWidth + 10;
        g.clearLeft = g.addLeft + AddWidth + 10;
        g.listTop = BoxHeight + 20;
        g.listLeft = 20;
        g.listWidth = width - 40 < 0 ? 0 : width - 40;
        g.listHeight = height;
        return g;
    }
};
