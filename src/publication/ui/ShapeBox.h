#pragma once

#include "core/FormStyling.h"

#include <QWidget>

/// A shape control: a box drawn behind other controls, here a rounded rectangle with a solid fill, as
/// the picture buttons' hover effect uses it. Colours are stored colours (system colours allowed).
class ShapeBox : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Shape READ shape WRITE setShape)
    Q_PROPERTY(uint FillColor READ fillColor WRITE setFillColor)
    Q_PROPERTY(uint BorderColor READ borderColor WRITE setBorderColor)
    Q_PROPERTY(int BorderWidth READ borderWidth WRITE setBorderWidth)
public:
    /// The shapes this box draws: 0 a rectangle, 4 a rounded rectangle.
    static constexpr int Rectangle = 0;
    static constexpr int RoundedRectangle = 4;

    explicit ShapeBox(QWidget* parent = nullptr);

    int shape() const { return m_shape; }
    void setShape(int shape);
    OleColor fillColor() const { return m_fill; }
    void setFillColor(OleColor colour);
    OleColor borderColor() const { return m_border; }
    void setBorderColor(OleColor colour);
    int borderWidth() const { return m_borderWidth; }
    void setBorderWidth(int width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_shape = Rectangle;
    OleColor m_fill = WhiteColor;
    OleColor m_border = 0;
    int m_borderWidth = 1;
};
