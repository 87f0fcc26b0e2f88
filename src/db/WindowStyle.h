#pragma once

#include <functional>

class QObject;

/// The program's common look, applied to a window when it loads. The forms of the database layer call
/// applyWindowStyle; the application core installs its styling routine here (until then it does nothing).
void applyWindowStyle(QObject* window);
/// Installs the styling routine; an empty one removes it. Returns the previous one.
std::function<void(QObject*)> setWindowStyler(std::function<void(QObject*)> styler);
