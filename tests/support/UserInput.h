#pragma once

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>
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
