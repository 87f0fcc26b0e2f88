#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QSize>

class QPainter;

/// A drawing surface that keeps what is drawn on it (a backing pixmap), the way a picture box with
/// persistent drawing does: it is cleared to its back colour with its picture at the top-left
/// corner, and shapes drawn in twips (15 per pixel) stay until the next clear. Changing the size,
/// the back colour or the picture clears it.
class PersistentSurface {
public:
    void setSize(QSize pixels);
    QSize size() const { return m_pixmap.size(); }
    void setBackColor(const QColor& color);
    QColor backColor() const { return m_back; }
    void setPicture(const QImage& picture);
    const QImage& picture() const { return m_picture; }
    /// Where the picture's top-left corner goes (the origin by default).
    void setPictureOffset(QPoint offset);
    /// A colour the picture's drawn pixels take, keeping their transparency; invalid: the picture's own.
    void setPictureTint(const QColor& tint);
    /// The part of the picture that is not transparent, in the picture's own pixels.
    QRect pictureContent() const;
    /// Back colour, then the picture.
    void clear();

    /// A filled box between two corners, both included.
    void fillBox(float x1, float y1, float x2, float y2, const QColor& color);
    /// The outline of a box between two corners.
    void drawBox(float x1, float y1, float x2, float y2, const QColor& color);
    void drawLine(float x1, float y1, float x2, float y2, const QColor& color);
    /// A filled circle with an outline of the same colour.
    void fillCircle(float cx, float cy, float radius, const QColor& color);
    /// An image scaled smoothly into a rectangle of pixels.
    void drawImage(const QRect& target, const QImage& image);

    /// Paints the kept drawing at a point of a widget.
    void paint(QPainter& painter, QPoint at) const;
    const QPixmap& pixmap() const { return m_pixmap; }

private:
    QPixmap m_pixmap;
    QColor m_back = Qt::black;
    QImage m_picture;
    QPoint m_pictureOffset;
    QColor m_pictureTint;
    mutable QRect m_content;
    mutable qint64 m_contentKey = -1;
};
