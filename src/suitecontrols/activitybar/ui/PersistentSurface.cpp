/*
 * Keeps a backing pixmap that the drawing calls paint into and that paint copies onto a widget.
 * Setting the back colour or the picture calls clear, and so does a change of size, offset or
 * tint. clear refills the back colour and redraws the picture, so earlier drawing is lost. The
 * shape calls take twips and convert them to pixels. Each call is skipped while the pixmap is
 * null, which lasts until a nonempty size is set.
 */
#include "PersistentSurface.h"

#include "platform/util/Twips.h"

#include <QPainter>
#include <algorithm>

namespace {
QPointF point(float x, float y) {
    return QPointF(twipsToPixels(x), twipsToPixels(y));
}
} // namespace

void PersistentSurface::setSize(QSize pixels) {
    pixels = pixels.expandedTo(QSize(0, 0));
    // An unchanged nonempty size keeps the drawing. A size with zero width or height leaves a null
    // pixmap, on which clear and every draw call do nothing.
    if (pixels == m_pixmap.size() && !m_pixmap.isNull())
        return;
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

void PersistentSurface::setPictureOffset(QPoint offset) {
    if (offset == m_pictureOffset)
        return;
    m_pictureOffset = offset;
    clear();
}

void PersistentSurface::setPictureTint(const QColor& tint) {
    if (tint == m_pictureTint)
        return;
    m_pictureTint = tint;
    clear();
}

QRect PersistentSurface::pictureContent() const {
    // The result is cached per cacheKey, so the scan over every pixel runs again only after a
    // different picture is set.
    if (m_picture.cacheKey() == m_contentKey)
        return m_content;
    const QImage image = m_picture.convertToFormat(QImage::Format_ARGB32);
    // The bounds start inverted, with bottom at -1. An image with no pixel of nonzero alpha keeps
    // bottom at -1 and yields a null rectangle.
    int top = image.height(), bottom = -1, left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // A QRect built from two corners includes both. Opaque pixels in columns 3 to 10 give left 3
    // and width 8.
    m_content = bottom < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
    m_contentKey = m_picture.cacheKey();
    return m_content;
}

void PersistentSurface::clear() {
    if (m_pixmap.isNull())
        return;
    m_pixmap.fill(m_back);
    if (m_picture.isNull())
        return;
    QImage picture = m_picture;
    if (m_pictureTint.isValid()) {
        // The tint is painted on a converted copy, so m_picture stays as set. SourceIn keeps each
        // pixel's alpha and takes the tint's colour, so transparent areas stay transparent.
        picture = m_picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter tint(&picture);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(picture.rect(), m_pictureTint);
    }
    QPainter p(&m_pixmap);
    p.drawImage(m_pictureOffset, picture);
}

void PersistentSurface::fillBox(float x1, float y1, float x2, float y2, const QColor& color) {
    if (m_pixmap.isNull())
        return;
    QPainter p(&m_pixmap);
    // min and max order the corners, so the two points may come in either order. Both corner
    // pixels are covered.
    p.fillRect(QRect(QPoint(twipsToPixels(std::min(x1, x2)), twipsToPixels(std::min(y1, y2))),
                     QPoint(twipsToPixels(std::max(x1, x2)), twipsToPixels(std::max(y1, y2)))),
               color);
}

void PersistentSurface::drawBox(float x1, float y1, float x2, float y2, const QColor& color) {
    if (m_pixmap.isNull())
        return;
    QPainter p(&m_pixmap);
    p.setPen(QPen(color, 0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(QPoint(twipsToPixels(std::min(x1, x2)), twipsToPixels(std::min(y1, y2))),
                     QPoint(twipsToPixels(std::max(x1, x2)), twipsToPixels(std::max(y1, y2)))));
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
    // The centre and radius are divided as floats, not rounded, which keeps sub-pixel positions. A
    // radius of 70 twips becomes 70 / TwipsPerPixel pixels.
    const double r = radius / TwipsPerPixel;
    p.drawEllipse(QPointF(cx / TwipsPerPixel, cy / TwipsPerPixel), r, r);
}

void PersistentSurface::drawImage(const QRect& target, const QImage& image) {
    if (m_pixmap.isNull() || image.isNull())
        return;
    QPainter p(&m_pixmap);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    p.drawImage(target, image);
}

void PersistentSurface::paint(QPainter& painter, QPoint at) const {
    if (!m_pixmap.isNull())
        painter.drawPixmap(at, m_pixmap);
}
