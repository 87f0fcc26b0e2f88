#include "ModNotificacion.h"

#include "platform/util/Twips.h"
#include "platform/util/WorkGuard.h"

#include <algorithm>

std::optional<TaskBarRect> taskBarRect(const QRect& screen, const QRect& available) {
    const QRect s(0, 0, screen.width(), screen.height());
    const QRect a = available.translated(-screen.topLeft()).intersected(s);
    if (a.isEmpty() || a == s)
        return std::nullopt;
    const int right = a.x() + a.width();
    const int bottom = a.y() + a.height();
    if (bottom < s.height())
        return TaskBarRect{0, bottom, s.width(), s.height()};
    if (right < s.width())
        return TaskBarRect{right, 0, s.width(), s.height()};
    if (a.x() > 0)
        return TaskBarRect{0, 0, a.x(), s.height()};
    return TaskBarRect{0, 0, s.width(), a.y()};
}

TaskBar taskBarOf(const std::optional<TaskBarRect>& bar) {
    TaskBar t;
    if (!bar)
        return t; // not found: bottom, no thickness
    t.found = true;
    t.edge = TaskBarEdge::Undetermined;
    const TaskBarRect& r = *bar;
    t.thickness = pixelsToTwips(r.bottom - r.top);
    if (r.left <= 0 && r.top > 0) {
        t.edge = TaskBarEdge::Bottom;
    } else if (r.left > 0 && r.top <= 0) {
        t.edge = TaskBarEdge::Right;
        t.thickness = pixelsToTwips(r.right - r.left);
    } else if (r.left <= 0 && r.top <= 0 && r.right < 600) {
        t.edge = TaskBarEdge::Left;
        t.thickness = pixelsToTwips(r.right);
    } else if (r.left <= 0 && r.top <= 0 && r.right > 600) {
        t.edge = TaskBarEdge::Top;
    }
    return t;
}

QPoint notificationPosition(const TaskBar& bar, int screenWidth, int screenHeight, int width, int height,
                            QPoint current) {
    switch (bar.edge) {
    case TaskBarEdge::Bottom:
        return {screenWidth - width, screenHeight - height - bar.thickness};
    case TaskBarEdge::Right:
        return {screenWidth - width - bar.thickness, screenHeight - height};
    case TaskBarEdge::Left:
        return {bar.thickness, screenHeight - height};
    case TaskBarEdge::Top:
        return {screenWidth - width, bar.thickness};
    case TaskBarEdge::Undetermined:
        break;
    }
    return current;
}

namespace {

// The closing animation ends once the window is lower than this (twips), the opening one once it is higher than
// GrownAbove.
constexpr int ShrunkBelow = 520;
constexpr int GrownAbove = 1515;

/// The step of each frame of an animation that has `distance` twips to go: `step`, or more so that the
/// animation is over within MaxNotificationFrames frames, in whole pixels. Each frame lets events run and
/// redraws the window: a transfer job's notification, closed 5 twips at a time, took hundreds of them for every
/// job, far more than the screen shows or a person can follow; and a step of a third of a pixel left the window
/// as it was, so it never shrank at all.
int frameStep(int step, int distance) {
    const int frames = MaxNotificationFrames;
    const int twips = std::max(step, (std::max(distance, 0) + frames - 1) / frames);
    return (twips + TwipsPerPixel - 1) / TwipsPerPixel * TwipsPerPixel;
}

} // namespace

void MostrarNotificacion(NotificationTarget& window, long cerrar, int opacidad, int step, int ancho, int alto) {
    const QRect screen = window.screenGeometry();
    const TaskBar bar = taskBarOf(taskBarRect(screen, window.availableGeometry()));
    if (bar.found) {
        window.setHeight(alto);
        window.setWidth(ancho);
    }
    window.setOpacity(opacidad);

    if (cerrar != 0) {
        // The edge beside the task bar stays in place while the window shrinks towards it.
        const int stride = frameStep(step, window.height() - (ShrunkBelow - 1));
        for (int pass = 0; pass < MaxNotificationFrames && window.height() >= ShrunkBelow; ++pass) {
            WorkGuard::processEvents();
            if (!window.loaded())
                return; // closed meanwhile by another handler
            window.setHeight(window.height() - stride);
            if (bar.edge != TaskBarEdge::Top)
                window.move(window.left(), window.top() + stride);
        }
        window.unload();
        return;
    }

    auto place = [&] {
        const QPoint at = notificationPosition(bar, pixelsToTwips(screen.width()), pixelsToTwips(screen.height()),
                                               window.width(), window.height(), QPoint(window.left(), window.top()));
        window.move(at.x(), at.y());
    };
    place();
    const int outerWidth = window.width(), outerHeight = window.height();
    window.showTopmostWithoutActivating();
    if (window.width() != outerWidth || window.height() != outerHeight)
        place(); // the window's border became known when it was first shown
    const int stride = frameStep(step, GrownAbove + 1 - window.height());
    for (int pass = 0; pass < MaxNotificationFrames && window.height() <= GrownAbove; ++pass) {
        WorkGuard::processEvents();
        if (!window.loaded())
            return;
        window.setHeight(window.height() + stride);
        if (bar.edge != TaskBarEdge::Top)
            window.move(window.left(), window.top() - stride);
    }
}
