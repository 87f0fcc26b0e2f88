#pragma once

#include <QString>
#include <QWidget>
#include <stdexcept>

/// The control of `window` whose object name is `name`, as a person reaches it: by what it is called, not
/// through the window's members. A control that is missing (or of another kind) fails the test.
template <class T = QWidget> T* child(const QWidget& window, const QString& name) {
    T* found = window.findChild<T*>(name);
    if (!found)
        throw std::runtime_error("no control " + name.toStdString() + " in the window");
    return found;
}
