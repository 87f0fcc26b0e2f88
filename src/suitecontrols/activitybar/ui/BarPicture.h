#pragma once

#include "PersistentSurface.h"

#include "BarControl.h"

/// A picture box of the activity bar: a back colour, a picture at its top-left corner, an optional
/// single-line border, and a persistent drawing surface addressed in twips of its inner area.
///
class BarPicture : public BarControl {
    Q_OBJECT
public:
    explicit BarPicture(QWidget* parent = nullptr);

    void setBackColor(const QColor& color);
    QColor backColor() const { return m_surface.backColor(); }
    void setPicture(const QImage& picture);
    const QImage& picture() const { return m_surface.picture(); }
    /// The picture moved from the top-left corner (see PersistentSurface).
    void setPictureOffset(QPoint offset);
    /// The picture drawn in one colour (see PersistentSurface); invalid: its own colours.
    void setPictureTint(const QColor& tint);
    void setBorder(bool single);
    bool border() const { return m_border; }

    /// The drawing surface (inner area); call update() after drawing on it.
    PersistentSurface& surface();
    float innerWidthTwips() const;
    float innerHeightTwips() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QSize innerSize() const;
    // The surface follows the box's size at once, also while the box waits to be shown (when Qt
    // holds its resize event back), so nothing drawn before it shows is lost.
    void syncSize();

    PersistentSurface m_surface;
    bool m_border = false;
};
