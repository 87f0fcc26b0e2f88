#pragma once

#include <QString>

/// What the upload run shows on the window that called it: the caption label `LblGrabado`, the
/// progress picture `PicMsg` and the label array `LblInfo`. The publication window implements it; a
/// run called without a window shows nothing there.
class UploadWindow {
public:
    virtual ~UploadWindow() = default;
    /// Sets LblGrabado's caption and repaints it at once.
    virtual void setLblGrabado(const QString& text) = 0;
    /// Draws PicMsg as DibujaProgreso does: a bar from 0 to `percent` in `colour` with the text.
    virtual void drawPicMsg(double percent, int colour, const QString& text) = 0;
    /// Sets the caption of LblInfo(index).
    virtual void setLblInfo(int index, const QString& text) = 0;
};
