/*
 * Turns Qt mouse events into two signals: clicked only for a left press followed by a left release
 * inside the widget, and mouseMoved on every move, since mouse tracking is on.
 */
#include "BarControl.h"

#include <QMouseEvent>

BarControl::BarControl(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
}

void BarControl::mousePressEvent(QMouseEvent* event) {
    m_pressed = event->button() == Qt::LeftButton;
}

void BarControl::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        emit clicked();
}

void BarControl::mouseMoveEvent(QMouseEvent*) {
    emit mouseMoved();
}
