/*
 * Paints the box as a filled rectangle or rounded rectangle. Each setter stores its value and asks
 * for a repaint.
 */
#include "ShapeBox.h"

#include <QPainter>
#include <QPen>

ShapeBox::ShapeBox(QWidget* parent) : QWidget(parent) {
    // Mouse moves over the box belong to what lies under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ShapeBox::setShape(int shape) {
    m_shape = shape;
    update();
}

void ShapeBox::setFillColor(OleColor colour) {
    m_fill = colour;
    update();
}

void ShapeBox::setBorderColor(OleColor colour) {
    m_border = colour;
    update();
}

void ShapeBox::setBorderWidth(int width) {
    // Negative widths become 0, and a width of 0 paints no border.
    m_borderWidth = std::max(0, width);
    update();
}

void ShapeBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(toQColor(m_fill));
    if (m_borderWidth > 0)
        p.setPen(QPen(toQColor(m_border), m_borderWidth));
    else
        p.setPen(Qt::NoPen);
    // The pen is centred on the outline, so moving each edge in by half the border width keeps the
    // whole stroke inside the widget; a width of 3 moves each edge in by 1.5.
    const qreal inset = m_borderWidth / 2.0;
    const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    if (m_shape == RoundedRectangle) {
        // The radius is a quarter of the shorter side after the inset: a 40 by 20 widget with
        // border 2 gives a 38 by 18 rectangle and a radius of 4.5.
        const qreal radius = std::min(r.width(), r.height()) / 4.0;
        p.drawRoundedRect(r, radius, radius);
    } else {
        // Any other shape value paints a plain rectangle.
        p.drawRect(r);
    }
}
