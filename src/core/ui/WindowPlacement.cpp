#include "WindowPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {
QRect availableFor(const QWidget* window) {
    QScreen* screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

/// Moves its window back onto the screen when a move, a resize or a new frame leaves part of it beyond.
class OnScreenKeeper : public QObject {
public:
    explicit OnScreenKeeper(QWidget* window) : QObject(window), m_window(window) {
        setObjectName(QStringLiteral("OnScreenKeeper"));
        window->installEventFilter(this);
    }
    void keep() {
        if (!m_window->isVisible())
            return;
        const QRect frame = m_window->frameGeometry();
        const QRect area = availableFor(m_window);
        if (area.isEmpty() || area.contains(frame))
            return;
        const QPoint at = withinArea(frame, area);
        if (at != frame.topLeft())
            m_window->move(at); // a top-level window's position is that of its frame
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window &&
            (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show))
            keep();
        return false;
    }

private:
    QWidget* m_window;
};

} // namespace

void keepOnScreen(QWidget* window) {
    if (!window || window->findChild<OnScreenKeeper*>(QStringLiteral("OnScreenKeeper"), Qt::FindDirectChildrenOnly))
        return;
    (new OnScreenKeeper(window))->keep();
}
