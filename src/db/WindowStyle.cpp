#include "WindowStyle.h"

#include <utility>

namespace {
std::function<void(QObject*)>& styler() {
    static std::function<void(QObject*)> s;
    return s;
}
} // namespace

void applyWindowStyle(QObject* window) {
    if (window && styler())
        styler()(window);
}

std::function<void(QObject*)> setWindowStyler(std::function<void(QObject*)> s) {
    return std::exchange(styler(), std::move(s));
}
