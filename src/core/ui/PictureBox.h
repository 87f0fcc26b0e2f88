#pragma once

#include "core/FormStyling.h"

#include <QImage>
#include <QWidget>
#include <functional>

/// A picture box with a persistent drawing: what is drawn goes into its image, which it paints. The drawing
/// lasts through a change of the box's size: a drawing made to fit the box (setDrawing: a progress bar) is made
/// again at the new size; anything else drawn on the image is kept where it was, the new room white.
class PictureBox : public QWidget {
    Q_OBJECT
    // A picture box holds controls as a frame does: the form styling reaches them.
    Q_CLASSINFO("ControlContainer", "true")
public:
    /// Draws on the whole image, whatever its size.
    using Drawing = std::function<void(QImage&)>;

    explicit PictureBox(QWidget* parent = nullptr);
    /// The drawing, as large as the box (brought to the box's size when it changed, see the class comment).
    QImage& image();
    /// Draws `drawing` now and keeps it, so that the box draws it again when its size changes; until the next
    /// setDrawing or clear. Repaints.
    void setDrawing(Drawing drawing);
    /// Clears the drawing to white (forgetting a kept one) and repaints.
    void clear();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
    Drawing m_drawing;
};

/// DibujaProgreso on a picture box: draws with its font and colours (white behind, the box's text colour)
/// and repaints it.
void DibujaProgreso(PictureBox* picture, double value, OleColor colour, const QString& caption);
