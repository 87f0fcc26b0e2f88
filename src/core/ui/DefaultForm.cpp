/*
 * Marks a window unloaded before its deferred deletion runs, so DefaultForm builds a fresh
 * instance at once.
 */
#include "DefaultForm.h"

namespace {
constexpr const char* UnloadedProperty = "_unloaded";
}

void unloadForm(QWidget* window) {
    if (!window || isUnloaded(window))
        return;
    window->setProperty(UnloadedProperty, true);
    window->hide();
    window->deleteLater();
}

bool isUnloaded(const QWidget* window) {
    return window && window->property(UnloadedProperty).toBool();
}
