/*
 * Keeps an off-screen pixmap that the drawing calls paint into and that paint() copies onto a
 * caller's painter, so the drawing lasts between repaints. Coordinates arrive in twips and are
 * divided by 15 to give pixels. setSize, setBackColor and setPicture each reset the pixmap through
 * clear(). clear() fills the pixmap with the back colour and lays the picture at its top-left
 * corner. Each drawing call does nothing while the pixmap is null, which is the case before a size
 * is set and whenever the size is empty.
 */
#include "PersistentSurface.h"

#include <QPainter>
#include <cmath>

namespace {
constexpr float TwipsPerPixel = 15;

int px(float twips) {
    // Rounds to the nearest pixel: 22 twips is 1.47 and gives 1, while 23 twips is 1.53 and gives
    // 2.
    return static_cast<int>(std::lround(twips / TwipsPerPixel));
}

QPointF point(float x, float y) {
    return QPointF(px(x), px(y));
}
} // namespace

void PersistentSurface::setSize(QSize pixels) {
    // Negative widths or heights become zero, so a bad size ends as an empty size and a null
    // pixmap, never an invalid one.
    pixels = pixels.expandedTo(QSize(0, 0));
    // An unchanged size keeps what was drawn; only a real resize, or a pixmap still null, rebuilds
    // and clears it.
    if (pixels == m_pixmap.size() && !m_pixmap.isNull())
        return;
    // A freshly made pixmap holds undefined pixels, so the clear() that follows is needed before
    // anything shows it.
    m_pixmap = pixels.isEmpty() ? QPixmap() : QPixmap(pixels);
    clear();
}

void PersistentSurface::setBackColor(const QColor& color) {
    m_back = color;
    clear();
}

void PersistentSurface::setPicture(const QImage& picture) {
    m_picture = picture;
    clear();
}

void PersistentSurface::clear() {
    if (m_pixmap.isNull())
        return;
    m_pixmap.fill(m_back);
    if (!m_picture.isNull()) {
        QPainter p(&m_pixmap);
        p.drawImage(QPoint(0, 0), m_picture);
    }
}

void PersistentSurface::fillBox(float x1, float y1, float x2, float y2, const QColor& color) {
    if (m_pixmap.isNull())
        return;
    QPainter p(&m_pixmap);
    // min/max put the corners in order, so the argument order does not matter; a QRect built from
    // two points includes both corner pixels, e.g. 150..300 twips gives pixels 10..20, 11 wide.
    p.fillRect(
        QRect(QPoint(px(std::min(x1, x2)), px(std::min(y1, y2))), QPoint(px(std::max(x1, x2)), px(std::max(y1, y2)))),
        color);
}

void PersistentSurface::drawBox(float x1, float y1, float x2, float y2, const QColor& color) {
    if (m_pixmap.isNull())
        return;
    QPainter p(&m_pixmap);
    // Width 0 is Qt's cosmetic pen, always one pixel wide.
    p.setPen(QPen(color, 0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(
        QRect(QPoint(px(std::min(x1, x2)), px(std::min(y1, y2))), QPoint(px(std::max(x1, x2)), px(std::max(y1, y2)))));
}

void PersistentSurface::drawLine(float x1, float y1, float x2, float y2, const QColor& color) {
    if (m_pixmap.isNull())
        return;
    QPainter p(&m_pixmap);
    p.setPen(QPen(color, 0));
    p.drawLine(point(x1, y1), point(x2, y2));
}

void PersistentSurface::fillCircle(float cx, float cy, float radius, const QColor& color) {
    if (m_pixmap.isNull())
        return;
    QPainter p(&m_pixmap);
    p.setPen(QPen(color, 0));
    p.setBrush(color);
    // The circle keeps fractional pixels instead of rounding through px: a radius of 100 twips
    // stays 6.67 pixels.
    const double r = radius / TwipsPerPixel;
    p.drawEllipse(QPointF(cx / TwipsPerPixel, cy / TwipsPerPixel), r, r);
}

void PersistentSurface::drawImage(const QRect& target, const QImage& image) {
    if (m_pixmap.isNull() || image.isNull())
        return;
    QPainter p(&m_pixmap);
    // The image is scaled to fill target, so smoothing matters whenever the sizes differ.
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    p.drawImage(target, image);
}

void PersistentSurface::paint(QPainter& painter, QPoint at) const {
    if (!m_pixmap.isNull())
        painter.drawPixmap(at, m_pixmap);
}
