#pragma once

#include <QPoint>
#include <QRect>
#include <optional>

/// Where the desktop's task bar (panel) lies.
enum class TaskBarEdge { Undetermined = 0, Bottom = 1, Right = 2, Left = 3, Top = 4 };

/// A task bar's rectangle in pixels, relative to its screen, right and bottom exclusive.
struct TaskBarRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

/// The task bar's edge and thickness (twips). Not found: bottom, no thickness.
struct TaskBar {
    bool found = false;
    TaskBarEdge edge = TaskBarEdge::Bottom;
    int thickness = 0;
};

/// The panel of a screen: the strip of the screen (pixels) that its available part leaves out, the bottom
/// strip first, then right, left and top. None when the whole screen is available.
std::optional<TaskBarRect> taskBarRect(const QRect& screen, const QRect& available);
/// The edge and thickness of a task bar from its rectangle.
TaskBar taskBarOf(const std::optional<TaskBarRect>& bar);
/// Where a window (twips) goes: into the screen's corner beside the task bar. An undetermined edge leaves
/// it where it is (`current`).
QPoint notificationPosition(const TaskBar& bar, int screenWidth, int screenHeight, int width, int height,
                            QPoint current);

/// What MostrarNotificacion needs of a window: its outer rectangle in twips, relative to its screen, and
/// that screen's geometry and available part in pixels.
class NotificationTarget {
public:
    virtual ~NotificationTarget() = default;
    /// False once the window was unloaded, also by an event that ran during an animation.
    virtual bool loaded() const = 0;
    virtual int left() const = 0;
    virtual int top() const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual void setWidth(int width) = 0;
    virtual void setHeight(int height) = 0;
    virtual void move(int left, int top) = 0;
    virtual void setOpacity(int alpha) = 0; ///< 0 to 255
    virtual void showTopmostWithoutActivating() = 0;
    virtual void unload() = 0;
    virtual QRect screenGeometry() const = 0;
    virtual QRect availableGeometry() const = 0;
};

/// The most frames either animation of MostrarNotificacion takes, whatever its step and distance.
inline constexpr int MaxNotificationFrames = 3;

/// Shows a window as a corner notification, or closes one. With cerrar 0: sizes the window (ancho × alto,
/// when there is a task bar), makes it semi-transparent (opacidad of 255), puts it in the screen's corner
/// beside the task bar and shows it topmost without taking the focus, then grows it by paso up to above
/// 1515. With cerrar not 0: shrinks it by paso towards the task bar while it is 520 or taller, then unloads
/// it. Each frame of either animation lets pending events run. The steps are whole pixels (15 twips), at least
/// paso, and large enough for the animation to take at most MaxNotificationFrames frames.
void MostrarNotificacion(NotificationTarget& window, long cerrar, int opacidad, int step, int ancho, int alto);
