#pragma once

#include <QWidget>

/// What every item control of the activity bar shares: it reports a click (left button pressed
/// and released over it) and every pointer move over it, buttons or not.
class BarControl : public QWidget {
    Q_OBJECT
public:
    explicit BarControl(QWidget* parent = nullptr);

signals:
    void clicked();
    void mouseMoved();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool m_pressed = false;
};
