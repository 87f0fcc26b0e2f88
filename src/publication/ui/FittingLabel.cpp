/*
 * Lays out the label's text with QTextLayout in the contents rectangle less the margin, and counts
 * how many lines of the font's spacing fit. lines() is the one source for textFits, shownLines,
 * the tooltip and the painting. When nothing is cut, or the text is rich text, QLabel paints as
 * usual; otherwise each kept line is drawn in its own row.
 */
#include "FittingLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextLayout>
#include <QToolTip>

QStringList FittingLabel::lines(bool* cut) const {
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const QFontMetrics metrics = fontMetrics();
    QString text = QLabel::text();
    // CRLF and LF both become Unicode line separators, which QTextLayout takes as forced breaks,
    // so each typed line starts a new layout line.
    text.replace(QStringLiteral("\r\n"), QChar(QChar::LineSeparator)).replace(u'\n', QChar(QChar::LineSeparator));
    QTextLayout layout(text, font());
    QTextOption option;
    option.setWrapMode(wordWrap() ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::ManualWrap);
    layout.setTextOption(option);
    // At least one line is always allowed; for example, height 40 with spacing 16 gives room 2.
    const int room = std::max(1, area.height() / std::max(1, metrics.lineSpacing()));
    QStringList out;
    *cut = false;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(area.width());
        // This is reached only when one more line exists, so a text of exactly room lines is not
        // marked cut.
        if (out.size() == room) {
            *cut = true;
            // The last line that fits takes the rest of the text, shortened.
            const QString rest =
                text.mid(layout.lineAt(room - 1).textStart()).replace(QChar(QChar::LineSeparator), u' ');
            out.back() = metrics.elidedText(rest, Qt::ElideRight, area.width());
            break;
        }
        QString shown = text.mid(line.textStart(), line.textLength());
        shown.remove(QChar(QChar::LineSeparator));
        out << shown;
        // Without word wrap a line may be wider than the area; it is shortened on its own and the
        // loop goes on.
        if (metrics.horizontalAdvance(shown.trimmed()) > area.width() && !wordWrap()) {
            *cut = true;
            out.back() = metrics.elidedText(shown, Qt::ElideRight, area.width());
        }
    }
    layout.endLayout();
    return out;
}

bool FittingLabel::textFits() const {
    bool cut = false;
    lines(&cut);
    return !cut;
}

QStringList FittingLabel::shownLines() const {
    bool cut = false;
    return lines(&cut);
}

bool FittingLabel::event(QEvent* event) {
    // The whole text shows as a tooltip only when no tooltip of its own is set and some line was
    // cut.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty() && !textFits()) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
        return true;
    }
    return QLabel::event(event);
}

void FittingLabel::paintEvent(QPaintEvent* event) {
    bool cut = false;
    const QStringList shown = lines(&cut);
    // Rich text is never drawn line by line here; QLabel paints it whole even when it is cut.
    if (!cut || textFormat() == Qt::RichText) {
        QLabel::paintEvent(event);
        return;
    }
    // QFrame draws only the frame, leaving the text to the loop below.
    QFrame::paintEvent(event);
    QPainter p(this);
    QStyleOption option;
    option.initFrom(this);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    // Only the horizontal part of the alignment is kept; each row is centred vertically within its
    // own line spacing.
    const int horizontal = int(alignment() & Qt::AlignHorizontal_Mask);
    const int spacing = fontMetrics().lineSpacing();
    int y = area.top();
    for (const QString& line : shown) {
        style()->drawItemText(&p, QRect(area.left(), y, area.width(), spacing), horizontal | Qt::AlignVCenter,
                              option.palette, isEnabled(), line.trimmed(), foregroundRole());
        y += spacing;
    }
}
