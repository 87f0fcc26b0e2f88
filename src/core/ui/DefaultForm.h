#pragma once

#include <QPointer>
#include <QWidget>

/// Hides a window and lets it go once the events that are running have ended (never under a running
/// loop). From now on it counts as unloaded.
void unloadForm(QWidget* window);
/// Whether unloadForm was called on the window.
bool isUnloaded(const QWidget* window);

/// A form used through its single default instance: loaded on first use, unloaded by unloadForm (or
/// unload()), and loaded afresh by the next use.
template <class Form> class DefaultForm {
public:
    static Form& get() {
        QPointer<Form>& f = slot();
        if (!f || isUnloaded(f))
            f = new Form;
        return *f;
    }
    static bool loaded() { return slot() && !isUnloaded(slot()); }
    static void unload() {
        if (loaded())
            unloadForm(slot());
    }

private:
    static QPointer<Form>& slot() {
        static QPointer<Form> f;
        return f;
    }
};
