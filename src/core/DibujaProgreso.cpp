#include "DibujaProgreso.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>

QString progressText(const QString& caption, double value) {
    const double whole = std::round(value); // "###": a whole number, half away from zero, nothing for 0
    const QString number = whole == 0 ? QString() : QString::number(whole, 'f', 0);
    return caption + u' ' + number + u'%';
}

void DibujaProgreso(QImage& picture, double value, OleColor colour, const QString& caption, const QFont& font,
                    QColor back, QColor fore) {
    if (picture.isNull())
        return;
    if (picture.format() != QImage::Format_RGB32)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    picture.fill(back);
    QPainter p(&picture);
    p.setFont(font);
    p.setPen(fore);
    const QString text = progressText(caption, value);
    const QFontMetrics metrics(font);
    const int x = (picture.width() - metrics.horizontalAdvance(text)) / 2;
    const int y = (picture.height() - metrics.height()) / 2;
    p.drawText(x, y + metrics.ascent(), text);

    const double end = std::clamp(value, 0.0, 100.0) * picture.width() / 100.0;
    const int barWidth = int(std::lround(end));
    if (barWidth > 0) {
        p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        p.fillRect(QRect(0, 0, barWidth, picture.height()), toQColor(colour));
    }
}
