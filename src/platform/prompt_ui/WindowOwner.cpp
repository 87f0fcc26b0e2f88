#include "WindowOwner.h"

#include "platform/util/AreaPlacement.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

/// A window of the program's own with a frame, on the screen: not a tool window (the banner, a progress
/// window), a menu or a tip.
bool framedWindow(const QWidget* w) {
    if (!w || !w->isVisible() || !w->isWindow() || (w->windowFlags() & Qt::FramelessWindowHint))
        return false;
    const Qt::WindowType type = w->windowType();
    return type != Qt::Tool && type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen;
}

bool fits(const QWidget* w, OwnerKind kind, const QWidget* placed) {
    return w != placed && framedWindow(w) && (kind == OwnerKind::AnyWindow || !qobject_cast<const QDialog*>(w));
}

/// `start`, or the first window it belongs to, that may own the new window.
QWidget* fitFrom(QWidget* start, OwnerKind kind, const QWidget* placed) {
    for (QWidget* w = start; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        if (fits(w, kind, placed))
            return w;
    return nullptr;
}

/// The framed window that was active last, while it lives.
QPointer<QWidget>& lastActive() {
    static QPointer<QWidget> window;
    return window;
}

/// The frame the window's system has put around it; none before it is first shown.
QMargins frameOf(const QWidget* w) {
    const QRect inside = w->geometry();
    const QRect outside = w->frameGeometry();
    return {inside.left() - outside.left(), inside.top() - outside.top(), outside.right() - inside.right(),
            outside.bottom() - inside.bottom()};
}

} // namespace

void followActiveWindow() {
    static bool following = false;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (following || !app)
        return;
    following = true;
    QObject::connect(app, &QGuiApplication::focusWindowChanged, app, [] {
        if (QWidget* active = QApplication::activeWindow(); framedWindow(active))
            lastActive() = active;
    });
}

QWidget* ownerWindow(OwnerKind kind, const QWidget* placed) {
    followActiveWindow();
    if (QWidget* w = fitFrom(QApplication::activeWindow(), kind, placed))
        return w;
    if (QWidget* w = fitFrom(lastActive(), kind, placed))
        return w;
    QWidget* only = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!fits(w, OwnerKind::MainWindow, placed))
            continue;
        if (only)
            return nullptr; // more than one: none of them is known to be the one
        only = w;
    }
    return only;
}

void centreOver(QWidget* window, const QWidget* owner) {
    const bool framedOwner = owner && owner->isVisible() && !(owner->windowFlags() & Qt::FramelessWindowHint);
    QScreen* screen = framedOwner && owner->screen() ? owner->screen() : window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const QRect area = framedOwner ? owner->frameGeometry() : available;
    if (!area.isValid())
        return;
    // Until the window is first shown it has no frame: it will get the same as its owner's, unless it has none.
    QMargins frame = frameOf(window);
    const bool frameKnown = !frame.isNull();
    if (!frameKnown && framedOwner && !(window->windowFlags() & Qt::FramelessWindowHint))
        frame = frameOf(owner);
    const QSize outer = window->size().grownBy(frame);
    QPoint topLeft = area.center() - QPoint(outer.width() / 2, outer.height() / 2);
    // Wholly on the screen, even over an owner that reaches beyond it.
    if (available.isValid())
        topLeft = withinArea(QRect(topLeft, outer), available);
    // A window that has its frame is placed by it; one that has none yet by its inside, the frame going around it.
    window->move(frameKnown ? topLeft : topLeft + QPoint(frame.left(), frame.top()));
    // Above its owner, as the window manager keeps a window over the one it belongs to.
    if (owner && !window->parentWidget() && owner->windowHandle()) {
        window->winId();
        if (QWindow* handle = window->windowHandle())
            handle->setTransientParent(owner->windowHandle());
    }
}
