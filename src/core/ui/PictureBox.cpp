/*
 * Keeps a PictureBox's drawing in a white RGB32 image that image() brings to the widget's size on
 * each access. A kept drawing is run again at the new size; without one, the old image is copied
 * at the top-left corner. The PictureBox overload of DibujaProgreso keeps the progress bar as such
 * a drawing, so it follows resizes.
 */
#include "PictureBox.h"

#include "core/DibujaProgreso.h"

#include <QPainter>

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
    // paintEvent covers the whole widget with the image, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QImage& PictureBox::image() {
    // The image is resized lazily, on the first access after the widget's size changes, for paint
    // and drawing calls alike.
    if (m_image.size() != size()) {
        QImage resized(size(), QImage::Format_RGB32);
        resized.fill(Qt::white);
        if (m_drawing) {
            m_drawing(resized);
        } else if (!m_image.isNull()) {
            QPainter p(&resized);
            p.drawImage(0, 0, m_image);
        }
        m_image = std::move(resized);
    }
    return m_image;
}

void PictureBox::setDrawing(Drawing drawing) {
    m_drawing = std::move(drawing);
    if (m_drawing)
        m_drawing(image());
    repaint();
}

void PictureBox::clear() {
    m_drawing = nullptr;
    image().fill(Qt::white);
    repaint();
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, image());
}

void DibujaProgreso(PictureBox* picture, double value, OleColor colour, const QString& caption) {
    if (!picture)
        return;
    // Kept as the box's drawing: a bar drawn to its width is drawn again to its new width.
    const QFont font = picture->font();
    const QColor fore = picture->palette().color(QPalette::WindowText);
    // Value, colour, caption, font and text colour are captured by copy, so each redraw uses the
    // settings of this call.
    picture->setDrawing([value, colour, caption, font, fore](QImage& image) {
        DibujaProgreso(image, value, colour, caption, font, Qt::white, fore);
    });
}
