#include "DibujaProgreso.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>

QString progressText(const QString& caption, double value) {
    const double whole = std::round(value); // "###": a whole number, half away from zero, nothing for 0
    const QString number = whole == 0 ? QString() : QString::number(whole, 'f', 0);
    return caption + u' ' + number + u'%';
}

namespace {

/// Relative luminance of a colour (as the web's contrast rules define it).
double luminance(const QColor& c) {
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

void DibujaProgreso(QImage& picture, double value, OleColor colour, const QString& caption, const QFont& font,
                    QColor back, QColor fore) {
    if (picture.isNull())
        return;
    if (picture.format() != QImage::Format_RGB32)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    picture.fill(back);
    QPainter p(&picture);
    p.setFont(font);
    const QString text = progressText(caption, value);
    const QFontMetrics metrics(font);
    const int x = (picture.width() - metrics.horizontalAdvance(text)) / 2;
    const int y = (picture.height() - metrics.height()) / 2;

    const double end = std::clamp(value, 0.0, 100.0) * picture.width() / 100.0;
    const QRect filled(0, 0, int(std::lround(end)), picture.height());
    const QRect empty(filled.right() + 1, 0, picture.width() - filled.width(), picture.height());
    const QColor bar = toQColor(colour);
    p.fillRect(filled, bar);
    // The caption is written once over each part, in the colour that reads best there: the bar's inverted
    // colours (cyan over red) could hardly be read.
    const QColor overBar = contrast(fore, bar) >= contrast(back, bar) ? fore : back;
    for (const auto& [part, ink] : {std::pair{filled, overBar}, std::pair{empty, fore}}) {
        if (part.isEmpty())
            continue;
        p.setClipRect(part);
        p.setPen(ink);
        p.drawText(x, y + metrics.ascent(), text);
    }
}
