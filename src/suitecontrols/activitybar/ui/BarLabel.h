#pragma once

#include "BarControl.h"
#include <QColor>

/// A label of the activity bar: a caption in a font and colour, on its back colour when opaque,
/// aligned left, right or centred, on one line or wrapped.
class BarLabel : public BarControl {
    Q_OBJECT
public:
    explicit BarLabel(QWidget* parent = nullptr);

    void setCaption(const QString& text);
    QString caption() const { return m_caption; }
    void setForeColor(const QColor& color);
    QColor foreColor() const { return m_fore; }
    void setBackColor(const QColor& color);
    QColor backColor() const { return m_back; }
    void setOpaque(bool opaque);
    bool opaque() const { return m_opaque; }
    /// 0 left, 1 right, 2 centred.
    void setAlignment(int alignment);
    int alignment() const { return m_alignment; }
    void setVerticalAlignment(Qt::Alignment alignment);
    void setWordWrap(bool wrap);
    bool wordWrap() const { return m_wordWrap; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_caption;
    QColor m_fore = Qt::black;
    QColor m_back = Qt::white;
    bool m_opaque = true;
    int m_alignment = 0;
    Qt::Alignment m_vertical = Qt::AlignTop;
    bool m_wordWrap = false;
};
