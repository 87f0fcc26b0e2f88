#pragma once

#include "core/FormStyling.h"

#include <QImage>
#include <QWidget>

/// A picture box with a persistent drawing: what is drawn goes into its image, which it paints.
class PictureBox : public QWidget {
    Q_OBJECT
    // A picture box holds controls as a frame does: the form styling reaches them.
    Q_CLASSINFO("ControlContainer", "true")
public:
    explicit PictureBox(QWidget* parent = nullptr);
    /// The drawing, as large as the box (made afresh when the box changed size).
    QImage& image();
    /// Clears the drawing to white and repaints.
    void clear();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};

/// DibujaProgreso on a picture box: draws with its font and colours (white behind, the box's text colour)
/// and repaints it.
void DibujaProgreso(PictureBox* picture, double value, OleColor colour, const QString& caption);
