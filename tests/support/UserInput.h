#pragma once

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <optional>

/// A person's keys and clicks, delivered as the window system delivers them: a key to the window, which
/// hands it to the control that has the focus; a click to the window at a point, which reaches the
/// control under the pointer and moves the focus as a click does. A control a person cannot reach with
/// them fails the test.
namespace userinput {

/// A key pressed on the keyboard while the control's window is in front.
inline void press(QWidget* control, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(control->window()->windowHandle(), key, modifiers);
}

/// Text typed on the keyboard (Latin-1 characters).
inline void typeKeys(QWidget* control, const QString& text) {
    for (const QChar c : text)
        QTest::keyClick(control->window()->windowHandle(), c.toLatin1());
}

/// A left click at a point of the control (its middle by default).
inline void click(QWidget* control, std::optional<QPoint> at = std::nullopt) {
    QWidget* window = control->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      control->mapTo(window, at.value_or(control->rect().center())));
}

/// A quick left click on a program that is busy when the press arrives: the release waits in the window
/// system's queue and reaches the program the next time it lets events run, which may be while it still
/// handles the press. Returns once the release was delivered (false if it never was).
inline bool quickClick(QWidget* control, std::optional<QPoint> at = std::nullopt) {
    QWindow* window = control->window()->windowHandle();
    const QPoint point = control->mapTo(control->window(), at.value_or(control->rect().center()));
    bool released = false;
    QTimer::singleShot(0, window, [&released, window, point] {
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, point);
        released = true;
    });
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, point);
    return QTest::qWaitFor([&] { return released; }, 5000);
}

/// A double click at a point of the control (its middle by default).
inline void doubleClick(QWidget* control, std::optional<QPoint> at = std::nullopt) {
    QWidget* window = control->window();
    QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                       control->mapTo(window, at.value_or(control->rect().center())));
}

/// Chooses an entry of a combo box from its drop-down list: Alt+Down opens it, a click takes the entry.
inline void choose(QComboBox* box, int index) {
    click(box, QPoint(box->width() - 4, box->height() / 2));
    press(box, Qt::Key_Down, Qt::AltModifier);
    QAbstractItemView* view = box->view();
    if (!QTest::qWaitForWindowExposed(view->window()))
        return;
    const QModelIndex entry = view->model()->index(index, box->modelColumn());
    view->scrollTo(entry);
    click(view->viewport(), view->visualRect(entry).center());
}

} // namespace userinput
