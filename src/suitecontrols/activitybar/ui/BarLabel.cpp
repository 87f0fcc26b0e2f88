/*
 * Draws a caption label. Each setter stores its value and schedules a repaint. paintEvent fills
 * the back colour when the label is opaque, then draws the caption with the widget's font in the
 * fore colour.
 */
#include "BarLabel.h"

#include <QPainter>

BarLabel::BarLabel(QWidget* parent) : BarControl(parent) {}

void BarLabel::setCaption(const QString& text) {
    if (text == m_caption)
        return;
    m_caption = text;
    update();
}

void BarLabel::setForeColor(const QColor& color) {
    m_fore = color;
    update();
}

void BarLabel::setBackColor(const QColor& color) {
    m_back = color;
    update();
}

void BarLabel::setOpaque(bool opaque) {
    m_opaque = opaque;
    update();
}

void BarLabel::setAlignment(int alignment) {
    m_alignment = alignment;
    update();
}

void BarLabel::setVerticalAlignment(Qt::Alignment alignment) {
    m_vertical = alignment;
    update();
}

void BarLabel::setWordWrap(bool wrap) {
    m_wordWrap = wrap;
    update();
}

void BarLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (m_opaque)
        p.fillRect(rect(), m_back);
    if (m_caption.isEmpty())
        return;
    // The int alignment maps 1 to right and 2 to centred; any other value, 0 included, draws left.
    Qt::Alignment h = Qt::AlignLeft;
    if (m_alignment == 1)
        h = Qt::AlignRight;
    else if (m_alignment == 2)
        h = Qt::AlignHCenter;
    // The vertical flag is combined with the horizontal one, so alignment 2 with AlignVCenter
    // centres the text both ways.
    int flags = int(h | m_vertical);
    if (m_wordWrap)
        flags |= Qt::TextWordWrap;
    p.setFont(font());
    p.setPen(m_fore);
    p.drawText(rect(), flags, m_caption);
}
