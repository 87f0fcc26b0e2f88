/*
 * A picture box whose content lives in a PersistentSurface sized to the widget minus its border.
 * Every setter, and paintEvent too, calls syncSize first, so the surface matches the current size
 * before anything is set on it or drawn from it. paintEvent fills the back colour, copies the
 * surface in one pixel when there is a border, and draws the outline last so the outline stays on
 * top.
 */
#include "BarPicture.h"

#include "platform/util/Twips.h"

#include <QPainter>

BarPicture::BarPicture(QWidget* parent) : BarControl(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize BarPicture::innerSize() const {
    // The border takes one pixel on each side. A 40x40 box with a border has a 38x38 inner area,
    // and the area is never negative.
    const int b = m_border ? 2 : 0;
    return QSize(std::max(0, width() - b), std::max(0, height() - b));
}

float BarPicture::innerWidthTwips() const {
    return static_cast<float>(pixelsToTwips(innerSize().width()));
}

float BarPicture::innerHeightTwips() const {
    return static_cast<float>(pixelsToTwips(innerSize().height()));
}

void BarPicture::syncSize() {
    m_surface.setSize(innerSize());
}

PersistentSurface& BarPicture::surface() {
    syncSize();
    return m_surface;
}

void BarPicture::setBackColor(const QColor& color) {
    syncSize();
    m_surface.setBackColor(color);
    update();
}

void BarPicture::setPicture(const QImage& picture) {
    syncSize();
    m_surface.setPicture(picture);
    update();
}

void BarPicture::setPictureOffset(QPoint offset) {
    syncSize();
    m_surface.setPictureOffset(offset);
    update();
}

void BarPicture::setPictureTint(const QColor& tint) {
    syncSize();
    m_surface.setPictureTint(tint);
    update();
}

void BarPicture::setBorder(bool single) {
    if (single == m_border)
        return;
    m_border = single;
    syncSize();
    update();
}

void BarPicture::paintEvent(QPaintEvent*) {
    syncSize();
    QPainter p(this);
    const int b = m_border ? 1 : 0;
    p.fillRect(rect(), m_surface.backColor());
    m_surface.paint(p, QPoint(b, b));
    if (m_border) {
        p.setPen(QPen(Qt::black, 0));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void BarPicture::resizeEvent(QResizeEvent*) {
    syncSize();
}
