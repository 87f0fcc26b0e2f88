#include "PictureBox.h"

#include "core/DibujaProgreso.h"

#include <QPainter>

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QImage& PictureBox::image() {
    if (m_image.size() != size()) {
        m_image = QImage(size(), QImage::Format_RGB32);
        m_image.fill(Qt::white);
    }
    return m_image;
}

void PictureBox::clear() {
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
    DibujaProgreso(picture->image(), value, colour, caption, picture->font(), Qt::white,
                   picture->palette().color(QPalette::WindowText));
    picture->repaint();
}
