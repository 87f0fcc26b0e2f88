/*
 * Adapts a QWidget to the NotificationTarget interface that MostrarNotificacion drives. Positions
 * and sizes are exchanged in twips, measured from the top-left corner of the window's screen, and
 * converted to pixels only when Qt is called. The window is held through a QPointer, so once it is
 * deleted the pointer reads as null: each setter first checks loaded() and does nothing, and
 * outer() yields an empty rectangle. Sizes describe the outer frame, so the setters subtract the
 * frame's extra pixels before resizing the client area.
 */
#include "WidgetNotificationTarget.h"

#include "DefaultForm.h"
#include "platform/util/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {
// Falls back to the primary screen when there is no widget or it has no screen; the result can
// still be null when no screen exists, which both geometry methods check.
QScreen* screenOf(const QWidget* w) {
    QScreen* s = w ? w->screen() : nullptr;
    return s ? s : QGuiApplication::primaryScreen();
}
} // namespace

WidgetNotificationTarget::WidgetNotificationTarget(QWidget* window) : m_window(window) {}

bool WidgetNotificationTarget::loaded() const {
    return m_window && !isUnloaded(m_window);
}

QRect WidgetNotificationTarget::outer() const {
    if (!m_window)
        return {};
    // Frame geometry is in virtual-desktop coordinates; subtracting the screen's origin makes it
    // screen-relative. For example, a frame at x=1930 on a screen starting at x=1920 gives x=10.
    return m_window->frameGeometry().translated(-screenGeometry().topLeft());
}

int WidgetNotificationTarget::left() const {
    return pixelsToTwips(outer().x());
}
int WidgetNotificationTarget::top() const {
    return pixelsToTwips(outer().y());
}
int WidgetNotificationTarget::width() const {
    return pixelsToTwips(outer().width());
}
int WidgetNotificationTarget::height() const {
    return pixelsToTwips(outer().height());
}

void WidgetNotificationTarget::setWidth(int width) {
    if (!loaded())
        return;
    // With a 600-pixel target and a frame 10 pixels wider than the client area, the client becomes
    // 590; std::max keeps a target narrower than the frame from giving a negative size.
    const int frame = m_window->frameGeometry().width() - m_window->width();
    m_window->resize(std::max(0, twipsToPixels(width) - frame), m_window->height());
}

void WidgetNotificationTarget::setHeight(int height) {
    if (!loaded())
        return;
    const int frame = m_window->frameGeometry().height() - m_window->height();
    m_window->resize(m_window->width(), std::max(0, twipsToPixels(height) - frame));
}

void WidgetNotificationTarget::move(int left, int top) {
    // Adds the screen origin back, which is the inverse of outer(); for a top-level widget, move()
    // places the frame.
    if (loaded())
        m_window->move(screenGeometry().topLeft() + QPoint(twipsToPixels(left), twipsToPixels(top)));
}

void WidgetNotificationTarget::setOpacity(int alpha) {
    // Alpha runs from 0 to 255 and is clamped first, then mapped to Qt's 0.0–1.0 range; for
    // example, 128 becomes about 0.502.
    if (loaded())
        m_window->setWindowOpacity(std::clamp(alpha, 0, 255) / 255.0);
}

void WidgetNotificationTarget::showTopmostWithoutActivating() {
    if (!loaded())
        return;
    // Set before show() so that the notification does not take the focus from the window the
    // person is working in.
    m_window->setAttribute(Qt::WA_ShowWithoutActivating);
    // Changing window flags hides a widget, so the flag is set only when missing; the show() that
    // follows makes the window visible again.
    if (!(m_window->windowFlags() & Qt::WindowStaysOnTopHint))
        m_window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    m_window->show();
}

void WidgetNotificationTarget::unload() {
    unloadForm(m_window);
}

QRect WidgetNotificationTarget::screenGeometry() const {
    QScreen* s = screenOf(m_window);
    return s ? s->geometry() : QRect();
}

QRect WidgetNotificationTarget::availableGeometry() const {
    QScreen* s = screenOf(m_window);
    return s ? s->availableGeometry() : QRect();
}

// The target wraps the window only for this call; a null or unloaded window shows nothing.
void MostrarNotificacion(QWidget* window, long cerrar, int opacidad, int step, int ancho, int alto) {
    WidgetNotificationTarget target(window);
    if (target.loaded())
        MostrarNotificacion(target, cerrar, opacidad, step, ancho, alto);
}
