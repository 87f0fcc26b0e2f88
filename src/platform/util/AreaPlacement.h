#pragma once

#include <QPoint>
#include <QRect>
#include <algorithm>

/// Where a window whose outer rectangle is `frame` goes so that it lies wholly within `area`, moved as little as
/// possible. A window larger than the area keeps its top left corner in it.
inline QPoint withinArea(const QRect& frame, const QRect& area) {
    const int x = std::max(area.left(), std::min(frame.left(), area.left() + area.width() - frame.width()));
    const int y = std::max(area.top(), std::min(frame.top(), area.top() + area.height() - frame.height()));
    return {x, y};
}
